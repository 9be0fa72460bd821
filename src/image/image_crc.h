#pragma once

#include "platform/crc16.h"

struct ImageBuffer;

// The check numbers of an image's used area data[start_address .. + length): crc16 is
// the XMODEM value; crc16_modbus is the MODBUS value with its two bytes exchanged, only
// for chips that ask for it (with_modbus, the chip's Crcsign), else 0xFFFF. An empty
// area gives 0 and 0xFFFF. Works for main_image and read_back_image alike.
void compute_image_crcs(ImageBuffer &record, bool with_modbus);
