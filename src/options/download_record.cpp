/*
 * Fills the download-time parts of the offline record. complete_record_in_window writes the chip's
 * catalogue flags and the image CRC once the dialog is accepted. The name and length helpers fill
 * fixed fields. put_check_bytes computes CRC-8 checks over the used image area, the voice data and
 * the banks, and add_stored_counters merges the programmer's remaining burn counts. seal_record
 * must run last, because its CRC-16 over bytes 0..509 covers everything written before it.
 */
#include "options/download_record.h"

#include "config/chip_settings.h"
#include "image/image_buffer.h"
#include "image/image_crc.h"
#include "config/chip_family.h"
#include "options/record_bytes.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Every area check byte's CRC-8 starts with this byte, as the programmer's own check does.
constexpr unsigned char CHECK_SEED = 0x12;
// The voice data lies at chip address 0x40000000; its check starts with that top byte.
constexpr unsigned char VOICE_ADDRESS_TOP = 0x40;

void put_utf8_field(unsigned char *field, int size, const QString &text)
{
    // Clearing first gives the zero padding after the text.
    std::memset(field, 0, static_cast<std::size_t>(size));
    const QByteArray utf8 = text.toUtf8();
    // Example: a field of size 11 and a text of 10 ASCII bytes plus one two-byte character give n
    // = 11. utf8[11] is a continuation byte (10xxxxxx), so n backs off to 10 and the character is
    // dropped whole.
    int n = std::min(size, utf8.size());
    // Back off to the start of a character, so that no half sequence is left.
    if (n < utf8.size())
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(field, utf8.constData(), static_cast<std::size_t>(n));
}

// The image's used area, kept inside the image array.
struct Area {
    const unsigned char *data;
    std::uint32_t size;
};

Area used_area(const ImageBuffer &image)
{
    // Without data, or with a start at or past the array end, the area is empty. Otherwise the
    // length is clipped so the area never runs past IMAGE_DATA_SIZE.
    if (!image.data || image.start_address >= IMAGE_DATA_SIZE)
        return {nullptr, 0};
    return {image.data + image.start_address, std::min(image.length, IMAGE_DATA_SIZE - image.start_address)};
}

std::uint8_t area_crc8(std::initializer_list<unsigned char> head, const unsigned char *data, std::uint32_t size)
{
    // The head bytes are folded first and their CRC is the starting value for the pass over the
    // data; a null data pointer yields the head's CRC alone.
    const std::vector<unsigned char> bytes(head);
    const std::uint8_t crc = crc8_maxim(bytes.data(), bytes.size());
    return data ? crc8_maxim(data, size, crc) : crc;
}

} // namespace

void complete_record_in_window(unsigned char *r, const ChipSettings &chip, const ImageBuffer &image,
                               bool handler_mode, bool customer)
{
    const bool otp = chip_family(chip.chip_type, chip.chip_name).otp;
    if (otp) {
        // OTP records carry the memory width in byte 10 bit 5 and the code size in KiB in byte 13,
        // capped at 255; code_size 8192 gives 8.
        put_bit(r[10], 5, chip.memory_width == 8);
        r[13] = static_cast<unsigned char>(std::min<unsigned>(chip.code_size / 1024, 0xFF));
    }
    unsigned char &b22 = r[22];
    // Bit 0 holds FreTrim on OTP chips and Crcsign on flash chips, while bit 7 holds Crcsign on
    // both.
    put_bit(b22, 0, otp ? chip.FreTrim : chip.Crcsign);
    put_bit(b22, 7, chip.Crcsign);
    put_bit(b22, 2, chip.IDEnable);
    put_bit(b22, 3, handler_mode);
    // On OTP chips bit 4 is the VPP calibration the dialog chose; flash chips keep it clear.
    if (!otp)
        put_bit(b22, 4, false);
    // The image CRC-16 is written twice, at bytes 23 and 164.
    put_be16(r + 23, image.crc16);
    put_be16(r + 164, image.crc16);
    put_be16(r + 166, static_cast<std::uint32_t>(chip.IDCode));
    r[168] = static_cast<unsigned char>(chip.FreTrimDif);
    r[169] = static_cast<unsigned char>(chip.FreCommendData);
    // The bit is set when OnOffDelay480 is off.
    put_bit(r[170], 0, !chip.OnOffDelay480);
    if (otp) {
        // Supply code 15: the chip is programmed at 1.5 V.
        put_bit(r[170], 4, chip.vdd_code == 15);
        put_be32(r + 159, 0);
        // Clearing 173..207 also clears the firmware length at 180..181, so
        // put_temp_firmware_length must run after this for its value to stay.
        std::memset(r + 173, 0, 207 - 173 + 1);
        r[279] = 0x0F;
    } else {
        // Flash records instead set bytes 171 and 172 to 0xFF.
        r[171] = 0xFF;
        r[172] = 0xFF;
    }
    r[286] = customer ? 1 : 0;
}

void put_chip_name(unsigned char *record, const QString &chip_name)
{
    put_utf8_field(record + 208, 11, chip_name);
}

void put_text_field(unsigned char *record, const QString &file_name)
{
    put_utf8_field(record + 219, 52, file_name);
}

void put_temp_firmware_length(unsigned char *record, std::uint16_t length)
{
    put_be16(record + 180, length);
}

std::array<ProgramBank, BANK_COUNT> program_banks(std::uint32_t start, std::uint32_t length)
{
    // Bank i covers [i*0x8000, (i+1)*0x8000), and the program's part is the intersection. Example:
    // start 0x7F00 and length 0x200 give bank 0 {0x7F00, 0x100}, bank 1 {0x8000, 0x100}, and banks
    // 2 and 3 {bank start, 0}. 64-bit arithmetic keeps start + length from wrapping.
    std::array<ProgramBank, BANK_COUNT> banks{};
    const std::uint64_t end = static_cast<std::uint64_t>(start) + length;
    for (int i = 0; i < BANK_COUNT; ++i) {
        const std::uint64_t bank_first = static_cast<std::uint64_t>(i) * BANK_SIZE;
        const std::uint64_t first = std::max<std::uint64_t>(start, bank_first);
        const std::uint64_t last = std::min<std::uint64_t>(end, bank_first + BANK_SIZE);
        banks[static_cast<std::size_t>(i)] = first < last ? ProgramBank{static_cast<std::uint32_t>(first),
                                                                        static_cast<std::uint32_t>(last - first)}
                                                          : ProgramBank{static_cast<std::uint32_t>(bank_first), 0};
    }
    return banks;
}

void put_check_bytes(unsigned char *r, int chip_type, const ImageBuffer &image, const unsigned char *voice,
                     std::uint32_t voice_length)
{
    const ChipFamily family = chip_family(chip_type);
    // Both check bytes default to 0, so families without CRC-8 checks send zeros.
    r[292] = 0;
    r[293] = 0;
    if (family.crc8_check_bytes) {
        const Area program = used_area(image);
        // The program check folds the seed and record bytes 1..4 and 6..8 before the used area;
        // with no image it covers only those.
        r[292] = area_crc8({CHECK_SEED, r[1], r[2], r[3], r[4], r[6], r[7], r[8]}, program.data, program.size);
        if (family.voice) {
            // Without voice data the length is taken as 0, so the check covers only the seed, the
            // address top byte and a zero length.
            const std::uint32_t n = voice ? voice_length : 0;
            r[293] = area_crc8({CHECK_SEED, VOICE_ADDRESS_TOP, static_cast<unsigned char>(n >> 16),
                                static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)},
                               voice, n);
        }
    }
    // Bytes 294..297 are 0xFF and bytes 298..299 are zero for every family.
    std::memset(r + 294, 0xFF, 4);
    put_be16(r + 298, 0);
    if (!family.banked_crc)
        return;
    const auto banks = program_banks(image.start_address, image.length);
    for (int i = 0; i < BANK_COUNT; ++i) {
        const ProgramBank &bank = banks[static_cast<std::size_t>(i)];
        unsigned char &check = r[300 + i];
        // A bank that is empty, has no image data, or reaches past the image array gets check 0.
        if (bank.length == 0 || !image.data || bank.start + bank.length > IMAGE_DATA_SIZE) {
            check = 0;
            continue;
        }
        // The head carries the bank's 32-bit start and the low 16 bits of its length; a bank holds
        // at most 0x8000 bytes, which fits.
        check = area_crc8({CHECK_SEED, static_cast<unsigned char>(bank.start >> 24),
                           static_cast<unsigned char>(bank.start >> 16), static_cast<unsigned char>(bank.start >> 8),
                           static_cast<unsigned char>(bank.start), static_cast<unsigned char>(bank.length >> 8),
                           static_cast<unsigned char>(bank.length)},
                          image.data + bank.start, bank.length);
    }
}

StoredCounters parse_stored_counters(const unsigned char *reply)
{
    StoredCounters stored;
    // The reply holds four big-endian counters at bytes 0..7, then the program CRC at bytes 8..9.
    for (std::size_t i = 0; i < stored.counts.size(); ++i)
        stored.counts[i] = get_be16(reply + 2 * i);
    stored.program_crc = get_be16(reply + 8);
    return stored;
}

QString add_stored_counters(unsigned char *r, const StoredCounters &stored, bool burn_times_add,
                            const ImageBuffer &image, bool modbus_computed)
{
    // Nothing changes unless the burn limit is on and "add" was chosen, nor when the programmer
    // holds a different program.
    if (!bit_set(r[10], 7) || !burn_times_add)
        return {};
    const bool same_program =
        stored.program_crc == image.crc16 || (modbus_computed && stored.program_crc == image.crc16_modbus);
    if (!same_program)
        return {};
    std::array<std::uint32_t, 4> sums{};
    for (std::size_t i = 0; i < sums.size(); ++i) {
        // All four sums are checked before any is written, so a failure leaves bytes 271..278
        // untouched. Example: a limit of 50000 plus 12000 left gives 62000 > 60000, which fails.
        sums[i] = std::uint32_t{get_be16(r + 271 + 2 * i)} + stored.counts[i];
        if (sums[i] > BURN_COUNT_LIMIT)
            return QStringLiteral("COMMUNICATION_ERROR/burn_times_dayu_6000");
    }
    for (std::size_t i = 0; i < sums.size(); ++i)
        put_be16(r + 271 + 2 * i, sums[i]);
    return {};
}

void seal_record(unsigned char *record)
{
    // This must be the last write to the record; any later change would no longer match this CRC.
    put_be16(record + 510, crc16_xmodem(record, 510));
}
