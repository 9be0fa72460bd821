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

enum class FirmwareFile {
    family, // sent byte by byte: its used area as it is
    main,   // sent in 4-byte groups
};

// Loads path into record. The outcome is record.state: usable with a used area that lies
// below FIRMWARE_IMAGE_SIZE, IMAGE_ADDRESS_ERROR for a file that stores a byte beyond it,
// IMAGE_EMPTY for one without data, and the parser's states otherwise. chip_type gives the
// parser's rules and the groups its used-area scan tests. The main firmware goes in 4-byte
// groups and the programmer cuts the last frame of an odd word count after three bytes,
// which would leave out the first byte of the last word (and an odd length its last byte):
// its used area covers whole aligned 4-byte groups (the bytes it adds are the 0xFF of
// erased flash), so its word count is always even. The result names a problem with the
// file itself.
FileRead load_firmware_image(const QString &path, ImageBuffer &record, int chip_type, FirmwareFile file);
