#pragma once

#include "platform/crc16.h"

struct ImageBuffer;

// Dallas/Maxim CRC-8: reflected polynomial 0x8C, initial value 0, no final XOR. Pass the
// result of the previous piece as crc to run one CRC over several pieces.
std::uint8_t crc8_maxim(const unsigned char *data, std::size_t size, std::uint8_t crc = 0);

// The check numbers of an image's used area data[start_address .. + length): crc16 is
// the XMODEM value; crc16_modbus is the MODBUS value with its two bytes exchanged, only
// for chips that ask for it (with_modbus, the chip's Crcsign), else 0xFFFF. An empty
// area gives 0 and 0xFFFF. Works for main_image and read_back_image alike.
void compute_image_crcs(ImageBuffer &record, bool with_modbus);
