#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>

#include "brixtool/boot_commands.h"
#include "brixtool/cserial.h"

// One bootloader command as the dialog asks for it, with everything it needs.
struct BootRequest {
    enum Kind { connect, protect, erase, read, write, download, read_all };
    Kind kind = connect;
    QString port;
    CSerial::Timeouts timeouts;
    DownloadPacing pacing;
    int protect_index = 0;
    uint32_t address = 0;
    boot::Mode mode = boot::Mode::word;
    uint32_t value = 0;
    QByteArray program;
};
Q_DECLARE_METATYPE(BootRequest)

// Runs the bootloader dialog's commands in its own thread, so that the window stays
// responsive through a download of minutes. It owns the serial port; the dialog asks for
// one command at a time and waits for signal_done.
class BootWorker : public QObject {
    Q_OBJECT
public:
    static void register_types();

public slots:
    void slot_run(BootRequest request);

signals:
    void signal_progress(int sent, int total);
    void signal_done(BootReport report);

private:
    CSerial m_serial;
};
