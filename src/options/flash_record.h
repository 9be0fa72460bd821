#pragma once

#include "options/flash_options.h"

// Bytes of the custom data per channel: the combo index in words, except that chip
// types 6 and 7 use a six-byte entry in place of the one-word entry.
int custom_length_code(int chip_type, int length_index);

// Writes the option bytes of the flash record (file kinds other than 2) into record,
// which holds at least RECORD_SIZE bytes; the bytes the layout does not name keep
// what they held.
void encode_flash_standard(const FlashOptions &o, const FlashChip &chip, unsigned char *record);

// The layout used when the source file is being encrypted (file kind 2).
void encode_flash_keyed(const FlashOptions &o, const FlashChip &chip, unsigned char *record);

// The worker's record block that carries the voice file (chip type 9 with voice on):
// length, file name (UTF-8, cut to 52 bytes, zero padded) and its channel byte.
void encode_voice_block(std::uint32_t length, const QString &file_name, unsigned char *block);
