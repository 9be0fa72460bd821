#pragma once

// The programmer emulator: the device side of the byte protocol behind a USB bridge
// (sim_bridge.h), run in process as a D2XX backend (sim_d2xx.h) so that every operation
// can be exercised without hardware. sim_config.h documents every setting.
//
// The programmer takes the host's bytes one at a time. While it waits for a command, the
// first byte starts an exchange (sim_commands.cpp); the exchange takes the following bytes
// until the programmer waits for a command again. Where the device side is not known, it
// does the simplest thing consistent with the host: a byte that does not belong where it
// comes is not answered, and a frame whose check byte is wrong is answered with 0x55,
// which ends the exchange.
//
// Its own recovery: nothing the host does to its bridge (a purge, closing and opening the
// handle, a read that gives up) reaches the programmer. In the middle of an exchange it
// starts afresh only when a host byte comes later than its idle time-out after its last
// byte either way; that byte then counts as a command. An injected silence, wrong byte or
// short reply ends its exchange at once, and unplugging powers it down.
//
// Its family follows what the host's bytes name (the status query byte), or is fixed by
// the configuration; sim_family.h holds the family facts it acts on.

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <memory>

#include "sim/brix_device.h"
#include "sim/sim_config.h"
#include "sim/sim_device_state.h"

class SimExchange;
struct SimStorage;

class ProgrammerSim {
public:
    explicit ProgrammerSim(SimConfig config = SimConfig());
    ~ProgrammerSim();
    ProgrammerSim(const ProgrammerSim &) = delete;
    ProgrammerSim &operator=(const ProgrammerSim &) = delete;

    SimConfig &config() { return m_config; }
    const SimConfig &config() const { return m_config; }
    SimDeviceState &state() { return m_state; }
    const SimDeviceState &state() const { return m_state; }
    // BrixTool's side of the programmer: its target memory and firmware.
    BrixDevice &brix() { return m_brix; }
    // The family served now: the configured one, or the one the host named last.
    int family() const;

    // Its memory. The storage file named in the configuration: read at start-up when it
    // exists, then the configured burns; false with a problem naming the file.
    bool power_up_storage(QString *problem);
    // Met again by a host (its bridge opened): what another process stored in the storage
    // file since this one last read or wrote it becomes its memory.
    void meet_storage();
    // Offline burns on every enabled channel of the stored project (sim_stored_project.h).
    void simulate_burns(int per_channel);
    // The stored project, the counters, the hardware version or the firmware changed:
    // written to the storage file, when there is one (a file that cannot be written is
    // reported as a warning; the programmer keeps its memory).
    void memory_changed();

    // The bridge's side. A host byte reaches the programmer at now_us; false when the
    // programmer disappeared (unplugged) before it took the byte.
    bool receive(uint8_t byte, int64_t now_us);
    // Reply bytes that have reached the bridge by now_us, in order, at most room of them.
    // The programmer sends what the bridge has no room for once the host has read: the
    // time of that read counts as its activity.
    QByteArray arrived(int64_t now_us, int64_t room);
    // When the next reply byte on its way reaches the bridge; -1 when none is.
    int64_t next_arrival_us() const;
    // Reply bytes not yet at the bridge.
    int64_t on_the_way() const { return int64_t(m_outgoing.size()); }
    bool plugged() const { return m_plugged; }
    // Plugged in again: powered up afresh, waiting for a command, with its stored state.
    void plug();
    // How often it was powered up; the bridge empties its buffers when this changes.
    int power_ups() const { return m_power_ups; }
    // Effects of injected faults on the bridge: the next call fails (once), and until when
    // the programmer takes no bytes.
    bool take_io_error();
    int64_t stall_until_us() const { return m_stall_until_us; }

    // The exchanges' side. Queues a reply; false when an injected fault took it over and
    // the exchange ends there.
    bool reply(const char *step, const QByteArray &bytes);
    bool ack(const char *step) { return reply(step, QByteArray(1, char(0x88))); }

    // Every byte the programmer took, and the step names of the replies it gave, in order
    // (faulted replies included), kept while recording (the default; long runs of the
    // programs turn it off).
    const QByteArray &received() const { return m_received; }
    const QStringList &reply_steps() const { return m_reply_steps; }
    // How many replies it gave: the numbering of fault/exchange.
    int64_t replies() const { return m_replies; }
    void set_recording(bool on) { m_recording = on; }

private:
    struct TimedByte {
        uint8_t byte;
        int64_t at_us;
    };
    void queue(const QByteArray &bytes, int64_t delay_us);
    void take_storage(const SimStorage &storage);

    SimConfig m_config;
    SimDeviceState m_state;
    BrixDevice m_brix;
    std::unique_ptr<SimExchange> m_exchange;
    std::deque<TimedByte> m_outgoing;
    QByteArray m_received;
    QStringList m_reply_steps;
    bool m_recording = true;
    int64_t m_taken = 0;
    int64_t m_replies = 0;
    int64_t m_now_us = 0;
    int64_t m_last_activity_us = 0;
    int64_t m_stall_until_us = 0;
    bool m_io_error = false;
    bool m_plugged = true;
    int m_power_ups = 1;
    bool m_fault_fired = false;
    bool m_held_back = false; // reply bytes are due but the bridge had no room for them
    QByteArray m_storage_seen; // the storage file's bytes as this process last read or wrote them
};
