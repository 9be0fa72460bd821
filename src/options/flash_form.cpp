/*
 * Converts the flash options dialog's form into FlashOptions, and custom-data words between their
 * stored 32-bit values and the hexadecimal texts of the word fields. check_flash_form first copies
 * every plain choice, then validates the typed texts in a fixed order, storing each parsed value
 * only after it reads and returning the first failing check's message key. The custom-data helpers
 * share one layout: 32 words, eight per channel, where a six-byte entry spreads one field over a
 * channel's first two words.
 */
#include "options/flash_form.h"

#include "options/flash_record.h"
#include "options/option_fields.h"

namespace {

// Runs before any check, so even a rejected form leaves these choices in o; texts and values read
// only under a condition are left to the checks.
void take_choices(const FlashForm &form, FlashOptions &o)
{
    o.erase_mode = form.erase_mode;
    o.burn = form.burn;
    o.verify = form.verify;
    o.blank_check = form.blank_check;
    o.auto_burn = form.auto_burn;
    o.lower_rank = form.lower_rank;
    o.encrypt_burn = form.encrypt_burn;
    o.chip_encrypt = form.chip_encrypt;
    o.temp_calibration = form.temp_calibration;
    o.erase_error = form.erase_error;
    o.debug_port = form.debug_port;
    o.bor = form.bor;
    o.hardware_reset = form.hardware_reset;
    o.sram = form.sram;
    o.chip_encrypt_mode = form.chip_encrypt_mode;
    o.user_data_erase = form.user_data_erase;
    o.user_data_burn = form.user_data_burn;
    o.user_data_file = form.user_data_file;
    o.burn_limit = form.burn_limit;
    o.burn_add = form.burn_add;
    o.protect = form.protect;
    o.custom_data = form.custom_data;
    o.voice = form.voice;
    o.voice_erase_type = form.voice_erase_type;
    o.voice_blank_check = form.voice_blank_check;
    o.voice_burn = form.voice_burn;
    o.voice_verify = form.voice_verify;
}

// Stores the area and length index first, then checks the length, the start address, each word in
// use and the step. Example: length index 2 on a family without the six-byte entry needs room for
// 8 bytes and reads words 1, 2, 9, 10, 17, 18, 25 and 26.
const char *check_custom_data(const FlashForm &form, const ChipFamily &family, FlashOptions &o)
{
    o.custom_data_area = form.custom_data_area;
    o.custom_length_index = form.custom_length_index;
    // Custom data switched on with no bytes would tell the programmer to write nothing.
    if (o.custom_length_index <= 0)
        return "MESSAGEBOX/custom_length";
    // The area test takes the byte count, not the index: index 1 on a six-byte family covers 6
    // bytes, any other index covers index × 4.
    if (!parse_hex32(form.custom_address, o.custom_address) ||
        !custom_address_in_area(family, o.custom_data_area, o.custom_address,
                                custom_length_code(family, o.custom_length_index)))
        return "MESSAGEBOX/custom_start_address";
    const bool six = six_byte_entry(family, o.custom_length_index);
    for (int n = 1; n <= CUSTOM_WORDS; ++n) {
        if (!custom_word_in_use(n, o.custom_length_index))
            continue;
        const std::size_t i = static_cast<std::size_t>(n - 1);
        std::uint64_t v = 0;
        // Only words 1, 9, 17 and 25 are in use with the six-byte entry, so i + 1 stays inside the
        // array; words not in use keep their previous values.
        if (!parse_hex_text(form.words[i], six ? 12 : 8, v))
            return "MESSAGEBOX/custom_data";
        o.words[i] = static_cast<std::uint32_t>(v);
        // The six-byte entry keeps its high half in the channel's next word.
        if (six)
            o.words[i + 1] = static_cast<std::uint32_t>(v >> 32);
    }
    if (!parse_hex32(form.step, o.step))
        return "MESSAGEBOX/custom_data";
    return nullptr;
}

} // namespace

// Most checks read their text only when their option is on: with temperature calibration off, o
// keeps its remembered address, and without protection the user bytes and levels stay as they
// were.
const char *check_flash_form(const FlashForm &form, const ChipFamily &family, FlashOptions &o)
{
    take_choices(form, o);
    if (o.temp_calibration && !valid_flash_temp_address(family, form.temp_address, o.temp_address))
        return "offline_dialog_otp/temp";
    if (o.user_data_burn && o.user_data_file.isEmpty())
        return "offline_dialog_otp/user_data_area";
    if (o.protect) {
        std::uint64_t bytes = 0;
        if (!parse_hex_text(form.user_bytes, 5, bytes))
            return "MESSAGEBOX/user_byte_error";
        o.user_bytes = static_cast<std::uint32_t>(bytes);
        o.read_level = form.read_level;
        o.write_level = form.write_level;
    }
    if (form.source == FileSource::encrypting && !parse_file_key(form.key, o.key))
        return "offline_dialog_otp/hex";
    if (o.custom_data) {
        if (const char *key = check_custom_data(form, family, o))
            return key;
    }
    // Modes 1 to 3 need exactly eight characters that parse as hexadecimal; mode 0 leaves
    // chip_password untouched.
    if (o.chip_encrypt_mode >= 1 && o.chip_encrypt_mode <= 3 &&
        (form.password.size() != 8 || !parse_hex32(form.password, o.chip_password)))
        return "MESSAGEBOX/input_8_pw";
    // Voice counts only on a family that has it; burning or verifying needs a file and a non-zero
    // length, and with voice off the stored length becomes 0.
    const bool voice_on = family.voice && o.voice;
    if (voice_on && (o.voice_burn || o.voice_verify) && (form.voice_length == 0 || form.voice_file.isEmpty()))
        return "MESSAGEBOX/input_bin";
    o.voice_length = voice_on ? form.voice_length : 0;
    // The count's own check runs after the established ones, so that their order is unchanged.
    if (o.burn_limit && !parse_burn_count(form.burn_count, o.burn_count))
        return "offline_dialog_otp/burn_count";
    return nullptr;
}

bool custom_word_in_use(int word, int length_index)
{
    // Example: word 10 is row (9 % 8) + 1 = 2, so it is in use from length index 2; word 9 is row
    // 1, in use from index 1; index 0 uses no word.
    return (word - 1) % 8 + 1 <= length_index;
}

namespace {

QString hex_digits(std::uint64_t v, int width)
{
    return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0'));
}

// The first word of each channel: the field that holds the six-byte entry.
bool channel_first_word(std::size_t i)
{
    return i % 8 == 0;
}

} // namespace

std::array<QString, CUSTOM_WORDS> custom_word_texts(const ChipFamily &family, int length_index,
                                                   const std::array<std::uint32_t, CUSTOM_WORDS> &words)
{
    std::array<QString, CUSTOM_WORDS> texts;
    const bool six = six_byte_entry(family, length_index);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Example: words[0] = 0x12345678 and words[1] = 0x0000ABCD give "abcd12345678"; only the
        // low 16 bits of the second word appear.
        if (six && channel_first_word(i))
            texts[i] = hex_digits(words[i + 1] & 0xFFFF, 4) + hex_digits(words[i], 8);
        else
            texts[i] = hex_digits(words[i], 8);
    }
    return texts;
}

void read_custom_word_texts(const ChipFamily &family, int length_index,
                            const std::array<QString, CUSTOM_WORDS> &texts,
                            std::array<std::uint32_t, CUSTOM_WORDS> &words)
{
    const bool six = six_byte_entry(family, length_index);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The entry owns the channel's second word; its own field is not shown in use.
        if (six && i % 8 == 1)
            continue;
        std::uint64_t v = 0;
        const bool entry = six && channel_first_word(i);
        // A field that does not read is skipped and keeps its words; an entry's bits above 32 go
        // into the channel's second word.
        if (!parse_hex_text(texts[i], entry ? 12 : 8, v))
            continue;
        words[i] = static_cast<std::uint32_t>(v);
        if (entry)
            words[i + 1] = static_cast<std::uint32_t>(v >> 32);
    }
}

bool valid_flash_temp_address(const ChipFamily &family, const QString &text, std::uint32_t &address)
{
    std::uint32_t v = 0;
    // Example: "1FFC" passes if 0x1FFC is within temp_address_limit, while "1FFE" fails the
    // multiple-of-4 test; address is written only on success.
    if (!parse_hex32(text, v) || v % 4 != 0 || v > family.temp_address_limit)
        return false;
    address = v;
    return true;
}

bool custom_address_in_area(const ChipFamily &family, bool data_area, std::uint32_t address, int length)
{
    const AddressRange area = data_area ? family.data_area : family.program_area;
    if (area.empty())
        return false;
    // The end is computed in 64 bits so an address near 0xFFFFFFFF does not wrap; a length of zero
    // or less counts as one byte. Example: address 0x1000 with length 8 ends at 0x1007.
    const std::uint64_t end = static_cast<std::uint64_t>(address) + static_cast<std::uint64_t>(length > 0 ? length : 1) - 1;
    return address >= area.first && end <= area.last;
}
