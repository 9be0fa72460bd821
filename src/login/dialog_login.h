#pragma once

#include <QDialog>

#include <memory>

class QSettings;

namespace Ui {
class Dialog_login;
}

// The gate in front of the main window: the entered credentials select a role.
class Dialog_login : public QDialog {
    Q_OBJECT
public:
    Dialog_login(const QString &user_conf_path, const QString &language_path, QWidget *parent = nullptr);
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
    std::unique_ptr<QSettings> m_texts;
    std::unique_ptr<QSettings> m_conf;
    Ui::Dialog_login *ui;
};
