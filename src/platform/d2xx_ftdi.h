#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/d2xx_backend.h"
#include "platform/d2xx_trace.h"
#include "platform/device_choice.h"
#include "platform/usb_ids.h"

// One opened channel of an FTDI bridge, as the few libftdi calls the backend uses see it.
// Kept apart so that the backend's read loop, write deadline and time-outs can be tested
// against a fake.
class FtdiPort {
public:
    virtual ~FtdiPort() = default;
    // Bytes available now, up to n (0 when none), or negative on a USB failure.
    virtual int read(unsigned char *buffer, int n) = 0;
    // Bytes written within timeout_ms: all n, fewer when the time ran out first; negative
    // on a USB failure.
    virtual int write(const unsigned char *buffer, int n, unsigned timeout_ms) = 0;
    virtual bool flush(bool receive, bool transmit) = 0;
    virtual bool set_latency_timer(unsigned char ms) = 0;
    // Longest a single read call may wait for the bridge (at least 1 ms).
    virtual void set_read_timeout(unsigned timeout_ms) = 0;
    // Lets a millisecond pass between two empty reads instead of spinning.
    virtual void pause() = 0;
};

// Opens the device at a D2XX index (every channel of every bridge counts); null when
// there is none, with in_use set when it is there but another program holds it.
using FtdiOpener = std::function<std::unique_ptr<FtdiPort>(int index, bool *in_use)>;
// Monotonic milliseconds.
using MillisecondClock = std::function<int64_t()>;

// Real programmers: devices by index among the attached bridges, reads that loop until n
// bytes or the read deadline, writes in chunks under one deadline for the whole call.
class FtdiBackend : public D2xxBackend {
public:
    // The bridge holds a short reply back until its latency timer runs out; the factory
    // setting of 16 ms would make every one-byte acknowledgement that slow.
    static constexpr unsigned char latency_ms = 1;
    static constexpr int write_chunk = 4096;

    FtdiBackend(FtdiOpener opener, MillisecondClock clock);
    ~FtdiBackend() override;

    // One line per call, and a note for every bridge setting that failed.
    bool set_trace_file(const std::string &path) { return m_trace.open(path); }

    FT_STATUS open(int index, FT_HANDLE *handle) override;
    FT_STATUS close(FT_HANDLE handle) override;
    FT_STATUS read(FT_HANDLE handle, unsigned char *buffer, DWORD n, DWORD *got) override;
    FT_STATUS write(FT_HANDLE handle, const unsigned char *buffer, DWORD n, DWORD *written) override;
    FT_STATUS purge(FT_HANDLE handle, DWORD mask) override;
    FT_STATUS set_timeouts(FT_HANDLE handle, DWORD read_ms, DWORD write_ms) override;

private:
    struct Device;
    Device *device(FT_HANDLE handle) const;
    FT_STATUS read_from(Device *d, unsigned char *buffer, DWORD n, DWORD *got);
    FT_STATUS write_to(Device *d, const unsigned char *buffer, DWORD n, DWORD *written);
    int64_t trace_time_us() const;

    FtdiOpener m_opener;
    MillisecondClock m_clock;
    int64_t m_start_ms;
    std::set<Device *> m_devices;
    D2xxTrace m_trace;
};

// The backend on the installed libftdi1 and the steady clock, looking for the bridges in
// ids, traced to the file named in OMBREL_TRACE when that is set (problem tells when it
// cannot be written). With a choice, device indices 0 to channels - 1 are the channels of
// the one bridge it names and nothing else is seen.
std::unique_ptr<D2xxBackend> make_libftdi_backend(const std::vector<UsbBridgeId> &ids, const DeviceChoice &choice,
                                                  int channels, std::string *problem);
// The bridges of ids attached now, in the order of the device indices.
std::vector<AttachedBridge> list_libftdi_bridges(const std::vector<UsbBridgeId> &ids);
