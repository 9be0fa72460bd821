/*
 * Holds the window in which the operator requests a burn file from the web service. init fills the
 * captions and the remembered entries. OK checks the entries, keeps them, emits signal_web_files
 * and starts a progress bar that a timer advances. When the worker later reports the chip code
 * through slot_web_msg_successful, the form emits signeal_web_hex_file with the kept entries plus
 * that code for the second request. Closing the window by any route stops the bar and emits
 * signal_web_dialog_exit. The getters let the owner read the entries as they stand.
 */
#include "net/form_web_files.h"

#include <QPixmap>

#include "config/program_files.h"
#include "ui/prompts.h"
#include "ui_form_web_files.h"

namespace {

// The service counts burns in a 16-bit counter of the programmer.
constexpr int most_burns = 60000;

} // namespace

Form_web_files::Form_web_files(ProgramFiles &files, QWidget *parent)
    : QWidget(parent), ui(new Ui::Form_web_files), m_files(files)
{
    ui->setupUi(this);
    // Application-modal, so other windows of the program take no input while the form is open.
    setWindowModality(Qt::ApplicationModal);
    setStyleSheet(QStringLiteral("background-color: rgb(219, 230, 244);"));
    // The form's blue sheet is inherited by its children, so the four edits are given their own
    // white background.
    for (QWidget *edit : {ui->lineEdit_version, ui->lineEdit_number, ui->lineEdit_name, ui->lineEdit_password})
        edit->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    ui->labe_logo->setPixmap(QPixmap(QStringLiteral(":/res/logo_big.bmp")));
    ui->progressBar->hide();
    // One percent per 100 ms tick, so the bar reaches 100 after ten seconds and stays there until
    // it is reset.
    m_progress_timer.setInterval(100);
    connect(&m_progress_timer, &QTimer::timeout, this, &Form_web_files::progress_tick);
}

Form_web_files::~Form_web_files()
{
    delete ui;
}

QString Form_web_files::version_text() const
{
    return ui->lineEdit_version->text();
}

QString Form_web_files::burn_count_text() const
{
    return ui->lineEdit_number->text();
}

QString Form_web_files::user_name() const
{
    return ui->lineEdit_name->text();
}

QString Form_web_files::password() const
{
    return ui->lineEdit_password->text();
}

bool Form_web_files::save_password() const
{
    return ui->checkBox_save->isChecked();
}

void Form_web_files::init()
{
    setWindowTitle(m_files.text(QStringLiteral("OPERATION_TIPS/menu_web")));
    ui->label_burn_times->setText(m_files.text(QStringLiteral("web_dialog/burn_times")));
    ui->label_user->setText(m_files.text(QStringLiteral("web_dialog/user")));
    ui->label_pwd->setText(m_files.text(QStringLiteral("web_dialog/pwd")));
    ui->checkBox_save->setText(m_files.text(QStringLiteral("web_dialog/save")));
    ui->pushButton_ok->setText(m_files.text(QStringLiteral("web_dialog/ok")));
    ui->pushButton_cancel->setText(m_files.text(QStringLiteral("web_dialog/cancle")));

    const QSettings &conf = m_files.user_conf();
    ui->lineEdit_version->setText(conf.value(QStringLiteral("WebSetting/version_id")).toString());
    ui->lineEdit_number->setText(conf.value(QStringLiteral("WebSetting/burn_time")).toString());
    ui->lineEdit_name->setText(conf.value(QStringLiteral("WebSetting/user_name")).toString());
    // Any non-zero stored value counts as "remember". Otherwise the password field stays empty
    // even if a password is stored.
    const bool save = conf.value(QStringLiteral("WebSetting/savepwd")).toUInt() != 0;
    ui->checkBox_save->setChecked(save);
    ui->lineEdit_password->setText(save ? conf.value(QStringLiteral("WebSetting/password")).toString() : QString());
    // Each init starts with the bar hidden and its timer stopped.
    slot_web_file_bar(0);
}

void Form_web_files::on_pushButton_ok_clicked()
{
    const QString version = ui->lineEdit_version->text();
    const int count = ui->lineEdit_number->text().toInt();
    const QString user = ui->lineEdit_name->text();
    const QString password = ui->lineEdit_password->text();
    // Refused silently, with no message. The count must be 1 to 60000, so "0", "60001" and
    // non-numeric text (which toInt reads as 0) all leave the form waiting.
    if (version.isEmpty() || user.isEmpty() || password.isEmpty() || count < 1 || count > most_burns)
        return;
    // Kept because slot_web_msg_successful sends them again with the burn-file request.
    m_version_id = version.toInt();
    m_write_number = count;
    m_user = user;
    m_password = password;
    emit signal_web_files(m_version_id, m_write_number, m_user, m_password);
    // The bar restarts from 0 for the version request.
    slot_web_file_bar(1);
}

void Form_web_files::on_pushButton_cancel_clicked()
{
    close();
}

void Form_web_files::closeEvent(QCloseEvent *event)
{
    // closeEvent runs for the cancel button and for the window frame alike, so both stop the bar
    // and notify the owner.
    slot_web_file_bar(0);
    emit signal_web_dialog_exit();
    QWidget::closeEvent(event);
}

void Form_web_files::slot_web_msg_successful(QString driver_chip_Code)
{
    // The bar restarts from 0 for the burn-file download, which follows the version request.
    slot_web_file_bar(1);
    emit signeal_web_hex_file(m_version_id, m_write_number, m_user, m_password, driver_chip_Code);
}

void Form_web_files::slot_web_dialog_error_tip(QString str)
{
    show_tip(m_files.text(QStringLiteral("MESSAGEBOX/tip_web")), str);
}

void Form_web_files::slot_web_file_bar(int flag)
{
    // Reset in both branches, so a restart never continues from the previous value.
    ui->progressBar->setValue(0);
    if (flag == 0) {
        m_progress_timer.stop();
        ui->progressBar->hide();
        return;
    }
    ui->progressBar->show();
    m_progress_timer.start();
}

void Form_web_files::progress_tick()
{
    // Capped at 100, so a long transfer shows a full bar rather than overflowing.
    ui->progressBar->setValue(qMin(ui->progressBar->value() + 1, 100));
}
