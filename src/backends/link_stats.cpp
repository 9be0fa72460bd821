/*
 * Counts and times the calls that go through the D2XX backend. CountingBackend wraps a real
 * bridge's backend: each call adds to a LinkStats, and each read is priced by the transfer model
 * as if the reply went on. A read's last packet is held until the next write, purge, open or close
 * shows that the reply ended there; the latency cost is then charged for it. installed_link_stats
 * takes these figures from a CountingBackend or copies the emulator's own counters, and
 * link_stats_lines formats them.
 */
#include "backends/link_stats.h"

#include "sim/sim_d2xx.h"
#include "sim/sim_transfer_model.h"

namespace {

QString seconds(int64_t us)
{
    // Microseconds to seconds with three decimals: 1500000 gives "1.500 s".
    return QString::number(double(us) / 1e6, 'f', 3) + QStringLiteral(" s");
}

QString ratio(int64_t modelled, int64_t floor)
{
    // With no bytes moved the floor is 0, so "-" is printed instead of dividing by zero.
    return floor > 0 ? QString::number(double(modelled) / double(floor), 'f', 2) : QStringLiteral("-");
}

} // namespace

int64_t LinkStats::full_speed_floor_us() const
{
    return sim_wire_floor_us(SimSpeed::full, bytes());
}

int64_t LinkStats::high_speed_floor_us() const
{
    return sim_wire_floor_us(SimSpeed::high, bytes());
}

CountingBackend::CountingBackend(std::unique_ptr<D2xxBackend> inner, int latency_ms)
    : m_inner(std::move(inner)), m_latency_ms(latency_ms)
{
}

LinkStats CountingBackend::stats() const
{
    // The held packet is added on a copy: cost as the end of a reply minus the continued cost
    // already charged. Calling stats() therefore never changes m_stats, and the figures include
    // the packet even before the reply is known to have ended.
    LinkStats s = m_stats;
    s.full_speed_us += sim_read_cost_us(SimSpeed::full, m_held_bytes, m_latency_ms, true) -
                       sim_read_cost_us(SimSpeed::full, m_held_bytes, m_latency_ms, false);
    s.high_speed_us += sim_read_cost_us(SimSpeed::high, m_held_bytes, m_latency_ms, true) -
                       sim_read_cost_us(SimSpeed::high, m_held_bytes, m_latency_ms, false);
    return s;
}

void CountingBackend::charge_held_packet()
{
    // The correction is folded in and the held count is zeroed, so the packet is never charged
    // twice.
    m_stats = stats();
    m_held_bytes = 0;
}

FT_STATUS CountingBackend::open(int index, FT_HANDLE *handle)
{
    charge_held_packet();
    ++m_stats.calls;
    return m_inner->open(index, handle);
}

FT_STATUS CountingBackend::close(FT_HANDLE handle)
{
    charge_held_packet();
    ++m_stats.calls;
    return m_inner->close(handle);
}

FT_STATUS CountingBackend::read(FT_HANDLE handle, unsigned char *buffer, DWORD n, DWORD *got)
{
    *got = 0;
    const FT_STATUS status = m_inner->read(handle, buffer, n, got);
    ++m_stats.calls;
    ++m_stats.reads;
    m_stats.bytes_from_device += *got;
    // An empty read changes neither the held packet nor the time. A non-empty one replaces the
    // held bytes without charging them, because reading on means that packet was not the reply's
    // last.
    if (*got > 0) {
        // The reply goes on in this read: the packet the last one ended on was filled.
        m_held_bytes = *got;
        m_stats.full_speed_us += sim_read_cost_us(SimSpeed::full, *got, m_latency_ms, false);
        m_stats.high_speed_us += sim_read_cost_us(SimSpeed::high, *got, m_latency_ms, false);
    }
    return status;
}

FT_STATUS CountingBackend::write(FT_HANDLE handle, const unsigned char *buffer, DWORD n, DWORD *written)
{
    // Writing ends any reply in progress, so the held packet is charged before the write is
    // counted.
    charge_held_packet();
    *written = 0;
    const FT_STATUS status = m_inner->write(handle, buffer, n, written);
    ++m_stats.calls;
    ++m_stats.writes;
    m_stats.bytes_to_device += *written;
    m_stats.full_speed_us += sim_write_cost_us(SimSpeed::full, *written);
    m_stats.high_speed_us += sim_write_cost_us(SimSpeed::high, *written);
    return status;
}

FT_STATUS CountingBackend::purge(FT_HANDLE handle, DWORD mask)
{
    charge_held_packet();
    ++m_stats.calls;
    return m_inner->purge(handle, mask);
}

FT_STATUS CountingBackend::set_timeouts(FT_HANDLE handle, DWORD read_ms, DWORD write_ms)
{
    // Moves nothing on the bus: a reply read on after it goes on.
    ++m_stats.calls;
    return m_inner->set_timeouts(handle, read_ms, write_ms);
}

LinkStats installed_link_stats()
{
    // A counting wrapper is checked first. The emulator counts for itself, and any other backend
    // yields all zeros.
    D2xxBackend *backend = d2xx_backend();
    if (const auto *counted = dynamic_cast<const CountingBackend *>(backend))
        return counted->stats();
    LinkStats s;
    if (const auto *sim = dynamic_cast<const SimD2xx *>(backend)) {
        const SimCounters &c = sim->counters();
        // The emulator has no single call count, so it is the sum of every kind of call it counts,
        // to match CountingBackend's calls.
        s.calls = c.opens + c.closes + c.reads + c.writes + c.purges + c.timeouts_set;
        s.reads = c.reads;
        s.writes = c.writes;
        s.bytes_to_device = c.bytes_to_device;
        s.bytes_from_device = c.bytes_from_device;
        s.full_speed_us = c.full_speed_us;
        s.high_speed_us = c.high_speed_us;
    }
    return s;
}

QStringList link_stats_lines(const LinkStats &s)
{
    return {
        QStringLiteral("D2XX calls: %1 (%2 reads, %3 writes, %4 other)")
            .arg(s.calls)
            .arg(s.reads)
            .arg(s.writes)
            .arg(s.calls - s.reads - s.writes),
        QStringLiteral("bytes: %1 to the programmer, %2 from it").arg(s.bytes_to_device).arg(s.bytes_from_device),
        QStringLiteral("modelled transfer time: %1 at full speed, %2 at high speed")
            .arg(seconds(s.full_speed_us), seconds(s.high_speed_us)),
        QStringLiteral("wire floor (bytes / bandwidth): %1 at full speed, %2 at high speed")
            .arg(seconds(s.full_speed_floor_us()), seconds(s.high_speed_floor_us())),
        QStringLiteral("modelled / floor: %1 at full speed, %2 at high speed")
            .arg(ratio(s.full_speed_us, s.full_speed_floor_us()), ratio(s.high_speed_us, s.high_speed_floor_us())),
    };
}
