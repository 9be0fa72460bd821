/*
 * Drives the bootloader dialog. Each button or menu handler builds a BootRequest, and start() adds
 * the chosen port, time-outs and pacing, locks the controls and emits signal_run to the BootWorker
 * living in m_thread. The worker answers through signal_progress, which updates the download bar,
 * and signal_done, which unlocks the controls, logs or shows the result and fills the data field
 * or hex view after reads. m_busy refuses a second command or a close while one runs; m_running
 * remembers which kind the report belongs to.
 */
#include "brixtool/dlg_bootloader.h"

#include <QFontDatabase>
#include <QMenuBar>

#include "brixtool/brix_prompts.h"
#include "brixtool/file_report.h"
#include "brixtool/hex_dump.h"
#include "brixtool/log_colours.h"
#include "brixtool/open_hex_file.h"
#include "brixtool/serial_ports.h"
#include "ui_dlg_bootloader.h"

// The default port source; the constructor's lister argument lets another list be used in its
// place.
DlgBootloader::PortLister DlgBootloader::system_port_lister()
{
    return system_port_entries;
}

DlgBootloader::DlgBootloader(QWidget *parent, const PortLister &ports)
    : QDialog(parent), ui(std::make_unique<Ui::DlgBootloader>())
{
    ui->setupUi(this);
    build_menu();
    for (const boot::ProtectCommand &command : boot::protect_commands())
        ui->comboBox_protect->addItem(QString::fromUtf8(command.label));
    for (int i = 0; i < boot::sector_count; ++i)
        ui->comboBox_sector->addItem(boot::sector_entry(i));
    ui->textEdit_hex->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    fill_ports(ports);

    // Runs before any connection below carries BootRequest or BootReport to or from the worker's
    // thread.
    BootWorker::register_types();
    m_worker = new BootWorker;
    m_worker->moveToThread(&m_thread);
    // The worker has no parent, so it is deleted in its own thread once that thread finishes,
    // which the destructor's quit() and wait() bring about.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(this, &DlgBootloader::signal_run, m_worker, &BootWorker::slot_run);
    connect(m_worker, &BootWorker::signal_progress, this, &DlgBootloader::slot_progress);
    connect(m_worker, &BootWorker::signal_done, this, &DlgBootloader::slot_done);
    m_thread.start();
}

DlgBootloader::~DlgBootloader()
{
    // A running command ends by its own time-outs; the port is closed when it returns.
    m_thread.quit();
    // Blocks until the worker's current command returns and the thread has finished.
    m_thread.wait();
}

void DlgBootloader::build_menu()
{
    auto *menu = new QMenuBar(this);
    // Each entry pairs the shown text with an object name, which action() looks up, and the slot
    // its trigger calls.
    const struct {
        const char *text;
        const char *name;
        void (DlgBootloader::*slot)();
    } items[] = {
        {"打开文件", "action_open_file", &DlgBootloader::slot_open_file},
        {"下载", "action_download", &DlgBootloader::slot_download},
        {"读取全地址", "action_read_all", &DlgBootloader::slot_read_all},
        {"连接", "action_connect", &DlgBootloader::slot_connect},
    };
    for (const auto &item : items) {
        QAction *action = menu->addAction(QString::fromUtf8(item.text));
        action->setObjectName(QLatin1String(item.name));
        connect(action, &QAction::triggered, this, item.slot);
    }
    // Relies on setupUi having given the dialog a layout; the bar goes above the dialog's
    // contents.
    layout()->setMenuBar(menu);
}

QAction *DlgBootloader::action(const QString &object_name) const
{
    return findChild<QAction *>(object_name);
}

void DlgBootloader::fill_ports(const PortLister &ports)
{
    const QStringList entries = ports();
    // With no ports the combo box keeps whatever the form put in it, and the operator is told.
    if (entries.isEmpty()) {
        show_message(this, QStringLiteral("本机没有串口....."));
        return;
    }
    ui->comboBox_port->clear();
    ui->comboBox_port->addItems(entries);
    ui->comboBox_port->setCurrentIndex(0);
}

void DlgBootloader::log(const QColor &colour, const QString &text)
{
    ui->textEdit_log->append(colour, text);
}

void DlgBootloader::set_controls_enabled(bool enabled)
{
    // Only the group boxes and actions are toggled, so the log and hex view stay usable during a
    // command.
    for (QWidget *w : {static_cast<QWidget *>(ui->groupBox_port), static_cast<QWidget *>(ui->groupBox_protect),
                       static_cast<QWidget *>(ui->groupBox_erase), static_cast<QWidget *>(ui->groupBox_read_write)})
        w->setEnabled(enabled);
    // Covers every action in the dialog, including the four menu actions.
    for (QAction *a : findChildren<QAction *>())
        a->setEnabled(enabled);
}

void DlgBootloader::reject()
{
    // The Escape key and the close button both come through here, so both are ignored while m_busy
    // is set.
    if (!m_busy)
        QDialog::reject();
}

// The request is taken by value so the port, time-outs and pacing can be filled in here. A request
// made while m_busy is set is dropped without a message.
void DlgBootloader::start(BootRequest request)
{
    if (m_busy)
        return;
    request.port = ui->comboBox_port->currentText().trimmed();
    request.timeouts = m_timeouts;
    request.pacing = m_pacing;
    // slot_done uses this to decide whether the report's value or data belong in the data field or
    // the hex view.
    m_running = request.kind;
    m_busy = true;
    set_controls_enabled(false);
    if (request.kind == BootRequest::download) {
        // Started with the download so that slot_progress can estimate the seconds left.
        m_download_clock.start();
        ui->progressBar_download->setValue(0);
        ui->progressBar_download->setFormat(QStringLiteral("%p%"));
        ui->progressBar_download->show();
    }
    emit signal_run(request);
}

void DlgBootloader::slot_done(BootReport report)
{
    m_busy = false;
    set_controls_enabled(true);
    ui->progressBar_download->hide();
    // A port failure pops up a message instead of going to the log.
    if (report.port_failed) {
        show_message(this, report.message);
    } else {
        log(report.ok ? log_colour::success : log_colour::error, report.message);
        if (report.ok && m_running == BootRequest::read)
            ui->lineEdit_data->setText(report.value);
        if (report.ok && m_running == BootRequest::read_all)
            ui->textEdit_hex->setPlainText(hex_dump(boot::program_start, report.data.left(int(boot::program_size))) +
                                           hex_dump(boot::nvr_start, report.data.mid(int(boot::program_size))));
    }
    emit signal_command_finished();
}

void DlgBootloader::slot_progress(int sent, int total)
{
    // A zero total would divide by zero below.
    if (total <= 0)
        return;
    ui->progressBar_download->setFormat(
        QStringLiteral("%p%  剩余 %1 秒").arg(remaining_seconds(sent, total, m_download_clock.elapsed())));
    // The product is computed in 64 bits so large images cannot overflow int; sent 30000 of total
    // 120000 gives 3000000 / 120000 = 25 percent.
    ui->progressBar_download->setValue(int(int64_t(sent) * 100 / total));
}

bool DlgBootloader::take_address(uint32_t *address, boot::Mode *mode)
{
    *mode = static_cast<boot::Mode>(ui->comboBox_mode->currentIndex());
    if (!boot::parse_hex(ui->lineEdit_address->text(), 8, address)) {
        log(log_colour::error, QStringLiteral("地址错误\r\n"));
        return false;
    }
    // A parsed address is then checked against the chosen mode; a non-empty text is the reason it
    // is refused.
    const QString problem = boot::address_problem(*address, *mode);
    if (!problem.isEmpty()) {
        log(log_colour::error, problem);
        return false;
    }
    return true;
}

void DlgBootloader::on_pushButton_operate_clicked()
{
    BootRequest request;
    request.kind = BootRequest::protect;
    // currentIndex() is -1 when the combo box is empty; max clamps it to the first entry.
    request.protect_index = std::max(0, ui->comboBox_protect->currentIndex());
    start(request);
}

void DlgBootloader::on_pushButton_erase_clicked()
{
    BootRequest request;
    request.kind = BootRequest::erase;
    request.address = boot::sector_address(std::max(0, ui->comboBox_sector->currentIndex()));
    start(request);
}

void DlgBootloader::on_pushButton_read_clicked()
{
    BootRequest request;
    request.kind = BootRequest::read;
    if (take_address(&request.address, &request.mode))
        start(request);
}

void DlgBootloader::on_pushButton_write_clicked()
{
    BootRequest request;
    request.kind = BootRequest::write;
    if (!take_address(&request.address, &request.mode))
        return;
    // How many digits the data may have depends on the mode.
    if (!boot::parse_hex(ui->lineEdit_data->text(), boot::value_digits(request.mode), &request.value)) {
        log(log_colour::error, QStringLiteral("数据错误\r\n"));
        return;
    }
    start(request);
}

void DlgBootloader::slot_open_file()
{
    const int result = open_hex_file(this, m_file, *ui->textEdit_log);
    // A negative result leaves the previous file, its state and its dump in place.
    if (result < 0)
        return;
    // Any other non-success result clears the flag, so a failed open blocks downloads until a good
    // file is read.
    m_file_loaded = result == FileOperate::success;
    if (m_file_loaded)
        ui->textEdit_hex->setPlainText(loaded_dump(m_file));
}

void DlgBootloader::slot_download()
{
    // Both checks are needed: a file that loaded only NVR data has no program to send.
    if (!m_file_loaded || !m_file.program.loaded()) {
        show_message(this, QStringLiteral("请先打开文件"));
        return;
    }
    BootRequest request;
    request.kind = BootRequest::download;
    // The bootloader writes from the start of the program area.
    request.program = m_file.program.bytes.left(int(m_file.program.end));
    start(request);
}

void DlgBootloader::slot_read_all()
{
    BootRequest request;
    request.kind = BootRequest::read_all;
    start(request);
}

void DlgBootloader::slot_connect()
{
    BootRequest request;
    request.kind = BootRequest::connect;
    start(request);
}
