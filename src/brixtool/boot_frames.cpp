/*
 * Builds the byte frames of the serial bootloader's commands and checks typed values before they
 * are sent. Every framed command goes through frame(), which writes the device address, the
 * function code and the fields, then the CRC-16/MODBUS from append_crc. Multi-byte fields are
 * big-endian through put32. address_problem, value_digits and parse_hex hold the input rules
 * callers apply before a read or write frame. sector_address and sector_entry map a sector index
 * onto the two address areas.
 */
#include "brixtool/boot_frames.h"

#include <cctype>

#include "platform/crc16.h"

namespace boot {

namespace {

// Big-endian, so 0x08000600 becomes 08 00 06 00.
void put32(QByteArray &out, uint32_t v)
{
    out.append(char(v >> 24));
    out.append(char(v >> 16 & 0xFF));
    out.append(char(v >> 8 & 0xFF));
    out.append(char(v & 0xFF));
}

bool within(uint32_t address, uint32_t first, uint32_t last)
{
    return address >= first && address <= last;
}

} // namespace

uint32_t sector_address(int index)
{
    // Indexes below program_sectors fall in the program area and the rest count again from
    // nvr_start: index 3 gives 0x08000600, index 240 gives 0x1FFF8200.
    if (index < program_sectors)
        return program_start + sector_size * uint32_t(index);
    return nvr_start + sector_size * uint32_t(index - program_sectors);
}

QString sector_entry(int index)
{
    const uint32_t first = sector_address(index);
    // toUpper also turns the prefix into 0X, so the replace restores the lowercase 0x; index 0
    // gives 0x08000000~0x080001FF.
    return QStringLiteral("0x%1~0x%2")
        .arg(first, 8, 16, QLatin1Char('0'))
        .arg(first + sector_size - 1, 8, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QLatin1String("0X"), QLatin1String("0x"));
}

const std::array<ProtectCommand, 5> &protect_commands()
{
    static const std::array<ProtectCommand, 5> commands = {{
        {"写保护0", 0x22, 0x00},
        {"写保护1", 0x22, 0x01},
        {"读保护0", 0x11, 0x00},
        {"读保护1", 0x11, 0x01},
        {"读保护2", 0x11, 0x03},
    }};
    return commands;
}

void append_crc(QByteArray &bytes)
{
    const uint16_t crc = crc16_modbus(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()));
    bytes.append(char(crc >> 8));
    bytes.append(char(crc & 0xFF));
}

bool crc_matches(const unsigned char *bytes, int n)
{
    // Fewer than two bytes cannot hold a CRC, so they never match.
    if (n < 2)
        return false;
    const uint16_t crc = crc16_modbus(bytes, size_t(n - 2));
    return bytes[n - 2] == (crc >> 8) && bytes[n - 1] == (crc & 0xFF);
}

QByteArray frame(uint8_t fc, const QByteArray &fields)
{
    QByteArray out;
    out.append(char(device_address));
    out.append(char(fc));
    out.append(fields);
    append_crc(out);
    return out;
}

QByteArray connect_frame()
{
    return frame(0x02);
}

QByteArray protect_frame(const ProtectCommand &command)
{
    QByteArray fields;
    fields.append(char(command.kind));
    fields.append(char(command.level));
    return frame(0x03, fields);
}

QByteArray erase_frame(uint32_t address)
{
    QByteArray fields;
    put32(fields, address);
    return frame(0x04, fields);
}

QByteArray read_frame(uint32_t address, Mode mode)
{
    QByteArray fields;
    put32(fields, address);
    fields.append(char(mode));
    return frame(0x05, fields);
}

QByteArray write_frame(uint32_t address, Mode mode, uint32_t value)
{
    QByteArray fields;
    put32(fields, address);
    fields.append(char(mode));
    // Every write frame carries four value bytes after the mode. A half word fills the last two
    // with 0xFF and a byte fills the last three, so 0x1234 as a half word goes out as 12 34 FF FF.
    switch (mode) {
    case Mode::word:
        put32(fields, value);
        break;
    case Mode::half_word:
        fields.append(char(value >> 8 & 0xFF));
        fields.append(char(value & 0xFF));
        fields.append(QByteArray(2, char(0xFF)));
        break;
    case Mode::byte:
        fields.append(char(value & 0xFF));
        fields.append(QByteArray(3, char(0xFF)));
        break;
    }
    return frame(0x06, fields);
}

QByteArray read_all_frame()
{
    return frame(0x11);
}

QByteArray download_start_frame()
{
    return frame(0x10, QByteArray(4, '\0'));
}

QByteArray download_header(uint32_t byte_count)
{
    QByteArray out;
    out.append(char(device_address));
    out.append(char(0x10));
    put32(out, byte_count);
    return out;
}

QString address_problem(uint32_t address, Mode mode)
{
    if (address >= address_limit)
        return QStringLiteral("地址错误\r\n");
    const uint32_t program_last = program_start + program_size - 1;
    const uint32_t nvr_last = address_limit - 1;
    // A word covers four bytes, so it is refused at the last three addresses of either area: with
    // program_last at 0x0801DFFF, 0x0801DFFC passes and 0x0801DFFD does not. A half word is
    // refused at the last two addresses in the same way.
    if (mode == Mode::word && (within(address, program_last - 2, program_last) || within(address, nvr_last - 2, nvr_last)))
        return QStringLiteral("该地址无法选择字写入方式\r\n");
    if (mode == Mode::half_word &&
        (within(address, program_last - 1, program_last) || within(address, nvr_last - 1, nvr_last)))
        return QStringLiteral("该地址无法选择半字写入方式\r\n");
    if (mode == Mode::byte && within(address, nvr_start, 0x1FFF83FF))
        return QStringLiteral("该地址只能以半字写入\r\n");
    return QString();
}

int value_digits(Mode mode)
{
    return mode == Mode::word ? 8 : mode == Mode::half_word ? 4 : 2;
}

bool parse_hex(const QString &text, int max_digits, uint32_t *value)
{
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    // Digits are counted after the prefix, so a bare 0x is refused, and 0x plus eight digits still
    // fits a uint32_t.
    if (digits.isEmpty() || digits.size() > max_digits)
        return false;
    uint32_t parsed = 0;
    for (const QChar c : digits) {
        // Only ASCII hex digits count; a sign or an inner space makes the text fail, leaving
        // *value untouched.
        const int digit = c.unicode() < 128 && isxdigit(c.unicode()) ? QString(c).toInt(nullptr, 16) : -1;
        if (digit < 0)
            return false;
        parsed = parsed << 4 | uint32_t(digit);
    }
    *value = parsed;
    return true;
}

} // namespace boot
