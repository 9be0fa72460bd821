/*
 * Shows the login form, prefilled from the user configuration, and on a click checks the entered
 * user and password with attempt_login; a refusal shows a tip and keeps the dialog open,
 * acceptance stores the credentials and closes it with accept.
 */
#include "login/dialog_login.h"

#include <QPixmap>
#include <QSettings>

#include "ui/button_style.h"
#include "ui/pictures.h"
#include "ui/prompts.h"
#include "config/program_files.h"
#include "login/login_roles.h"
#include "ui_dialog_login.h"

Dialog_login::Dialog_login(ProgramFiles &files, QWidget *parent)
    : QDialog(parent), m_files(files), ui(new Ui::Dialog_login)
{
    ensure_pictures_loaded();
    ui->setupUi(this);
    ui->label_logo->setPixmap(QPixmap(QStringLiteral(":/res/logo-96.ico")));
    ui->pushButton_login->setStyleSheet(QLatin1String(push_button_style));
    const QSettings &conf = m_files.user_conf();
    ui->lineEdit_user->setPlaceholderText(text("OPERATION_TIPS/login_user"));
    ui->lineEdit_pwd->setPlaceholderText(text("OPERATION_TIPS/login_pwd"));
    ui->pushButton_login->setText(text("LOGIN/login"));
    ui->checkBox->setText(text("LOGIN/save"));
    // The stored flag both ticks the box and decides whether the saved user and password or the
    // default user fill the fields.
    m_remember = conf.value(QStringLiteral("LOGIN/save_pwd")).toBool();
    ui->checkBox->setChecked(m_remember);
    if (m_remember) {
        ui->lineEdit_user->setText(conf.value(QStringLiteral("LOGIN/user")).toString());
        ui->lineEdit_pwd->setText(conf.value(QStringLiteral("LOGIN/passward")).toString());
    } else {
        ui->lineEdit_user->setText(default_login_user());
    }
}

Dialog_login::~Dialog_login()
{
    delete ui;
}

QString Dialog_login::text(const char *key) const
{
    return m_files.text(QLatin1String(key));
}

void Dialog_login::on_checkBox_clicked()
{
    // Flips the flag rather than reading the box; both start from the same stored value, so they
    // stay equal.
    m_remember = !m_remember;
}

void Dialog_login::on_pushButton_login_clicked()
{
    // Both entries are lower-cased before the check and before they are saved.
    m_user = ui->lineEdit_user->text().toLower();
    m_password = ui->lineEdit_pwd->text().toLower();
    const LoginOutcome outcome = attempt_login(m_user, m_password, login_flags);
    if (outcome != LoginOutcome::Accepted) {
        show_tip(text("MESSAGEBOX/tip_login"), m_files.text(login_message_key(outcome)));
        return;
    }
    save_credentials();
    accept();
}

void Dialog_login::save_credentials()
{
    QSettings &conf = m_files.user_conf();
    // The flag goes in as "1" or "0"; user and password are written whatever the flag, and the
    // constructor reads them back only when it reads as true.
    conf.setValue(QStringLiteral("LOGIN/save_pwd"), QString::asprintf("%d", m_remember ? 1 : 0));
    conf.setValue(QStringLiteral("LOGIN/passward"), m_password);
    conf.setValue(QStringLiteral("LOGIN/user"), m_user);
    conf.sync();
}
