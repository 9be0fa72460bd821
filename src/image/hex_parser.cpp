#include "image/hex_parser.h"

#include <array>
#include <cstring>

#include "config/chip_family.h"
#include "image/image_buffer.h"

namespace {

// A data record may not reach past this address, nor store a byte above this index.
constexpr std::uint64_t address_limit = 0x08040000;
constexpr std::uint32_t index_limit = 0x20000;

constexpr std::array<signed char, 256> digit_table()
{
    std::array<signed char, 256> table{};
    for (auto &v : table)
        v = -1;
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<signed char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) {
        table[static_cast<std::size_t>(c)] = static_cast<signed char>(c - 'A' + 10);
        table[static_cast<std::size_t>(c - 'A' + 'a')] = static_cast<signed char>(c - 'A' + 10);
    }
    return table;
}

constexpr auto digits = digit_table();

// Two hex digits at s; -1 when either is not a hex digit.
int read_byte(const unsigned char *s)
{
    const int high = digits[s[0]];
    const int low = digits[s[1]];
    return (high | low) < 0 ? -1 : high << 4 | low;
}

bool line_space(unsigned char c)
{
    return c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

struct Record {
    unsigned count = 0;
    unsigned address = 0;
    unsigned type = 0;
    unsigned char bytes[255] = {};
};

// Decodes the record whose colon is at s[0], of at most available characters, and checks
// its checksum. Returns the characters it takes, 0 when it is malformed or cut off.
std::size_t decode_record(const unsigned char *s, std::size_t available, Record &record)
{
    constexpr std::size_t frame = 11; // colon, count, address, type, checksum
    if (available < frame)
        return 0;
    const int count = read_byte(s + 1);
    const int address_high = read_byte(s + 3);
    const int address_low = read_byte(s + 5);
    const int type = read_byte(s + 7);
    if ((count | address_high | address_low | type) < 0)
        return 0;
    const std::size_t size = frame + 2 * static_cast<std::size_t>(count);
    if (available < size)
        return 0;
    unsigned sum = static_cast<unsigned>(count + address_high + address_low + type);
    for (int i = 0; i < count; ++i) {
        const int value = read_byte(s + 9 + 2 * i);
        if (value < 0)
            return 0;
        record.bytes[i] = static_cast<unsigned char>(value);
        sum += static_cast<unsigned>(value);
    }
    const int checksum = read_byte(s + 9 + 2 * count);
    if (checksum < 0 || ((0x100 - (sum & 0xFF)) & 0xFF) != static_cast<unsigned>(checksum))
        return 0;
    record.count = static_cast<unsigned>(count);
    record.address = static_cast<unsigned>(address_high << 8 | address_low);
    record.type = static_cast<unsigned>(type);
    return size;
}

void blank_for_load(ImageBuffer &record)
{
    std::memset(record.data, 0xFF, IMAGE_BLANK_SIZE);
    record.state = IMAGE_USABLE;
    // word_count goes with length, so nothing of the image before counts as loaded.
    record.length = 0;
    record.word_count = 0;
}

// Stores a data record under base; false (state set) when it lies outside the limits.
bool store_data(const Record &r, std::uint64_t base, std::uint64_t &end, ImageBuffer &record)
{
    // Images linked for the flash window at 0x08000000 load from offset 0; data under
    // 0x20000000 (RAM) is not part of the program.
    if (base == 0x20000000)
        return true;
    if (base == 0x08000000)
        base = 0;
    else if (base == 0x08010000)
        base = 0x10000;
    const std::uint64_t a = base + r.address;
    if (a + r.count > address_limit) {
        record.state = IMAGE_ADDRESS_ERROR;
        return false;
    }
    for (unsigned i = 0; i < r.count; ++i) {
        if (a + i > index_limit) {
            record.state = IMAGE_ADDRESS_ERROR;
            return false;
        }
        record.data[a + i] = r.bytes[i];
    }
    // An empty record stores nothing and must not move the end; a record overlapping the
    // end moves it as far as its last byte.
    if (r.count > 0 && a + r.count > end) {
        end = a + r.count;
        record.length = static_cast<std::uint32_t>(end);
    }
    return true;
}

// The reserved word of an OTP image: when it is not blank the image is marked for it.
void check_reserved_word(ImageBuffer &record, std::uint32_t code_size)
{
    const unsigned char *d = record.data;
    const bool blank = code_size <= 0x7FFF ? d[0] == 0xFF && d[1] == 0x00
                                           : d[record.length - 1] == 0xFF && d[record.length] == 0xFF;
    if (!blank)
        record.state = IMAGE_USABLE_RESERVED;
}

} // namespace

bool parse_hex_text(const char *text, std::size_t size, ImageBuffer &record, int chip_type,
                    std::uint32_t code_size)
{
    if (!record.data) {
        record.state = IMAGE_NOT_LOADED;
        return false;
    }
    blank_for_load(record);
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    std::size_t p = 0;
    // A byte-order mark, as some editors write, is not part of the first record.
    if (size >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF)
        p = 3;
    std::uint64_t base = 0;
    std::uint64_t end = 0;
    Record r;
    while (p < size) {
        if (line_space(s[p])) {
            ++p;
            continue;
        }
        const std::size_t taken = s[p] == ':' ? decode_record(s + p, size - p, r) : 0;
        if (taken == 0) {
            record.state = IMAGE_FORMAT_ERROR;
            return false;
        }
        p += taken;
        switch (r.type) {
        case 0x00:
            if (!store_data(r, base, end, record))
                return false;
            break;
        case 0x01:
            record.state = IMAGE_USABLE;
            break;
        case 0x02:
        case 0x04:
            if (r.count != 2) {
                record.state = IMAGE_FORMAT_ERROR;
                return false;
            }
            base = static_cast<std::uint64_t>(r.bytes[0] << 8 | r.bytes[1]) * (r.type == 0x02 ? 16 : 65536);
            break;
        case 0x05:
            break;
        default:
            record.state = IMAGE_FORMAT_ERROR;
            return false;
        }
    }
    if (record.length == 0)
        record.state = IMAGE_EMPTY;
    else if (chip_family(chip_type).otp)
        check_reserved_word(record, code_size);
    return true;
}

FileRead parse_hex_file(const QString &path, ImageBuffer &record, int chip_type, std::uint32_t code_size)
{
    if (!record.data) {
        record.state = IMAGE_NOT_LOADED;
        return FileRead{};
    }
    FileRead read = read_regular_file(path, HEX_FILE_LIMIT);
    if (read.problem != FileProblem::none) {
        blank_for_load(record);
        record.state = read.problem == FileProblem::too_large ? IMAGE_FORMAT_ERROR : IMAGE_NOT_LOADED;
        return read;
    }
    const QByteArray text = read.bytes;
    read.bytes.clear();
    if (parse_hex_text(text.constData(), static_cast<std::size_t>(text.size()), record, chip_type, code_size))
        record.file_name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return read;
}
