#pragma once

#include <QString>

#include <cstdint>

#include "platform/regular_file.h"

struct ImageBuffer;

// The programmer's own firmware files (Firmware_main.ihex and the family firmware), read
// with the program's HEX parser into their image buffers.

// What the programmer's firmware buffer holds: a file that stores a byte at or beyond it
// does not fit.
constexpr std::uint32_t FIRMWARE_IMAGE_SIZE = 0x20000;

// Loads path into record. The outcome is record.state: usable with a used area that lies
// below FIRMWARE_IMAGE_SIZE, IMAGE_ADDRESS_ERROR for a file that stores a byte beyond it,
// IMAGE_EMPTY for one without data, and the parser's states otherwise. chip_type gives the
// parser's rules. The programmer takes its firmware in 4-byte groups, so the used area
// covers whole aligned 4-byte groups (the bytes it adds are the 0xFF of erased flash) and
// its word count is always even. The result names a problem with the file itself.
FileRead load_firmware_image(const QString &path, ImageBuffer &record, int chip_type);
