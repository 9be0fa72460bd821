#pragma once

#include <cstdint>

#include "sim/sim_config.h"

// The time a transfer takes on a real bridge, for the two USB speeds. A write pays for its
// own bus frame (1 ms at full speed, a 125 us microframe at high speed) plus its bytes at
// 1 byte/us or 8 bytes/us. A reply already waits in the bridge: its bytes travel in
// packets of 64 (full speed) or 512 (high speed) bytes, two of which are the bridge's
// status bytes, so that 62 or 510 carry data; when the last packet of the reply is short,
// the bridge holds it back until its latency timer runs out. A read that leaves some of the
// reply behind (reply_ends false) waits for no latency: the rest fills its last packet.
int64_t sim_write_cost_us(SimSpeed speed, int64_t bytes);
int64_t sim_read_cost_us(SimSpeed speed, int64_t bytes, int latency_ms, bool reply_ends = true);
// The least time the bytes take at the bus's bandwidth alone, without calls or packets.
int64_t sim_wire_floor_us(SimSpeed speed, int64_t bytes);
// Data bytes a packet carries.
int sim_packet_payload(SimSpeed speed);
