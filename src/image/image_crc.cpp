/*
 * Computes check numbers: a table-driven CRC-8, and the two CRC-16 values of an image's used area
 * taken from the platform's crc16 functions.
 */
#include "image/image_crc.h"

#include <algorithm>
#include <array>

#include "image/image_buffer.h"

namespace {

constexpr std::array<std::uint8_t, 256> maxim_table()
{
    std::array<std::uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        // Each entry is the CRC of the single byte i starting from 0, so crc8_maxim needs only one
        // lookup per data byte.
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0x8C : crc >> 1;
        table[i] = static_cast<std::uint8_t>(crc);
    }
    return table;
}

constexpr auto maxim = maxim_table();

} // namespace

std::uint8_t crc8_maxim(const unsigned char *data, std::size_t size, std::uint8_t crc)
{
    for (std::size_t i = 0; i < size; ++i)
        crc = maxim[(crc ^ data[i]) & 0xFF];
    return crc;
}

void compute_image_crcs(ImageBuffer &record, bool with_modbus)
{
    // These are reset first, so every early return below leaves the empty-area values.
    record.crc16 = 0;
    record.crc16_modbus = 0xFFFF;
    if (!record.data || record.length == 0 || record.start_address >= IMAGE_DATA_SIZE)
        return;
    // The length is clipped so the area never runs past the array, even when start_address plus
    // length would.
    const std::size_t size = std::min<std::size_t>(record.length, IMAGE_DATA_SIZE - record.start_address);
    const unsigned char *area = record.data + record.start_address;
    record.crc16 = crc16_xmodem(area, size);
    if (with_modbus) {
        const unsigned crc = crc16_modbus(area, size);
        // Example: a MODBUS value of 0x1234 is stored as 0x3412.
        record.crc16_modbus = static_cast<std::uint16_t>(((crc >> 8) | (crc << 8)) & 0xFFFF);
    }
}
