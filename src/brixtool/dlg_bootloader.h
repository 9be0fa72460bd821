#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <memory>

#include "brixtool/boot_worker.h"
#include "brixtool/file_operate.h"

class QAction;

namespace Ui {
class DlgBootloader;
}

// The bootloader dialog: a chip's serial bootloader through a COM port. Its commands run
// one at a time in the worker's thread; the controls that start one are disabled until it
// reports back.
class DlgBootloader : public QDialog {
    Q_OBJECT
public:
    using PortLister = std::function<QStringList()>;

    explicit DlgBootloader(QWidget *parent = nullptr, const PortLister &ports = system_port_lister());
    ~DlgBootloader() override;

    static PortLister system_port_lister();

    // Tests shorten the serial time-outs and take the download's pacing away.
    void set_serial_timeouts(const CSerial::Timeouts &timeouts) { m_timeouts = timeouts; }
    void set_download_pacing(const DownloadPacing &pacing) { m_pacing = pacing; }
    bool busy() const { return m_busy; }
    QAction *action(const QString &object_name) const;

public slots:
    // The dialog stays open while a command runs: the port is in use and a download
    // would be cut off.
    void reject() override;

signals:
    void signal_run(BootRequest request);
    // A command ended and the controls are enabled again.
    void signal_command_finished();

private slots:
    void on_pushButton_operate_clicked();
    void on_pushButton_erase_clicked();
    void on_pushButton_read_clicked();
    void on_pushButton_write_clicked();
    void slot_open_file();
    void slot_download();
    void slot_read_all();
    void slot_connect();
    void slot_progress(int sent, int total);
    void slot_done(BootReport report);

private:
    void build_menu();
    void fill_ports(const PortLister &ports);
    void start(BootRequest request);
    void set_controls_enabled(bool enabled);
    void log(const QColor &colour, const QString &text);
    // Reads the address and mode for a read or write; false after logging why not.
    bool take_address(uint32_t *address, boot::Mode *mode);

    std::unique_ptr<Ui::DlgBootloader> ui;
    QThread m_thread;
    BootWorker *m_worker = nullptr;
    FileOperate m_file;
    bool m_file_loaded = false;
    bool m_busy = false;
    BootRequest::Kind m_running = BootRequest::connect;
    CSerial::Timeouts m_timeouts;
    DownloadPacing m_pacing;
    QElapsedTimer m_download_clock;
};
