/*
 * Runs the main dialog's USB programmer commands. Each menu action builds TargetParams from the
 * combo boxes, calls a target_ function on m_usb and logs the report it gets back. The firmware
 * update is the one command that moves a FirmwareUpdater onto its own QThread. While m_updating is
 * set, every action and the update button are disabled, closing is refused, and a timer steps the
 * progress bar. slot_firmware_finished then tears the thread down and enables everything again.
 */
#include "brixtool/cbrixtooldlg.h"

#include <QMenuBar>

#include "brixtool/boot_frames.h"
#include "brixtool/brix_prompts.h"
#include "brixtool/dlg_bootloader.h"
#include "brixtool/file_report.h"
#include "brixtool/firmware_update.h"
#include "brixtool/log_colours.h"
#include "brixtool/open_hex_file.h"
#include "ui_cbrixtooldlg.h"

namespace {

constexpr int progress_step_ms = 100;

} // namespace

CBrixToolDlg::CBrixToolDlg(const QString &program_dir, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::CBrixToolDlg>()), m_program_dir(program_dir)
{
    // setupUi must come first, because build_menu puts the menu bar into the layout it creates.
    ui->setupUi(this);
    build_menu();
    m_progress_timer.setInterval(progress_step_ms);
    connect(&m_progress_timer, &QTimer::timeout, this, &CBrixToolDlg::slot_progress_step);
}

CBrixToolDlg::~CBrixToolDlg()
{
    if (m_update_thread) {
        m_update_thread->quit();
        m_update_thread->wait();
    }
}

void CBrixToolDlg::build_menu()
{
    auto *menu = new QMenuBar(this);
    const struct {
        const char *text;
        void (CBrixToolDlg::*slot)();
    } items[] = {
        {"READ", &CBrixToolDlg::slot_read},         {"READ_WORD", &CBrixToolDlg::slot_read_word},
        {"PROGRAM_WORD", &CBrixToolDlg::slot_program_word}, {"DOWNLOAD", &CBrixToolDlg::slot_download},
        {"ERASE", &CBrixToolDlg::slot_erase},       {"OPEN_FILES", &CBrixToolDlg::slot_open_files},
        {"CONNECT", &CBrixToolDlg::slot_connect},   {"BOOT", &CBrixToolDlg::slot_boot},
    };
    for (const auto &item : items) {
        QAction *action = menu->addAction(QString::fromLatin1(item.text));
        // The object name is action_ plus the lowercase text, such as action_read_word, which is
        // the name action() looks up.
        action->setObjectName(QStringLiteral("action_") + QString::fromLatin1(item.text).toLower());
        connect(action, &QAction::triggered, this, item.slot);
    }
    layout()->setMenuBar(menu);
}

QAction *CBrixToolDlg::action(const QString &object_name) const
{
    return findChild<QAction *>(object_name);
}

TargetParams CBrixToolDlg::params() const
{
    static const uint8_t frequencies[] = {1, 10, 20};
    TargetParams p;
    // Only combo index 1 selects 128 or NVR on; any other index, including -1 for an empty box,
    // gives 64 and 0.
    p.space = ui->comboBox_space->currentIndex() == 1 ? 128 : 64;
    p.nvr = ui->comboBox_nvr->currentIndex() == 1 ? 1 : 0;
    // The index is clamped to 0..2, so an empty box (-1) gives frequency 1.
    p.frequency = frequencies[std::clamp(ui->comboBox_frequency->currentIndex(), 0, 2)];
    return p;
}

void CBrixToolDlg::show_report(const TargetReport &report)
{
    ui->textEdit_log->append(report.ok ? log_colour::success : log_colour::error, report.message);
    if (!report.output.isEmpty())
        ui->textEdit_output->append(report.output);
}

bool CBrixToolDlg::take_address(uint16_t *address)
{
    uint32_t value = 0;
    if (!boot::parse_hex(ui->lineEdit_address->text(), 4, &value)) {
        ui->textEdit_log->append(log_colour::error, QStringLiteral("地址错误\r\n"));
        return false;
    }
    *address = uint16_t(value);
    return true;
}

void CBrixToolDlg::slot_read()
{
    show_report(target_read(m_usb, params()));
}

void CBrixToolDlg::slot_read_word()
{
    uint16_t address = 0;
    if (take_address(&address))
        show_report(target_read_word(m_usb, params(), address));
}

void CBrixToolDlg::slot_program_word()
{
    uint16_t address = 0;
    if (!take_address(&address))
        return;
    uint32_t data = 0;
    if (!boot::parse_hex(ui->lineEdit_data->text(), 8, &data)) {
        ui->textEdit_log->append(log_colour::error, QStringLiteral("数据错误\r\n"));
        return;
    }
    show_report(target_program_word(m_usb, params(), address, data));
}

void CBrixToolDlg::slot_download()
{
    const TargetImage image = target_image(m_file, params(), ui->checkBox_bootloader->isChecked());
    // With an empty image nothing is sent to the target, and the user is told instead.
    if (image.bytes.isEmpty()) {
        show_message(this, QStringLiteral("请先打开文件"));
        return;
    }
    show_report(target_download(m_usb, params(), image));
}

void CBrixToolDlg::slot_erase()
{
    show_report(target_erase(m_usb, params()));
}

void CBrixToolDlg::slot_open_files()
{
    if (open_hex_file(this, m_file, *ui->textEdit_log) == FileOperate::success)
        ui->textEdit_log->append(log_colour::dump, loaded_dump(m_file));
}

void CBrixToolDlg::slot_connect()
{
    show_report(target_connect(m_usb));
}

void CBrixToolDlg::slot_boot()
{
    DlgBootloader dialog(this);
    // Run through exec_dialog so a test can answer the bootloader dialog; its result is not used.
    exec_dialog(dialog);
}

void CBrixToolDlg::set_controls_enabled(bool enabled)
{
    // findChildren reaches every QAction under the dialog, including the menu's.
    for (QAction *a : findChildren<QAction *>())
        a->setEnabled(enabled);
    ui->pushButton_firmware_update->setEnabled(enabled);
}

void CBrixToolDlg::reject()
{
    if (!m_updating)
        QDialog::reject();
}

void CBrixToolDlg::on_pushButton_firmware_update_clicked()
{
    // A second click during an update is ignored.
    if (m_updating)
        return;
    m_updating = true;
    set_controls_enabled(false);
    ui->progressBar_firmware->setValue(0);
    ui->progressBar_firmware->show();
    m_progress_timer.start();

    m_update_thread = new QThread(this);
    // The updater has no parent so it can be moved to the thread; it is deleted through
    // deleteLater once the thread finishes.
    auto *updater = new FirmwareUpdater(m_usb, firmware_path(m_program_dir), m_settle_ms);
    updater->moveToThread(m_update_thread);
    connect(m_update_thread, &QThread::started, updater, &FirmwareUpdater::slot_run);
    connect(updater, &FirmwareUpdater::signal_print, this, &CBrixToolDlg::slot_firmware_print);
    connect(updater, &FirmwareUpdater::signal_finished, this, &CBrixToolDlg::slot_firmware_finished);
    // The direct connection quits the thread's event loop from the worker thread the moment the
    // update ends. This happens before the queued slot_firmware_finished runs on the dialog's
    // thread.
    connect(updater, &FirmwareUpdater::signal_finished, m_update_thread, &QThread::quit, Qt::DirectConnection);
    connect(m_update_thread, &QThread::finished, updater, &QObject::deleteLater);
    m_update_thread->start();
}

void CBrixToolDlg::slot_firmware_print(QString text, QColor colour)
{
    ui->textEdit_log->append(colour, text);
}

void CBrixToolDlg::slot_firmware_finished(bool ok)
{
    // The thread has already been told to quit, so wait returns once its loop ends. Only then are
    // its deletion scheduled and the pointer cleared that the destructor checks.
    m_update_thread->wait();
    m_update_thread->deleteLater();
    m_update_thread = nullptr;
    m_progress_timer.stop();
    ui->progressBar_firmware->setValue(0);
    ui->progressBar_firmware->hide();
    m_updating = false;
    set_controls_enabled(true);
    emit signal_firmware_update_finished(ok);
}

void CBrixToolDlg::slot_progress_step()
{
    QProgressBar *bar = ui->progressBar_firmware;
    // One step per 100 ms tick, wrapping to the minimum after the maximum, so the bar shows
    // activity rather than real progress; with a 0..100 range one lap takes about 10 s.
    bar->setValue(bar->value() >= bar->maximum() ? bar->minimum() : bar->value() + 1);
}
