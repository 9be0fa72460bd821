#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "platform/d2xx_backend.h"

// One opened FTDI bridge, as the few libftdi calls the backend uses see it. Kept apart
// so that the backend's read loop and time-outs can be tested against a fake.
class FtdiPort {
public:
    virtual ~FtdiPort() = default;
    // Bytes available now, up to n (0 when none), or negative on a USB failure.
    virtual int read(unsigned char *buffer, int n) = 0;
    // Bytes written, or negative on failure or when timeout_ms passed first.
    virtual int write(const unsigned char *buffer, int n, unsigned timeout_ms) = 0;
    virtual bool flush(bool receive, bool transmit) = 0;
    // Longest a single read call may wait for the bridge (at least 1 ms).
    virtual void set_read_timeout(unsigned timeout_ms) = 0;
    // Lets a millisecond pass between two empty reads instead of spinning.
    virtual void pause() = 0;
};

// Opens the index-th attached FTDI device (0 = first); null when there is none.
using FtdiOpener = std::function<std::unique_ptr<FtdiPort>(int index)>;
// Monotonic milliseconds.
using MillisecondClock = std::function<int64_t()>;

// Real programmers: devices by index among the attached FTDI bridges, reads that loop
// until n bytes or the read deadline, writes under the write time-out.
class FtdiBackend : public D2xxBackend {
public:
    FtdiBackend(FtdiOpener opener, MillisecondClock clock);
    ~FtdiBackend() override;

    FT_STATUS open(int index, FT_HANDLE *handle) override;
    FT_STATUS close(FT_HANDLE handle) override;
    FT_STATUS read(FT_HANDLE handle, unsigned char *buffer, DWORD n, DWORD *got) override;
    FT_STATUS write(FT_HANDLE handle, const unsigned char *buffer, DWORD n, DWORD *written) override;
    FT_STATUS purge(FT_HANDLE handle, DWORD mask) override;
    FT_STATUS set_timeouts(FT_HANDLE handle, DWORD read_ms, DWORD write_ms) override;

private:
    struct Device;
    Device *device(FT_HANDLE handle) const;

    FtdiOpener m_opener;
    MillisecondClock m_clock;
    std::set<Device *> m_devices;
};

// The backend on the installed libftdi1, with the steady clock.
std::unique_ptr<D2xxBackend> make_libftdi_backend();
