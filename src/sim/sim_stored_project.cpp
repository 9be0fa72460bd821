/*
 * Holds the downloaded projects and applies offline burns to their counters and custom data, never
 * to the record. The constants are byte offsets into the record. area_with builds the read-back
 * area that record_area and voice_record_area share.
 */
#include "sim/sim_stored_project.h"

#include <algorithm>

#include "sim/sim_bytes.h"

namespace {

constexpr int OPTIONS = 10;
constexpr uint8_t BURN_LIMIT = 0x80;
constexpr int DATA_OPTIONS = 22;
constexpr uint8_t CUSTOM_DATA_ON = 0x20;
constexpr int PROGRAM_CRC = 23;
constexpr int STEP = 159;
constexpr int COUNTERS = 271;
constexpr int CHANNELS = 279;
constexpr int CHANNEL_STRIDE = 32;

QByteArray area_with(const QByteArray &record, const SimStoredProject &p)
{
    // The area is filled with 0xFF first, so the bytes past the custom data, and the whole area of
    // a missing record, read as erased.
    QByteArray area(SIM_RECORD_AREA_SIZE, char(0xFF));
    if (record.size() != SIM_RECORD_SIZE)
        return area;
    QByteArray running;
    for (uint16_t c : p.counters)
        sim_put16(running, c);
    running.append(p.custom_data);
    area.replace(0, SIM_RECORD_SIZE, record);
    area.replace(SIM_RECORD_SIZE, running.size(), running);
    return area;
}

} // namespace

// Starts from a default project, so the previous project's voice data and counters are dropped.
// The counters then come from record bytes 271-278, two per channel.
void SimStoredProject::store_program(const QByteArray &rebuilt_record, const QByteArray &user_data_block,
                                     const QByteArray &program_bytes, const QByteArray &firmware_bytes)
{
    *this = SimStoredProject();
    record = rebuilt_record;
    user_data = user_data_block;
    program = program_bytes;
    firmware = firmware_bytes;
    for (int k = 0; k < SIM_CHANNELS; ++k)
        counters[size_t(k)] = sim_be16(record, COUNTERS + 2 * k);
    custom_data = record.mid(SIM_CUSTOM_DATA_OFFSET, SIM_CUSTOM_DATA_SIZE);
}

void SimStoredProject::store_voice(const QByteArray &rebuilt_header, const QByteArray &voice_data)
{
    voice_header = rebuilt_header;
    voice = voice_data;
}

bool SimStoredProject::custom_data_on() const
{
    return has_program() && (uint8_t(record[DATA_OPTIONS]) & CUSTOM_DATA_ON);
}

void SimStoredProject::simulate_burns(int n)
{
    if (!has_program() || n <= 0)
        return;
    const uint8_t options = uint8_t(record[OPTIONS]);
    const bool custom = custom_data_on();
    const uint32_t step = sim_be32(record, STEP);
    for (int k = 0; k < SIM_CHANNELS; ++k) {
        if (!(uint8_t(record[CHANNELS]) & (1 << k)))
            continue;
        uint16_t &counter = counters[size_t(k)];
        int burns = n;
        if (options & BURN_LIMIT) {
            // With the limit set, a counter of 3 and n = 5, only 3 burns count and the counter
            // ends at 0. Without the limit the counter stays as it is and all 5 burns step the
            // word.
            burns = std::min<int>(burns, counter);
            counter = uint16_t(counter - burns);
        }
        if (!custom)
            continue;
        const int at = CHANNEL_STRIDE * k;
        // Channel k's word sits at custom-data offset 32k and wraps modulo 2^32; it is written
        // back high byte first.
        const uint32_t word = sim_be32(custom_data, at) + step * uint32_t(burns);
        for (int i = 0; i < 4; ++i)
            custom_data[at + i] = char(word >> (24 - 8 * i));
    }
}

QByteArray SimStoredProject::counters_reply() const
{
    QByteArray reply;
    for (uint16_t c : counters)
        sim_put16(reply, c);
    if (has_program())
        reply.append(record.mid(PROGRAM_CRC, 2));
    else
        reply.append(2, '\0');
    return reply;
}

QByteArray SimStoredProject::record_area() const
{
    return area_with(record, *this);
}

QByteArray SimStoredProject::voice_record_area() const
{
    return area_with(voice_header, *this);
}
