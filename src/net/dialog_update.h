#pragma once

#include <QDialog>
#include <QTimer>

class ProgramFiles;

namespace Ui {
class Dialog_update;
}

// Offers a newer version of the program: its release notes, OK to fetch and start it,
// cancel, and a box that stops the prompts at the next starts (stored at once). While the
// program file arrives the bar shows its progress.
class Dialog_update : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_update(ProgramFiles &files, QWidget *parent = nullptr);
    ~Dialog_update() override;

signals:
    void signal_click_ok();

public slots:
    void mag_show(QString msg);
    void slot_language_init();
    // true shows the bar and lets it creep until real progress values arrive.
    void slot_program_bar_start(bool flag);
    void slot_program_bar_value(int value);
    void slot_progress_bar_timer_progress();
    void slot_update_end();

private slots:
    void on_pushButton_ok_clicked();
    void on_pushButton_canale_clicked();
    void on_checkBox_no_update_stateChanged(int arg1);

private:
    Ui::Dialog_update *ui;
    ProgramFiles &m_files;
    QTimer m_progress_timer;
};
