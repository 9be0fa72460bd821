#pragma once

#include <QDialog>

class ProgramFiles;

namespace Ui {
class Dialog_login;
}

// The gate in front of the main window: the entered credentials select a role.
class Dialog_login : public QDialog {
    Q_OBJECT
public:
    // The remembered credentials live in the user configuration of files.
    explicit Dialog_login(ProgramFiles &files, QWidget *parent = nullptr);
    ~Dialog_login() override;

private slots:
    void on_pushButton_login_clicked();
    void on_checkBox_clicked();

private:
    QString text(const char *key) const;
    void save_credentials();

    QString m_user;
    QString m_password;
    bool m_remember = false;
    ProgramFiles &m_files;
    Ui::Dialog_login *ui;
};
