#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <array>
#include <cstdint>

// The serial bootloader's frames and the rules the dialog applies before it sends one.
// A frame is 1 (device address), the function code, its fields and the CRC-16/MODBUS of
// all of them, high byte first.
namespace boot {

enum class Mode : uint8_t { word = 0, half_word = 1, byte = 2 };

constexpr uint8_t device_address = 1;
constexpr uint8_t reply_ok = 2;
constexpr uint8_t code_has_data = 7;
constexpr uint8_t code_protected = 8;

constexpr uint32_t program_start = 0x08000000;
constexpr uint32_t program_size = 0x1E000;
constexpr uint32_t nvr_start = 0x1FFF8200;
constexpr uint32_t nvr_size = 0x600;
constexpr uint32_t address_limit = nvr_start + nvr_size; // 0x1FFF8800
constexpr uint32_t sector_size = 512;
constexpr int program_sectors = int(program_size / sector_size); // 240
constexpr int sector_count = program_sectors + int(nvr_size / sector_size);
// The most a read all may bring back: both areas.
constexpr uint32_t read_all_limit = program_size + nvr_size;
constexpr int read_all_piece = 30000;

uint32_t sector_address(int index);
// "0x%08X~0x%08X": the sector's first and last address.
QString sector_entry(int index);

struct ProtectCommand {
    const char *label;
    uint8_t kind;
    uint8_t level;
};
const std::array<ProtectCommand, 5> &protect_commands();

// The frames of the commands, CRC included.
QByteArray frame(uint8_t fc, const QByteArray &fields = QByteArray());
QByteArray connect_frame();
QByteArray protect_frame(const ProtectCommand &command);
QByteArray erase_frame(uint32_t address);
QByteArray read_frame(uint32_t address, Mode mode);
QByteArray write_frame(uint32_t address, Mode mode, uint32_t value);
QByteArray read_all_frame();
QByteArray download_start_frame();
// The download's second frame: no CRC, it is part of the CRC sent after the data.
QByteArray download_header(uint32_t byte_count);

// The last two bytes are the CRC-16/MODBUS, high byte first, of the bytes before them.
bool crc_matches(const unsigned char *bytes, int n);
void append_crc(QByteArray &bytes);

// Empty when the address may be read and written in the mode, else the message.
QString address_problem(uint32_t address, Mode mode);
// The digits a mode's value may have ("%8x", "%4x", "%2x").
int value_digits(Mode mode);

// A hexadecimal field as typed: surrounding spaces, an optional 0x, then 1 to max_digits
// digits and nothing else.
bool parse_hex(const QString &text, int max_digits, uint32_t *value);

} // namespace boot

Q_DECLARE_METATYPE(boot::Mode)
