#pragma once

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "sim/bootloader_device.h"

// Runs a BootloaderDevice behind a pseudo-terminal pair: the host opens the slave's path as
// it would open a USB serial adapter (any baud rate is accepted, as a pty has no line),
// and a thread of ours answers on the master side as soon as a request is complete. The
// device answers at once: no pacing beyond what the kernel's buffers impose.
class BootloaderPty {
public:
    BootloaderPty();
    ~BootloaderPty();
    BootloaderPty(const BootloaderPty &) = delete;
    BootloaderPty &operator=(const BootloaderPty &) = delete;

    // Opens the pair and starts answering; false with the reason when the system refuses.
    bool start(QString *problem);
    void stop();
    QString slave_path() const { return m_slave_path; }

    // Runs f on the device with the answering thread held off (set faults, read memory).
    void with_device(const std::function<void(BootloaderDevice &)> &f);
    // Waits until the device holds no half-received frame or download; false after
    // timeout_ms.
    bool wait_until_idle(int timeout_ms);
    // The port disappears: the master side is closed, as when an adapter is unplugged.
    void vanish();

private:
    void run();
    bool send(const QByteArray &bytes);
    void close_master();

    BootloaderDevice m_device;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    bool m_stop = false;
    QString m_slave_path;
};
