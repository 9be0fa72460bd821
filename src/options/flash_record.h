#pragma once

#include "config/chip_family.h"
#include "options/flash_options.h"

// Whether the custom-data length index stands for the family's six-byte entry, which
// takes the place of the one-word entry.
bool six_byte_entry(const ChipFamily &family, int length_index);

// Bytes of the custom data per channel: the combo index in words, or 6 for the six-byte
// entry.
int custom_length_code(const ChipFamily &family, int length_index);

// Writes the option bytes of the flash record (file kinds other than 2) into record,
// which holds at least RECORD_SIZE bytes; the bytes the layout does not name keep
// what they held.
void encode_flash_standard(const FlashOptions &o, const FlashChip &chip, unsigned char *record);

// The layout used when the source file is being encrypted (file kind 2).
void encode_flash_keyed(const FlashOptions &o, const FlashChip &chip, unsigned char *record);

// The worker's record block that carries the voice file (a voice family with voice on):
// length, file name (UTF-8, cut to 52 bytes, zero padded) and its channel byte.
void encode_voice_block(std::uint32_t length, const QString &file_name, unsigned char *block);
