#pragma once

#include <QtTest>

#include <memory>

#include "brixtool/cserial.h"
#include "sim/bootloader_pty.h"

// A fresh emulated bootloader on its own pseudo-terminal, and serial time-outs short enough
// that a reply that never comes costs a fraction of a second. The bootloader forgets a
// half-received download after idle_ms, which tests wait for with wait_until_idle().
struct BootloaderFixture {
    static constexpr int idle_ms = 400;

    std::unique_ptr<BootloaderPty> pty;

    bool start()
    {
        pty = std::make_unique<BootloaderPty>();
        pty->with_device([](BootloaderDevice &d) { d.set_idle_ms(idle_ms); });
        QString problem;
        if (!pty->start(&problem)) {
            qWarning("%s", qPrintable(problem));
            return false;
        }
        return true;
    }
    QString port() const { return pty->slave_path(); }
    void device(const std::function<void(BootloaderDevice &)> &f) { pty->with_device(f); }
    QByteArray received()
    {
        QByteArray out;
        pty->with_device([&out](BootloaderDevice &d) { out = d.received(); });
        return out;
    }

    static CSerial::Timeouts quick()
    {
        CSerial::Timeouts t;
        t.read_interval_ms = 150;
        t.read_total_ms = 400;
        t.write_total_ms = 1000;
        return t;
    }
};
