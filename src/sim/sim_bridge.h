#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

#include "platform/d2xx.h"
#include "sim/programmer_sim.h"

// One stretch of the wire in one direction, as the host's calls moved it.
struct SimWireRun {
    bool from_host = false;
    QByteArray bytes;
};

// The USB bridge in front of one attached device, as the host's D2XX calls meet it. It
// holds the reply bytes that reached it until the host reads them (up to rx_capacity:
// the programmer sends the rest of a long reply as the host reads), and the host's bytes
// the programmer has not taken yet (only while a stall holds it up; up to tx_capacity,
// then a write waits). A purge empties these buffers and nothing else: what the
// programmer took stays taken, and a reply still on its way, or still held back in the
// programmer, arrives later. Opening and closing a handle leave them as they are.
class SimBridge {
public:
    static constexpr int tx_capacity = 128;
    static constexpr int rx_capacity = 4096;

    // A null device: a bridge of some other product, which opens, takes every byte and
    // never answers.
    SimBridge(std::shared_ptr<ProgrammerSim> device, QString serial);

    ProgrammerSim *device() const { return m_device.get(); }
    const QString &serial() const { return m_serial; }
    bool present() const { return !m_device || m_device->plugged(); }

    // Blocking calls in virtual time: clock_us moves on by what the call waited. Reads wait
    // for n bytes until the time-out and return FT_OK with a short count; writes that
    // cannot hand over every byte before the time-out return FT_OK with a short count.
    FT_STATUS read(int64_t &clock_us, unsigned char *buffer, DWORD n, DWORD timeout_ms, DWORD *got);
    FT_STATUS write(int64_t &clock_us, const unsigned char *buffer, DWORD n, DWORD timeout_ms, DWORD *written);
    void purge(int64_t clock_us, bool receive, bool transmit);

    // Reply bytes waiting in the bridge, and those still on their way to it.
    int64_t pending(int64_t clock_us);

    // What the host's calls moved, both ways, merged into runs, kept while recording.
    const QList<SimWireRun> &transcript() const { return m_transcript; }
    void set_recording(bool on) { m_recording = on; }
    // The transcript as ">0336 <88 ...": host bytes after '>', bytes read after '<'.
    QString transcript_text() const;
    void clear_transcript() { m_transcript.clear(); }

private:
    // Brings the bridge up to clock_us: held host bytes reach the programmer once its
    // stall is over, and replies that arrived are buffered.
    void settle(int64_t clock_us);
    bool stalled(int64_t clock_us) const;
    // The next moment something reaches the bridge or the programmer; -1 when nothing will.
    int64_t next_event_us() const;
    bool failed_call();
    void record(bool from_host, const unsigned char *data, DWORD n);
    int64_t rx_available() const { return m_rx.size() - m_rx_at; }
    // Moves up to n held reply bytes to buffer; returns how many.
    DWORD take_rx(unsigned char *buffer, DWORD n);

    std::shared_ptr<ProgrammerSim> m_device;
    QString m_serial;
    QByteArray m_rx; // reply bytes from m_rx_at on wait for the host
    int m_rx_at = 0;
    QByteArray m_tx;
    int m_power_ups = 0;
    bool m_recording = true;
    QList<SimWireRun> m_transcript;
};
