#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct ChipSettings;
struct ImageBuffer;

// The bytes a download adds to the offline record (RECORD_SIZE bytes at record) after the
// options dialog wrote its options: first the window's, then the worker's just before it
// sends the record. Multi-byte values are big-endian.

// The window's part, once the dialog was accepted: catalogue flags and values of the chip,
// the program's CRC, the handler mode of the window and the customer mark of the login;
// for OTP chips also the memory width and size and the bytes that family leaves zero.
void complete_record_in_window(unsigned char *record, const ChipSettings &chip, const ImageBuffer &image,
                               bool handler_mode, bool customer);

// Chip name (bytes 208..218) and the text field (219..270) that names the loaded file:
// UTF-8, cut before the first character that would not fit whole, zero padded.
void put_chip_name(unsigned char *record, const QString &chip_name);
void put_text_field(unsigned char *record, const QString &file_name);
// Bytes 180..181: length of the temperature-calibration firmware, 0 without one.
void put_temp_firmware_length(unsigned char *record, std::uint16_t length);

// One bank of a banked flash: the program cut at 0x8000-byte boundaries.
struct ProgramBank {
    std::uint32_t start;
    std::uint32_t length;
};
constexpr std::uint32_t BANK_SIZE = 0x8000;
constexpr int BANK_COUNT = 4;
// The banks the program [start, start + length) touches, in the first BANK_COUNT banks;
// index i of the result is bank i (length 0 where the program has nothing).
std::array<ProgramBank, BANK_COUNT> program_banks(std::uint32_t start, std::uint32_t length);

// The per-area check bytes (292..299 and, for banked chips, 300..303) over the program's
// used area in image and over the voice data (voice_length bytes at voice; chip types
// with voice only).
void put_check_bytes(unsigned char *record, int chip_type, const ImageBuffer &image, const unsigned char *voice,
                     std::uint32_t voice_length);

// What the programmer answers to the counter query: four burn counters and the CRC of the
// program it holds.
constexpr int STORED_COUNTERS_REPLY = 10;
struct StoredCounters {
    std::array<std::uint16_t, 4> counts{};
    std::uint16_t program_crc = 0;
};
StoredCounters parse_stored_counters(const unsigned char *reply);

// A limit above this cannot be stored by the programmer.
constexpr std::uint32_t BURN_COUNT_LIMIT = 60000;

// With the burn-count limit on (byte 10 bit 7) and "add" chosen, the counts still left in
// the programmer are added to the new limits (bytes 271..278), but only when the
// programmer holds this very program (its CRC equals one of the image's CRC forms; the
// MODBUS form only when it was computed). Returns the message key when a sum would pass
// BURN_COUNT_LIMIT; the record then keeps its own counts.
QString add_stored_counters(unsigned char *record, const StoredCounters &stored, bool burn_times_add,
                            const ImageBuffer &image, bool modbus_computed);

// Bytes 510..511: CRC-16 of bytes 0..509.
void seal_record(unsigned char *record);
