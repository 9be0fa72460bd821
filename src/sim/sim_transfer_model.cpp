/*
 * Estimates bridge transfer times in microseconds from the USB speed. A write pays a fixed
 * per-call cost plus its byte time. A read pays byte time for its data plus two status bytes per
 * packet.
 */
#include "sim/sim_transfer_model.h"

namespace {

constexpr int STATUS_BYTES = 2;

int64_t call_cost_us(SimSpeed speed)
{
    return speed == SimSpeed::full ? 1000 : 125;
}

int64_t bytes_cost_us(SimSpeed speed, int64_t bytes)
{
    return speed == SimSpeed::full ? bytes : bytes / 8;
}

} // namespace

int sim_packet_payload(SimSpeed speed)
{
    return speed == SimSpeed::full ? 64 - STATUS_BYTES : 512 - STATUS_BYTES;
}

int64_t sim_wire_floor_us(SimSpeed speed, int64_t bytes)
{
    return bytes_cost_us(speed, bytes);
}

int64_t sim_write_cost_us(SimSpeed speed, int64_t bytes)
{
    return call_cost_us(speed) + bytes_cost_us(speed, bytes);
}

int64_t sim_read_cost_us(SimSpeed speed, int64_t bytes, int latency_ms, bool reply_ends)
{
    if (bytes <= 0)
        return 0;
    const int payload = sim_packet_payload(speed);
    const int64_t packets = (bytes + payload - 1) / payload;
    const bool short_last = reply_ends && bytes % payload != 0;
    // For example, at full speed with 100 bytes and a 16 ms latency: 2 packets, 104 us of bytes,
    // and a short last packet, so 16104 us.
    return bytes_cost_us(speed, bytes + packets * STATUS_BYTES) + (short_last ? int64_t(latency_ms) * 1000 : 0);
}
