#pragma once

#include <QFile>
#include <QString>

#include <array>
#include <memory>
#include <set>

#include "platform/d2xx_backend.h"
#include "sim/programmer_sim.h"

// Call and byte counts of the emulated link, with the time the same calls would take on
// a real bridge. A full-speed bridge costs 1 ms per write call and 1 byte per microsecond;
// a high-speed one 125 us per write call and 8 bytes per microsecond; a reply shorter than
// one USB packet (64 or 512 bytes) waits for the bridge's latency timer.
struct SimCounters {
    int opens = 0;
    int closes = 0;
    int reads = 0;
    int writes = 0;
    int purges = 0;
    int timeouts_set = 0;
    int64_t bytes_to_device = 0;
    int64_t bytes_from_device = 0;
    int64_t full_speed_us = 0;
    int64_t high_speed_us = 0;
};

// The emulator as a D2XX backend: up to five programmers at indices 0 to 4, in virtual
// time. A read that finds fewer bytes than asked returns the short count at once and
// moves the clock on by the read time-out, so no caller ever waits.
class SimD2xx : public D2xxBackend {
public:
    static constexpr int device_slots = 5;
    static constexpr int latency_timer_us = 1000;

    SimD2xx();
    ~SimD2xx() override;

    // Puts a programmer at index (replacing any), or removes it with null.
    void attach(int index, std::shared_ptr<ProgrammerSim> device);
    ProgrammerSim *device(int index) const;
    // Writes one line per call to the file (appended); empty path: no trace.
    bool set_trace_file(const QString &path);

    const SimCounters &counters() const { return m_counters; }
    int64_t clock_us() const { return m_clock_us; }
    // The read and write time-outs of the open handle on index, -1 when none is open.
    int64_t read_timeout_ms(int index) const;

    FT_STATUS open(int index, FT_HANDLE *handle) override;
    FT_STATUS close(FT_HANDLE handle) override;
    FT_STATUS read(FT_HANDLE handle, unsigned char *buffer, DWORD n, DWORD *got) override;
    FT_STATUS write(FT_HANDLE handle, const unsigned char *buffer, DWORD n, DWORD *written) override;
    FT_STATUS purge(FT_HANDLE handle, DWORD mask) override;
    FT_STATUS set_timeouts(FT_HANDLE handle, DWORD read_ms, DWORD write_ms) override;

private:
    struct Handle {
        int index = 0;
        DWORD read_ms = 3000;
        DWORD write_ms = 3000;
    };
    Handle *find(FT_HANDLE handle) const;
    void model_call(int64_t bytes, bool reply);
    void trace(const QString &call, FT_STATUS status, const unsigned char *data = nullptr, int64_t n = 0);

    std::array<std::shared_ptr<ProgrammerSim>, device_slots> m_devices;
    std::set<Handle *> m_handles;
    SimCounters m_counters;
    int64_t m_clock_us = 0;
    QFile m_trace;
};

// The backend the programs use: one programmer configured from the INI file named in
// OMBREL_SIM (defaults without it), traced to OMBREL_TRACE when that is set. Problems
// with either are appended to problems, and the backend is still made.
std::unique_ptr<SimD2xx> make_sim_backend_from_environment(QStringList *problems);
