/*
 * Writes FlashOptions into the byte records the programmer receives: a standard record, a keyed
 * record and a separate voice block. Every encoder writes into a caller-owned buffer at fixed
 * offsets, so the buffer must reach the highest offset used (byte 291 for the standard record),
 * and bytes not named are not written. The family looked up from the chip's type and name decides
 * the length code, the model mark, the custom-erase flags, voice and the brown-out request. The
 * standard record and the voice block claim complementary channel bits of byte 279.
 */
#include "options/flash_record.h"

#include "options/record_bytes.h"

#include <QByteArray>

#include <cstring>

bool six_byte_entry(const ChipFamily &family, int length_index)
{
    // The six-byte entry exists only at length index 1 and only for families with six_byte_words.
    return family.six_byte_words && length_index == 1;
}

int custom_length_code(const ChipFamily &family, int length_index)
{
    // Example: length index 3 gives 12 bytes, index 1 on a six-byte family gives 6, and index 0
    // gives 0.
    return six_byte_entry(family, length_index) ? 6 : length_index * 4;
}

namespace {

// Either encrypted burning or chip encryption sets the single encryption bit of both records.
bool encrypting(const FlashOptions &o)
{
    return o.encrypt_burn || o.chip_encrypt;
}

// Combo index 0 = no operation, 1 = close, 2 = open, as two bits of a byte.
void put_close_open(unsigned char &byte, int index, int close_bit, int open_bit)
{
    // Index 0 clears both bits, 1 sets only the close bit, 2 only the open bit; callers pass the
    // bit numbers, which differ per option.
    put_bit(byte, close_bit, index == 1);
    put_bit(byte, open_bit, index == 2);
}

// A custom erase with a Flash sector list is always marked; without one (the erase-all
// box stands in) only when Nvr sectors were chosen.
bool custom_erase_marker(const FlashOptions &o, const CustomErase &erase)
{
    if (o.erase_mode != ERASE_CUSTOM || !erase.offered)
        return false;
    return erase.flash.offered() || o.nvr_count > 0;
}

bool erase_all_flag(const FlashOptions &o, const CustomErase &erase)
{
    // Only meaningful where the chip has no Flash sector list, the case in which the erase-all box
    // is offered.
    return o.erase_mode == ERASE_CUSTOM && erase.offered && !erase.flash.offered() && o.flash_erase_all;
}

} // namespace

void encode_flash_standard(const FlashOptions &o, const FlashChip &chip, unsigned char *r)
{
    // The protection bit of series 3 and bit 0 of byte 198 on series 4 are rules of the
    // record alone; every other family rule comes from the family table.
    const int type = chip.chip_type;
    const ChipFamily family = chip_family(chip.chip_type, chip.chip_name);
    unsigned char &b10 = r[10];
    put_bit(b10, 0, o.burn);
    put_bit(b10, 1, false);
    put_bit(b10, 2, o.temp_calibration);
    put_bit(b10, 3, encrypting(o));
    put_bit(b10, 4, o.auto_burn);
    put_bit(b10, 5, true);
    put_bit(b10, 6, o.verify);
    put_bit(b10, 7, o.burn_limit);
    r[13] = 0;
    put_be32(r + 14, o.temp_address);
    put_be32(r + 18, 0);
    put_bit(r[22], 1, o.blank_check);
    // Custom data sets both bits 5 and 6 of byte 22.
    put_bit(r[22], 5, o.custom_data);
    put_bit(r[22], 6, o.custom_data);
    put_be32(r + 25, o.custom_address);
    r[29] = static_cast<unsigned char>(custom_length_code(family, o.custom_length_index));
    r[30] = 0x0F;
    // The 32 words fill bytes 31 to 158 big-endian, word n at 31 + 4n, leaving the step to start
    // at 159.
    for (int n = 0; n < CUSTOM_WORDS; ++n)
        put_be32(r + 31 + 4 * n, o.words[static_cast<std::size_t>(n)]);
    put_be32(r + 159, o.step);
    r[163] = 0;

    unsigned char &b170 = r[170];
    put_bit(b170, 3, false);
    put_bit(b170, 4, false);
    put_bit(b170, 5, o.erase_error);
    put_bit(b170, 6, o.chip_encrypt_mode == 1 || o.chip_encrypt_mode == 3);
    put_bit(b170, 7, o.chip_encrypt_mode == 2 || o.chip_encrypt_mode == 3);

    unsigned char &b173 = r[173];
    put_bit(b173, 0, o.lower_rank);
    put_bit(b173, 1, o.erase_mode == ERASE_FULL);
    // Protection sets bit 2 on every chip type except 3.
    put_bit(b173, 2, o.protect && type != 3);
    put_bit(b173, 3, o.user_data_erase);
    put_bit(b173, 4, o.user_data_burn);
    put_bit(b173, 5, false);
    put_bit(b173, 6, family.record_model_mark);
    put_bit(b173, 7, custom_erase_marker(o, family.custom_erase));
    r[174] = static_cast<unsigned char>(o.read_level);
    put_be32(r + 175, o.write_mask);
    r[179] = static_cast<unsigned char>(o.user_bytes);
    std::memcpy(r + 182, o.flash_bitmap.data(), o.flash_bitmap.size());

    unsigned char &b198 = r[198];
    if (type == 4)
        put_bit(b198, 0, false);
    put_bit(b198, 1, erase_all_flag(o, family.custom_erase));
    put_close_open(b198, o.debug_port, 2, 3);
    put_close_open(b198, o.hardware_reset, 5, 4);
    put_bit(b198, 6, o.sram == 1 || o.sram == 3);
    put_bit(b198, 7, o.sram == 2 || o.sram == 3);
    put_be32(r + 199, 0);
    put_be32(r + 203, 0);
    r[207] = static_cast<unsigned char>(o.nvr_word & 0xFF);

    // Each of the four channel slots gets the low 16 bits of the count. Example: 70000 (0x11170)
    // is written as 0x1170, that is 4464.
    for (int channel = 0; channel < 4; ++channel)
        put_be16(r + 271 + 2 * channel, o.burn_count & 0xFFFF);

    unsigned char &b279 = r[279];
    const bool voice_on = family.voice && o.voice;
    // Channel bits: voice on sets 0, 2 and 4; channel mode 2 sets 0 and 2; otherwise bits 0 to 4
    // are all set.
    if (voice_on) {
        // The voice file travels in its own block, which takes channels 2 and 4.
        for (int bit : {0, 2, 4})
            put_bit(b279, bit, true);
        for (int bit : {1, 3})
            put_bit(b279, bit, false);
    } else if (chip.channel_mode == 2) {
        for (int bit : {0, 2})
            put_bit(b279, bit, true);
        for (int bit : {1, 3, 4})
            put_bit(b279, bit, false);
    } else {
        for (int bit = 0; bit <= 4; ++bit)
            put_bit(b279, bit, true);
    }
    // Only the family with a brown-out reset option gets its request; a value that came
    // from elsewhere (a package, the command line) must not reach another family.
    put_close_open(b279, family.port_and_reset_options ? o.bor : 0, 6, 5);

    // Modes 0 and above 3 leave bytes 280 to 283 untouched.
    if (o.chip_encrypt_mode >= 1 && o.chip_encrypt_mode <= 3)
        put_be32(r + 280, o.chip_password);
    // Without voice the length field is 0xFFFFFFFF, and every voice bit of byte 291 is cleared.
    put_be32(r + 287, voice_on ? o.voice_length : 0xFFFFFFFF);
    unsigned char &b291 = r[291];
    put_bit(b291, 0, voice_on && o.voice_erase_type == 0);
    put_bit(b291, 1, voice_on && o.voice_blank_check);
    put_bit(b291, 2, voice_on && o.voice_burn);
    put_bit(b291, 3, voice_on && o.voice_verify);
}

// Shares the option meanings with the standard record but lays them out differently: words and
// step are little-endian here, the read level appears twice, and the family is looked up only for
// the length code.
void encode_flash_keyed(const FlashOptions &o, const FlashChip &chip, unsigned char *r)
{
    unsigned char &b4 = r[4];
    put_bit(b4, 7, o.burn);
    put_bit(b4, 6, o.verify);
    put_bit(b4, 5, o.auto_burn);
    put_bit(b4, 4, encrypting(o));
    put_bit(b4, 2, o.temp_calibration);
    put_be32(r + 5, o.temp_address);
    unsigned char &b14 = r[14];
    put_bit(b14, 7, o.burn_limit);
    put_bit(b14, 6, o.burn_add);
    put_bit(b14, 5, o.custom_data);
    // Bit 4 tells whether a step is given, derived from a non-zero step rather than stored.
    put_bit(b14, 4, o.step != 0);
    put_be16(r + 15, o.burn_count & 0xFFFF);
    put_be32(r + 17, o.custom_address);
    r[21] = static_cast<unsigned char>(
        custom_length_code(chip_family(chip.chip_type, chip.chip_name), o.custom_length_index));
    for (int n = 0; n < CUSTOM_WORDS; ++n)
        put_le32(r + 30 + 4 * n, o.words[static_cast<std::size_t>(n)]);
    put_le32(r + 158, o.step);
    r[162] = o.protect ? 1 : 0;
    r[163] = static_cast<unsigned char>(o.write_level);
    put_be32(r + 164, o.write_mask);
    r[168] = static_cast<unsigned char>(o.read_level);
    r[169] = static_cast<unsigned char>(o.read_level);
    put_be16(r + 170, o.user_bytes & 0xFFFF);
    unsigned char &b172 = r[172];
    put_bit(b172, 0, o.lower_rank);
    put_bit(b172, 1, o.erase_mode == ERASE_FULL);
    put_bit(b172, 2, o.protect);
}

// Holds the voice file's length at 287 and its name in bytes 219 to 270; a name of exactly 52
// bytes has no terminating zero.
void encode_voice_block(std::uint32_t length, const QString &file_name, unsigned char *block)
{
    put_be32(block + 287, length);
    std::memset(block + 219, 0, 52);
    // Cut whole characters, so that the programmer never sees half a UTF-8 sequence.
    QString kept = file_name;
    QByteArray name = kept.toUtf8();
    // Characters are dropped from the end until the UTF-8 form fits. Example: 30 two-byte
    // characters make 60 bytes; dropping 4 leaves 26 characters, 52 bytes.
    while (name.size() > 52) {
        kept.chop(1);
        name = kept.toUtf8();
    }
    std::memcpy(block + 219, name.constData(), static_cast<std::size_t>(name.size()));
    unsigned char &b279 = block[279];
    // Sets channel bits 1 and 3 and clears 0, 2 and 4, the opposite of the standard record with
    // voice on.
    for (int bit : {1, 3})
        put_bit(b279, bit, true);
    for (int bit : {0, 2, 4})
        put_bit(b279, bit, false);
}
