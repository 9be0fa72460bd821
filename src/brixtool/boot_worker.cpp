/*
 * Runs one bootloader request on the worker's own serial port and answers with signal_done.
 * register_types must run before a BootRequest or BootReport crosses threads through a queued
 * signal.
 */
#include "brixtool/boot_worker.h"

void BootWorker::register_types()
{
    qRegisterMetaType<BootRequest>();
    qRegisterMetaType<BootReport>();
}

void BootWorker::slot_run(BootRequest request)
{
    // The timeouts are set before boot_on_port opens the port, so each request can carry its own.
    m_serial.timeouts = request.timeouts;
    const BootReport report = boot_on_port(m_serial, request.port, [&](CSerial &serial) {
        switch (request.kind) {
        case BootRequest::connect:
            return boot_connect(serial);
        case BootRequest::protect:
            return boot_protect(serial, boot::protect_commands().at(size_t(request.protect_index)));
        case BootRequest::erase:
            return boot_erase(serial, request.address);
        case BootRequest::read:
            return boot_read(serial, request.address, request.mode);
        case BootRequest::write:
            return boot_write(serial, request.address, request.mode, request.value);
        case BootRequest::download:
            // Progress is passed on as signal_progress, emitted from the worker's thread.
            return boot_download(serial, request.program, request.pacing,
                                 [this](int sent, int total) { emit signal_progress(sent, total); });
        // read_all leaves the switch and reaches the call below, as does any other kind value.
        case BootRequest::read_all:
            break;
        }
        return boot_read_all(serial);
    });
    emit signal_done(report);
}
