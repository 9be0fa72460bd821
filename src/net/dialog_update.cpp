/*
 * Runs the update prompt window. It shows the release notes it is handed, sets its captions from
 * the language file when asked, and drives a progress bar that a timer advances until real values
 * arrive. OK disables itself and emits signal_click_ok so that another object fetches the program.
 * slot_update_end stops the bar and enables OK again. The no-update box writes its state to the
 * per-user settings as soon as it changes.
 */
#include "net/dialog_update.h"

#include <QPixmap>

#include "config/program_files.h"
#include "ui_dialog_update.h"

Dialog_update::Dialog_update(ProgramFiles &files, QWidget *parent)
    : QDialog(parent), ui(new Ui::Dialog_update), m_files(files)
{
    ui->setupUi(this);
    ui->label_logo->setPixmap(QPixmap(QStringLiteral(":/res/logo_big.bmp")));
    ui->progressBar->hide();
    // Each 100 ms tick adds one percent, capped at 99, so the creep alone reaches 99 after about
    // ten seconds and never shows completion.
    m_progress_timer.setInterval(100);
    connect(&m_progress_timer, &QTimer::timeout, this, &Dialog_update::slot_progress_bar_timer_progress);
}

Dialog_update::~Dialog_update()
{
    delete ui;
}

void Dialog_update::mag_show(QString msg)
{
    ui->textEdit->setPlainText(msg);
}

void Dialog_update::slot_language_init()
{
    setWindowTitle(m_files.text(QStringLiteral("OPERATION_TIPS/menu_updata")));
    ui->pushButton_ok->setText(m_files.text(QStringLiteral("UPDATE_TIP/OK")));
    ui->pushButton_canale->setText(m_files.text(QStringLiteral("UPDATE_TIP/CANCLE")));
    ui->checkBox_no_update->setText(m_files.text(QStringLiteral("UPDATE_TIP/NO_TIP")));
}

void Dialog_update::slot_program_bar_start(bool flag)
{
    ui->progressBar->setValue(0);
    ui->progressBar->setVisible(flag);
    if (flag)
        m_progress_timer.start();
    else
        m_progress_timer.stop();
}

void Dialog_update::slot_program_bar_value(int value)
{
    // A reported value stops the creep, so later ticks cannot overwrite the real progress.
    m_progress_timer.stop();
    ui->progressBar->show();
    ui->progressBar->setValue(value);
}

void Dialog_update::slot_progress_bar_timer_progress()
{
    ui->progressBar->setValue(qMin(ui->progressBar->value() + 1, 99));
}

void Dialog_update::slot_update_end()
{
    m_progress_timer.stop();
    ui->progressBar->hide();
    ui->pushButton_ok->setEnabled(true);
}

void Dialog_update::on_pushButton_ok_clicked()
{
    // One download at a time; the end of a failed one allows another try.
    ui->pushButton_ok->setEnabled(false);
    emit signal_click_ok();
}

void Dialog_update::on_pushButton_canale_clicked()
{
    close();
}

void Dialog_update::on_checkBox_no_update_stateChanged(int arg1)
{
    QSettings &conf = m_files.user_conf();
    // Unchecked stores 1 (keep prompting) and any other state stores 0. sync writes the setting to
    // disk now rather than when the settings object is destroyed.
    conf.setValue(QStringLiteral("MainSetting/soft_update"), arg1 == Qt::Unchecked ? 1 : 0);
    conf.sync();
}
