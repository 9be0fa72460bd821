/*
 * Parses Intel HEX text into two fixed memory images. read_file() limits the file's size and hands
 * its text to read_text(), which runs parse() and empties both areas on any failure. parse() works
 * record by record: it finds the next colon, decodes fields with HexCursor (which also keeps the
 * running byte sum for the checksum test), and applies data, end and upper-address records.
 * check_value() then runs a CRC over the loaded ranges.
 */
#include "brixtool/file_operate.h"

#include <QFile>

#include <algorithm>
#include <cstring>

#include "platform/crc16.h"

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads pairs of hexadecimal digits from a bounded text.
class HexCursor {
public:
    HexCursor(const char *text, std::size_t size, std::size_t at) : m_text(text), m_size(size), m_at(at) {}
    bool byte(uint8_t *out)
    {
        // m_at never passes m_size, so the unsigned difference cannot wrap; with fewer than two
        // characters left the record counts as malformed.
        if (m_size - m_at < 2)
            return false;
        const int high = hex_digit(m_text[m_at]);
        const int low = hex_digit(m_text[m_at + 1]);
        if (high < 0 || low < 0)
            return false;
        m_at += 2;
        *out = uint8_t(high << 4 | low);
        // The sum wraps at 256; over a whole record, checksum byte included, it must come to 0.
        m_sum = uint8_t(m_sum + *out);
        return true;
    }
    uint8_t sum() const { return m_sum; }
    std::size_t at() const { return m_at; }

private:
    const char *m_text;
    std::size_t m_size;
    std::size_t m_at;
    uint8_t m_sum = 0;
};

} // namespace

MemoryArea::MemoryArea(uint32_t base_address, uint32_t size) : base(base_address), capacity(size)
{
    clear();
}

void MemoryArea::clear()
{
    // Bytes never written read as 0xFF, and start == end == 0 marks the area as not loaded.
    bytes = QByteArray(int(capacity), char(0xFF));
    start = end = 0;
}

FileOperate::FileOperate() : program(0x08000000, 0x1E000), nvr(0x1FFF8200, 0x600) {}

int FileOperate::read_file(const QString &path)
{
    program.clear();
    nvr.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return cannot_open;
    // Checked twice: once on the size reported before reading, and once on the bytes read, which
    // are read one past the limit so that a file that grew is still caught.
    if (file.size() > max_file_size)
        return format_error;
    const QByteArray text = file.read(max_file_size + 1);
    if (text.size() > max_file_size)
        return format_error;
    return read_text(text.constData(), std::size_t(text.size()));
}

int FileOperate::read_text(const char *text, std::size_t size)
{
    const int result = parse(text, size);
    if (result != success) {
        program.clear();
        nvr.clear();
    }
    return result;
}

int FileOperate::parse(const char *text, std::size_t size)
{
    program.clear();
    nvr.clear();
    uint32_t upper = 0;
    std::size_t at = 0;
    for (;;) {
        if (at >= size)
            return format_error; // no end record
        // Text between records, such as line ends, is skipped by searching for the next colon.
        const char *colon = static_cast<const char *>(std::memchr(text + at, ':', size - at));
        if (!colon)
            return format_error; // no end record
        HexCursor cursor(text, size, std::size_t(colon - text) + 1);
        uint8_t length = 0, address_high = 0, address_low = 0, type = 0;
        if (!cursor.byte(&length) || !cursor.byte(&address_high) || !cursor.byte(&address_low) ||
            !cursor.byte(&type))
            return format_error;
        // length is a single byte, so 255 entries hold any record.
        uint8_t data[255];
        for (int i = 0; i < length; ++i)
            if (!cursor.byte(&data[i]))
                return format_error;
        uint8_t checksum = 0;
        // The sum now includes the checksum byte, so a valid record sums to 0; for length 02,
        // address 0000, type 04 and data 0800 the checksum is 0xF2.
        if (!cursor.byte(&checksum) || cursor.sum() != 0)
            return format_error;
        at = cursor.at();

        switch (type) {
        case 0: {
            const uint32_t address = upper + uint32_t(address_high << 8 | address_low);
            MemoryArea *area = nullptr;
            // The two areas do not overlap, so at most one matches.
            for (MemoryArea *candidate : {&program, &nvr})
                if (address >= candidate->base && address - candidate->base < candidate->capacity)
                    area = candidate;
            const uint32_t offset = area ? address - area->base : 0;
            // A record must fit entirely inside one area; one that starts inside but runs past the
            // end is an address error.
            if (!area || length > area->capacity - offset)
                return address_error;
            std::copy(data, data + length, area->bytes.begin() + offset);
            if (length < 16) {
                // Writes 0xFF from the record's end up to offset + 17, clipped to the area; a
                // 4-byte record at offset 0x20 fills 0x24 through 0x30.
                const uint32_t fill_end = std::min<uint32_t>(offset + 17, area->capacity);
                std::fill(area->bytes.begin() + offset + length, area->bytes.begin() + fill_end, char(0xFF));
            }
            if (length > 0) {
                // The first data record sets start; later ones can only lower it.
                area->start = area->loaded() ? std::min(area->start, offset) : offset;
                area->end = std::max(area->end, offset + length);
            }
            break;
        }
        case 1:
            // Only an end record gives success; any text after it is not read.
            return success;
        case 2:
        case 4:
            if (length != 2)
                return format_error;
            // Type 2 gives a segment base (value times 16) and type 4 the upper 16 address bits;
            // type 4 with data 0800 gives 0x08000000.
            upper = uint32_t(data[0] << 8 | data[1]) * (type == 2 ? 16u : 65536u);
            break;
        default:
            return format_error;
        }
    }
}

uint16_t FileOperate::check_value() const
{
    const QByteArray both = program.loaded_bytes() + nvr.loaded_bytes();
    // Bytes between start and end that no record wrote enter the CRC as 0xFF.
    return crc16_xmodem(reinterpret_cast<const unsigned char *>(both.constData()), std::size_t(both.size()));
}
