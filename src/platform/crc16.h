#pragma once

#include <cstddef>
#include <cstdint>

// The two 16-bit check values both programs compute over images, records and frames.

// CRC-16/XMODEM: polynomial 0x1021, initial value 0, not reflected, no final XOR.
std::uint16_t crc16_xmodem(const unsigned char *data, std::size_t size);
// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final XOR.
std::uint16_t crc16_modbus(const unsigned char *data, std::size_t size);
