/*
 * Writes and reads configuration packages. A package holds the download record with the burn-count
 * add byte and channel mode, then the user-data area when the record's flag is set, then the
 * program bytes, and for voice families with a channel mode set, the voice data. build_package
 * lays these parts out. read_package checks size, chip, range and program CRC and fills a Package,
 * which install_package_program, put_package_options and install_package_voice then copy into the
 * image, the option buffers and the voice store.
 */
#include "packages/package_file.h"

#include <QFile>

#include "config/chip_family.h"
#include "image/image_buffer.h"
#include "image/image_crc.h"
#include "options/flash_record.h"
#include "options/offline_buffers.h"
#include "options/package_summary.h"
#include "options/record_bytes.h"
#include "options/voice_store.h"

#include <algorithm>
#include <cstring>

namespace {

// Bit 4 of record byte 0xAD marks a user-data area after the head.
constexpr std::size_t USER_DATA_BIT_BYTE = 0xAD;
constexpr int USER_DATA_BIT = 4;
// Byte 0x0D holds the memory size in KiB, 0x17 the program CRC, and 0x11F (287) the voice length,
// where overlay_voice_block also puts it.
constexpr std::size_t MEMORY_KIB_BYTE = 0x0D;
constexpr std::size_t CRC_FIELD = 0x17;
constexpr std::size_t VOICE_LENGTH_FIELD = 0x11F;
constexpr std::size_t CHIP_NAME_FIELD = 208;
constexpr int CHIP_NAME_SIZE = 11;
constexpr std::size_t TEXT_FIELD = 219;
constexpr int TEXT_FIELD_SIZE = 52;

bool has_user_data(const unsigned char *record)
{
    return bit_set(record[USER_DATA_BIT_BYTE], USER_DATA_BIT);
}

QString utf8_field(const unsigned char *field, int size)
{
    const auto *text = reinterpret_cast<const char *>(field);
    // The text ends at the first NUL, or after size bytes when there is none.
    return QString::fromUtf8(text, int(std::find(text, text + size, '\0') - text));
}

// The program's range as the record gives it for the chip: start and length in the form
// the download's record head uses (pages and words for some families, 16-bit words for
// word-wide memories). False when the head is not one that range would produce.
bool decode_program_range(const unsigned char *record, const ChipSettings &chip, std::uint32_t &start,
                          std::uint32_t &length)
{
    // Paged families take bytes 3 and 4: 0x01 and 0x02 give 0x400 | 0x8 = 0x408. Other families
    // take a big-endian address at byte 1.
    start = chip.family().start_in_pages ? std::uint32_t{record[3]} << 10 | std::uint32_t{record[4]} << 2
                                         : get_be32(record + 1);
    const std::uint32_t counted = get_be32(record + 5);
    // Above 0x7FFFFFFF words, doubling the count to bytes would overflow 32 bits.
    if (chip.memory_width == 16 && counted > 0x7FFFFFFF)
        return false;
    length = chip.memory_width == 16 ? counted * 2 : counted;

    // The head is rebuilt from the decoded range and must match bytes 1..8, so a record whose
    // fields disagree is refused.
    ImageBuffer range;
    range.start_address = start;
    range.length = length;
    range.word_count = length / 2;
    unsigned char head[10] = {};
    fill_record_head(head, chip, range);
    return std::equal(head + 1, head + 9, record + 1);
}

} // namespace

int package_channel_mode(const unsigned char *record, int channel_mode)
{
    // Voice families whose voice length is not 0xFFFFFFFF always use mode 2.
    const bool voice = chip_family(record[9]).voice && get_be32(record + VOICE_LENGTH_FIELD) != 0xFFFFFFFF;
    return voice ? 2 : channel_mode;
}

bool package_has_voice(const unsigned char *record, int channel_mode)
{
    return chip_family(record[9]).voice && channel_mode != 0;
}

std::size_t package_size_limit()
{
    return PACKAGE_HEAD_SIZE + USER_DATA_SIZE + IMAGE_BLANK_SIZE + VOICE_DATA_SIZE;
}

QByteArray build_package(const PackageSource &s)
{
    const ImageBuffer &image = *s.image;
    // The bound is summed in 64 bits, so a huge start cannot wrap past the check.
    if (!image.data || std::uint64_t{image.start_address} + image.length > IMAGE_DATA_SIZE)
        return {};
    const bool user_data = has_user_data(s.record);
    if (user_data && !s.user_data)
        return {};
    const bool voice = package_has_voice(s.record, s.channel_mode);
    const std::uint32_t voice_length = voice ? get_be32(s.record + VOICE_LENGTH_FIELD) : 0;
    // The record's voice length must fit both the caller's voice data and VOICE_DATA_SIZE.
    if (voice && (!s.voice || voice_length > s.voice_length || voice_length > VOICE_DATA_SIZE))
        return {};

    QByteArray file;
    file.reserve(int(PACKAGE_HEAD_SIZE + USER_DATA_SIZE + image.length + voice_length));
    // read_package reads these two bytes back from offsets 300 and 301.
    file.append(reinterpret_cast<const char *>(s.record), int(PACKAGE_RECORD_SIZE));
    file.append(char(s.burn_times_add));
    file.append(char(s.channel_mode));
    if (user_data)
        file.append(reinterpret_cast<const char *>(s.user_data), int(USER_DATA_SIZE));
    // Only the program's range is written, not the whole image.
    file.append(reinterpret_cast<const char *>(image.data + image.start_address), int(image.length));
    if (voice)
        file.append(reinterpret_cast<const char *>(s.voice), int(voice_length));
    return file;
}

bool load_package_file(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte over the limit is read so that read_package can refuse a file that is too large; an
    // empty file still returns true.
    bytes = file.read(qint64(package_size_limit()) + 1);
    return true;
}

QStringList imported_package_summary(const Package &package, const QString &file_name)
{
    PackageSummaryInput summary;
    summary.record = package.record.data();
    summary.burn_times_add = package.burn_times_add != 0;
    summary.file_name = file_name;
    summary.start_address = package.start_address;
    summary.end_address = package.start_address + package.length - 1;
    summary.crc16 = get_be16(package.record.data() + CRC_FIELD);
    return package_summary(summary, package.chip.family());
}

QString read_package(const QByteArray &file, const ChipLookup &lookup, Package &out)
{
    const auto size = std::size_t(file.size());
    if (size > package_size_limit())
        return QStringLiteral("OPERATION_TIPS/package_too_large");
    if (size < PACKAGE_HEAD_SIZE)
        return QStringLiteral("OPERATION_TIPS/package_short");
    const auto *bytes = reinterpret_cast<const unsigned char *>(file.constData());
    std::copy(bytes, bytes + PACKAGE_RECORD_SIZE, out.record.begin());
    const unsigned char *r = out.record.data();
    out.burn_times_add = bytes[300];
    // Read as signed, so a byte above 127 becomes a negative mode.
    out.channel_mode = static_cast<signed char>(bytes[301]);

    // The chip is found by the record's name and must have the record's chip type at byte 9.
    if (!lookup(record_chip_name(r), out.chip) || out.chip.chip_type != r[9])
        return QStringLiteral("OPERATION_TIPS/package_chip");
    // Only the OTP family's record names its memory size; zero names none.
    const unsigned memory_kib = std::min(out.chip.code_size / 1024, 0xFFu);
    if (r[MEMORY_KIB_BYTE] != 0 && r[MEMORY_KIB_BYTE] != memory_kib)
        return QStringLiteral("OPERATION_TIPS/package_code_size");
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    const std::uint32_t memory = std::min<std::uint32_t>(out.chip.code_size, IMAGE_BLANK_SIZE);
    // Comparing length with memory - start, rather than summing start + length, cannot overflow.
    // memory is at most IMAGE_BLANK_SIZE, which install_package_program relies on.
    if (!decode_program_range(r, out.chip, start, length) || length == 0 || start >= memory ||
        length > memory - start)
        return QStringLiteral("OPERATION_TIPS/package_range");

    std::size_t at = PACKAGE_HEAD_SIZE;
    out.user_data.clear();
    if (has_user_data(r)) {
        // A user-data area cut short keeps zeros where its bytes are missing.
        out.user_data.assign(USER_DATA_SIZE, 0);
        const std::size_t present = std::min(USER_DATA_SIZE, size - at);
        std::copy(bytes + at, bytes + at + present, out.user_data.begin());
        // at skips the full area, so a file that ends inside it fails the check below.
        at += USER_DATA_SIZE;
    }
    if (at > size || length > size - at)
        return QStringLiteral("OPERATION_TIPS/package_short");
    out.start_address = start;
    out.length = length;
    out.program = file.mid(int(at), int(length));
    at += length;

    out.voice.clear();
    if (package_has_voice(r, out.channel_mode)) {
        // The voice length comes from the record, not from the bytes left.
        const std::uint32_t voice_length = get_be32(r + VOICE_LENGTH_FIELD);
        if (voice_length > VOICE_DATA_SIZE)
            return QStringLiteral("OPERATION_TIPS/package_voice");
        if (voice_length > size - at)
            return QStringLiteral("OPERATION_TIPS/package_short");
        out.voice = file.mid(int(at), int(voice_length));
    }
    const auto *program = reinterpret_cast<const unsigned char *>(out.program.constData());
    // The CRC covers the program bytes only.
    if (crc16_xmodem(program, length) != get_be16(r + CRC_FIELD))
        return QStringLiteral("OPERATION_TIPS/package_damaged");
    out.program_name = record_text_field(r);
    return {};
}

void install_package_program(const Package &package, ImageBuffer &image)
{
    // The whole blank area is reset, so bytes outside the package's range are 0xFF.
    std::memset(image.data, 0xFF, IMAGE_BLANK_SIZE);
    std::memcpy(image.data + package.start_address, package.program.constData(), package.length);
    image.start_address = package.start_address;
    image.length = package.length;
    image.end_address = package.start_address + package.length - 1;
    image.word_count = package.length / 2;
    // The name the record carries, so that a download sends the record as it came.
    image.file_name = package.program_name;
    // CRCs come after every field is set, and the state is marked usable last.
    compute_image_crcs(image, package.chip.Crcsign);
    image.state = IMAGE_USABLE;
}

void put_package_options(const Package &package, unsigned char *flash_array, unsigned char *user_data,
                         unsigned char *burn_times_add)
{
    std::copy(package.record.begin(), package.record.end(), flash_array);
    // Bytes past the record are zeroed so that no earlier options remain.
    std::fill(flash_array + PACKAGE_RECORD_SIZE, flash_array + FLASH_ARRAY_SIZE, 0);
    // When the package has no user-data area, the caller's user data is left as it was.
    if (package.user_data.size() == USER_DATA_SIZE)
        std::copy(package.user_data.begin(), package.user_data.end(), user_data);
    *burn_times_add = package.burn_times_add;
}

bool package_custom_data_area(const Package &package)
{
    const ChipFamily family = package.chip.family();
    const std::uint32_t address = get_be32(package.record.data() + 25);
    // True only for a non-OTP family whose record address at byte 25 lies inside its data area.
    return !family.otp && !family.data_area.empty() && address >= family.data_area.first &&
           address <= family.data_area.last;
}

void install_package_voice(const Package &package, const QString &file_name, VoiceStore &store)
{
    const auto length = std::uint32_t(package.voice.size());
    // Empty voice data, or a store too small for it, leaves the store with length 0 and its data
    // and name unchanged.
    if (length == 0 || store.data.size() < length || store.record_block.size() < RECORD_SIZE) {
        store.length = 0;
        return;
    }
    std::copy(package.voice.begin(), package.voice.end(), store.data.begin());
    store.length = length;
    store.file_name = file_name;
    // The voice block is rebuilt from the length and the given name.
    encode_voice_block(length, file_name, store.record_block.data());
}

QString record_chip_name(const unsigned char *record)
{
    return utf8_field(record + CHIP_NAME_FIELD, CHIP_NAME_SIZE);
}

QString record_text_field(const unsigned char *record)
{
    return utf8_field(record + TEXT_FIELD, TEXT_FIELD_SIZE);
}
