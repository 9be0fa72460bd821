#pragma once

#include <QTimer>
#include <QWidget>

class ProgramFiles;

namespace Ui {
class Form_web_files;
}

// The window in which the operator asks the burn-file service for a program: version ID,
// burn count, account and password (remembered in the per-user configuration, the
// password only when chosen). It only gathers the entries and shows the progress; the
// worker makes the requests.
class Form_web_files : public QWidget {
    Q_OBJECT
public:
    explicit Form_web_files(ProgramFiles &files, QWidget *parent = nullptr);
    ~Form_web_files() override;

    // The entries as they stand, for the window to remember when the form closes.
    QString version_text() const;
    QString burn_count_text() const;
    QString user_name() const;
    QString password() const;
    bool save_password() const;

signals:
    void signal_web_files(int version_id, int write_number, QString usr_name, QString password);
    void signeal_web_hex_file(int version_id, int write_number, QString usr_name, QString password,
                              QString driver_chip_Code);
    void signal_web_dialog_exit();

public slots:
    // Captions from the language file and the remembered entries.
    void init();
    void slot_web_msg_successful(QString driver_chip_Code);
    void slot_web_dialog_error_tip(QString str);
    // 0 stops the progress and hides the bar; any other value starts it again from 0.
    void slot_web_file_bar(int flag);

private slots:
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void progress_tick();

    Ui::Form_web_files *ui;
    ProgramFiles &m_files;
    QTimer m_progress_timer;
    // The entries of the request under way; the burn-file request repeats them.
    int m_version_id = 0;
    int m_write_number = 0;
    QString m_user;
    QString m_password;
};
