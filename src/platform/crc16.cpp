/*
 * Computes both CRC-16 variants one input byte at a time from 256-entry tables built at compile
 * time. Each entry holds the result of the polynomial's eight bit-steps for one byte value.
 */
#include "platform/crc16.h"

#include <array>

namespace {

constexpr std::array<std::uint16_t, 256> xmodem_table()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        // MSB-first: the byte enters the top of the 16-bit register, and 0x1021 is applied
        // whenever bit 15 shifts out.
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

// The byte-wise table gives the same result as the eight shift steps per byte.
constexpr std::array<std::uint16_t, 256> modbus_table()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        // Reflected: the byte enters the low end, and 0xA001 is applied whenever bit 0 shifts out.
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr auto xmodem = xmodem_table();
constexpr auto modbus = modbus_table();

} // namespace

std::uint16_t crc16_xmodem(const unsigned char *data, std::size_t size)
{
    // Starts at 0, so empty input yields 0.
    unsigned crc = 0;
    for (std::size_t i = 0; i < size; ++i)
        crc = ((crc << 8) ^ xmodem[((crc >> 8) ^ data[i]) & 0xFF]) & 0xFFFF;
    return static_cast<std::uint16_t>(crc);
}

std::uint16_t crc16_modbus(const unsigned char *data, std::size_t size)
{
    // Empty input yields 0xFFFF; right shifts never widen the register, so no mask is needed.
    unsigned crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i)
        crc = (crc >> 8) ^ modbus[(crc ^ data[i]) & 0xFF];
    return static_cast<std::uint16_t>(crc);
}
