/*
 * Models the bridge in virtual time between the host's D2XX calls and one ProgrammerSim. settle
 * feeds held host bytes into the programmer and pulls arrived replies into m_rx. read and write
 * loop over settle, moving the caller's clock to the next event until they finish or their
 * time-out passes. Host bytes go straight to the programmer unless bytes are already held or a
 * stall is on; in those cases they wait in m_tx. A change in the programmer's power-up count
 * empties both buffers.
 */
#include "sim/sim_bridge.h"

#include <algorithm>

SimBridge::SimBridge(std::shared_ptr<ProgrammerSim> device, QString serial)
    : m_device(std::move(device)), m_serial(std::move(serial)), m_power_ups(m_device ? m_device->power_ups() : 0)
{
}

bool SimBridge::stalled(int64_t clock_us) const
{
    return m_device && m_device->stall_until_us() > clock_us;
}

void SimBridge::settle(int64_t clock_us)
{
    if (!m_device)
        return;
    if (m_device->power_ups() != m_power_ups) {
        // Powered down and up again: the bridge came back empty.
        m_power_ups = m_device->power_ups();
        m_rx.clear();
        m_rx_at = 0;
        m_tx.clear();
    }
    while (!m_tx.isEmpty() && !stalled(clock_us)) {
        const uint8_t b = uint8_t(m_tx.front());
        m_tx.remove(0, 1);
        // Held bytes reach the programmer at the stall's end, not at the later clock, so its idle
        // time-out is measured from when it could take them.
        if (!m_device->receive(b, std::max(m_device->stall_until_us(), int64_t(0)))) {
            m_tx.clear();
            break;
        }
    }
    // Only as many bytes as the free room allows are taken; the rest stay queued in the
    // programmer.
    m_rx.append(m_device->arrived(clock_us, rx_capacity - rx_available()));
}

DWORD SimBridge::take_rx(unsigned char *buffer, DWORD n)
{
    const DWORD k = DWORD(std::min<int64_t>(n, rx_available()));
    std::copy(m_rx.constBegin() + m_rx_at, m_rx.constBegin() + m_rx_at + k, buffer);
    m_rx_at += int(k);
    // Read bytes are dropped once all have been read, or once more than rx_capacity of them have
    // piled up ahead of unread ones.
    if (m_rx_at == m_rx.size() || m_rx_at > rx_capacity) {
        m_rx.remove(0, m_rx_at);
        m_rx_at = 0;
    }
    return k;
}

int64_t SimBridge::next_event_us() const
{
    if (!m_device)
        return -1;
    int64_t next = m_device->next_arrival_us();
    // Held host bytes make the stall's end an event too, when it comes before the next reply byte.
    if (!m_tx.isEmpty() && (next < 0 || m_device->stall_until_us() < next))
        next = m_device->stall_until_us();
    return next;
}

bool SimBridge::failed_call()
{
    return m_device && m_device->take_io_error();
}

void SimBridge::record(bool from_host, const unsigned char *data, DWORD n)
{
    if (n == 0 || !m_recording)
        return;
    if (m_transcript.isEmpty() || m_transcript.back().from_host != from_host)
        m_transcript.append({from_host, QByteArray()});
    m_transcript.back().bytes.append(reinterpret_cast<const char *>(data), int(n));
}

QString SimBridge::transcript_text() const
{
    QStringList runs;
    for (const SimWireRun &run : m_transcript)
        runs << QLatin1String(run.from_host ? ">" : "<") + QString::fromLatin1(run.bytes.toHex());
    return runs.join(QLatin1Char(' '));
}

FT_STATUS SimBridge::read(int64_t &clock_us, unsigned char *buffer, DWORD n, DWORD timeout_ms, DWORD *got)
{
    *got = 0;
    if (!present() || failed_call())
        return FT_IO_ERROR;
    settle(clock_us);
    const int64_t deadline = clock_us + int64_t(timeout_ms) * 1000;
    DWORD k = 0;
    while (k < n) {
        if (rx_available() > 0) {
            k += take_rx(buffer + k, n - k);
            settle(clock_us); // a reply held back in the programmer follows at once
            continue;
        }
        const int64_t next = next_event_us();
        // Nothing more will come before the deadline, so the read returns a short count with the
        // clock at the deadline.
        if (next < 0 || next > deadline) {
            clock_us = std::max(clock_us, deadline);
            break;
        }
        clock_us = std::max(clock_us, next);
        settle(clock_us);
        if (!present())
            return FT_IO_ERROR;
    }
    record(false, buffer, k);
    *got = k;
    return FT_OK;
}

FT_STATUS SimBridge::write(int64_t &clock_us, const unsigned char *buffer, DWORD n, DWORD timeout_ms, DWORD *written)
{
    *written = 0;
    if (!present() || failed_call())
        return FT_IO_ERROR;
    settle(clock_us);
    const int64_t deadline = clock_us + int64_t(timeout_ms) * 1000;
    FT_STATUS status = FT_OK;
    DWORD k = 0;
    while (k < n) {
        if (!m_device) {
            k = n; // some other device: it takes everything and says nothing
            break;
        }
        // The byte goes straight in only when nothing is held, which keeps it behind earlier held
        // bytes.
        if (m_tx.isEmpty() && !stalled(clock_us)) {
            if (!m_device->receive(buffer[k], clock_us)) {
                status = FT_IO_ERROR;
                break;
            }
            ++k;
        } else if (m_tx.size() < tx_capacity) {
            m_tx.append(char(buffer[k++]));
        } else {
            // The bridge is full until the programmer takes bytes again.
            const int64_t end = m_device->stall_until_us();
            // The stall outlasts the time-out, so the write returns a short count.
            if (end > deadline) {
                clock_us = deadline;
                break;
            }
            clock_us = std::max(clock_us, end);
            // Settling at the stall's end delivers held bytes, which frees room in m_tx.
            settle(clock_us);
        }
    }
    record(true, buffer, k);
    *written = k;
    return status;
}

void SimBridge::purge(int64_t clock_us, bool receive, bool transmit)
{
    // Replies that are due by now get buffered first, so the purge also drops them; bytes still
    // queued in the programmer survive.
    settle(clock_us);
    if (receive) {
        m_rx.clear();
        m_rx_at = 0;
    }
    if (transmit)
        m_tx.clear();
}

int64_t SimBridge::pending(int64_t clock_us)
{
    settle(clock_us);
    return rx_available() + (m_device ? m_device->on_the_way() : 0);
}
