#pragma once

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <set>
#include <vector>

#include "platform/d2xx_backend.h"
#include "platform/d2xx_trace.h"
#include "platform/device_choice.h"
#include "sim/programmer_sim.h"
#include "sim/sim_bridge.h"
#include "sim/sim_storage_lock.h"

// Call and byte counts of the emulated link, with the time the same calls would take on
// a full-speed and a high-speed bridge (sim_transfer_model.h), and the time the calls
// waited (read time-outs, late replies, stalls).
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
    int64_t waited_us = 0;
};

// One D2XX call as the emulator saw it. For set_timeouts, read_ms and write_ms are the
// values set; for the other calls on an open handle, the time-outs in force.
struct SimCall {
    enum Kind { open, close, read, write, purge, set_timeouts };
    Kind kind = open;
    int index = -1; // -1: not an open handle
    DWORD read_ms = 0;
    DWORD write_ms = 0;
    DWORD asked = 0; // bytes asked for, or the purge mask
    DWORD moved = 0;
    FT_STATUS status = FT_OK;
};

// The emulator as a D2XX backend: bridges at indices 0 to 4, each with a programmer behind
// it or a foreign device, in virtual time. A read waits, virtually, until its bytes came
// or its time-out passed; the clock moves on by that and by each call's transfer time.
class SimD2xx : public D2xxBackend {
public:
    static constexpr int device_slots = 5;
    // The time-outs of a freshly opened handle: none the host ever sets, so that a
    // missing FT_SetTimeouts shows.
    static constexpr DWORD fresh_handle_timeout_ms = 7000;

    explicit SimD2xx(SimBridgeSettings bridge = SimBridgeSettings());
    ~SimD2xx() override;

    // Puts a programmer behind the bridge at index (replacing any), or removes it with null.
    // The bridge's serial number is OMBSIM<index> unless given.
    void attach(int index, std::shared_ptr<ProgrammerSim> device, const QString &serial = QString());
    // Puts a bridge of some other device at index: it opens and never answers.
    void attach_foreign(int index);
    ProgrammerSim *device(int index) const;
    // The bridges as a bus scan finds them: one channel each, on bus 1 at address index + 1.
    std::vector<AttachedBridge> attached() const;
    // From now on device index 0 is the bridge at index and no other index holds one, as a
    // real backend shows the one bridge a serial number or place picked; -1 shows all again.
    void show_only(int index) { m_only = index; }
    SimBridge *bridge(int index) const;
    // Writes one line per call to the file (appended); empty path: no trace.
    bool set_trace_file(const QString &path);
    // Keeps the call log, the wire transcripts and the programmers' records (the default,
    // for tests); a long run of a program turns it off so that nothing grows with the
    // traffic. Applies to what is attached now and later.
    void set_recording(bool on);

    const SimCounters &counters() const { return m_counters; }
    const QList<SimCall> &calls() const { return m_calls; }
    int64_t clock_us() const { return m_clock_us; }
    // The read time-out of the open handle on index, -1 when none is open.
    int64_t read_timeout_ms(int index) const;
    // Handles open now.
    int open_handles() const { return int(m_handles.size()); }
    // Reply bytes waiting in the bridge at index or on their way to it.
    int64_t pending(int index);

    FT_STATUS open(int index, FT_HANDLE *handle) override;
    FT_STATUS close(FT_HANDLE handle) override;
    FT_STATUS read(FT_HANDLE handle, unsigned char *buffer, DWORD n, DWORD *got) override;
    FT_STATUS write(FT_HANDLE handle, const unsigned char *buffer, DWORD n, DWORD *written) override;
    FT_STATUS purge(FT_HANDLE handle, DWORD mask) override;
    FT_STATUS set_timeouts(FT_HANDLE handle, DWORD read_ms, DWORD write_ms) override;

private:
    struct Handle {
        int index = 0;
        DWORD read_ms = fresh_handle_timeout_ms;
        DWORD write_ms = fresh_handle_timeout_ms;
        std::unique_ptr<SimStorageLock> claim; // of a programmer that other processes meet too
    };
    Handle *find(FT_HANDLE handle) const;
    void log(SimCall::Kind kind, const Handle *h, DWORD asked, DWORD moved, FT_STATUS status);
    void wait_and_charge(int64_t clock_before, int64_t cost_full_us, int64_t cost_high_us);

    SimBridgeSettings m_settings;
    bool m_recording = true;
    int m_only = -1;
    std::array<std::unique_ptr<SimBridge>, device_slots> m_bridges;
    std::set<Handle *> m_handles;
    SimCounters m_counters;
    QList<SimCall> m_calls;
    int64_t m_clock_us = 0;
    D2xxTrace m_trace;
};

// The backend the programs use, from a configuration: its programmers and foreign bridges.
// A storage file that cannot be used is a problem appended to problems; without a list to
// take it, it stops the process.
std::unique_ptr<SimD2xx> make_sim_backend(const SimConfig &config, QStringList *problems = nullptr);
// The same, configured from the INI file named in OMBREL_SIM (defaults without it) and
// traced to OMBREL_TRACE when that is set. Problems with either are appended to problems.
std::unique_ptr<SimD2xx> make_sim_backend_from_environment(QStringList *problems);
