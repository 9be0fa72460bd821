#pragma once

#include <QString>

#include <array>
#include <cstdint>

#include "config/chip_family.h"
#include "options/file_source.h"
#include "options/flash_options.h"
#include "options/record_bytes.h"

// What the flash options dialog holds when OK is pressed: the choices as its widgets show
// them and the texts as typed, without a widget.
struct FlashForm {
    FileSource source = FileSource::local;
    int erase_mode = ERASE_FULL;
    bool burn = false;
    bool verify = false;
    bool blank_check = false;
    bool auto_burn = false;
    bool lower_rank = false;
    bool encrypt_burn = false;
    bool chip_encrypt = false;
    bool temp_calibration = false;
    QString temp_address;
    bool erase_error = false;
    int debug_port = 0;
    int bor = 0;
    int hardware_reset = 0;
    int sram = 0;
    int chip_encrypt_mode = 0;
    QString password;

    bool user_data_erase = false;
    bool user_data_burn = false;
    QString user_data_file;

    bool burn_limit = false;
    QString burn_count;
    bool burn_add = false;

    bool protect = false;
    int read_level = 0;
    int write_level = 0;
    QString user_bytes;

    QString key;

    bool custom_data = false;
    int custom_length_index = 0;
    bool custom_data_area = false;
    QString custom_address;
    std::array<QString, CUSTOM_WORDS> words; // word n (1..32) at n - 1
    QString step;

    bool voice = false;
    int voice_erase_type = 0;
    bool voice_blank_check = false;
    bool voice_burn = false;
    bool voice_verify = false;
    QString voice_file;             // the path shown
    std::uint32_t voice_length = 0; // bytes of the voice file loaded
};

// Reads the form into o, which starts as the options remembered so far. The checks run in
// the order of the OK button's rules; the first that fails gives its message key and the
// rest are not run (o then holds part of the form and is to be dropped). nullptr: every
// check passed and o holds the form's options.
const char *check_flash_form(const FlashForm &form, const ChipFamily &family, FlashOptions &o);

// Whether custom-data word n (1..32) is typed for a length index: the words of the first
// length_index rows, row r holding the words r, r + 8, r + 16 and r + 24 of the channels.
bool custom_word_in_use(int word, int length_index);

// The texts of the 32 custom-data word fields for a length index: each word as eight
// hexadecimal digits, except that with the six-byte entry a channel's first field shows the
// whole entry, the high half (kept in the channel's next word) before the first word.
std::array<QString, CUSTOM_WORDS> custom_word_texts(const ChipFamily &family, int length_index,
                                                   const std::array<std::uint32_t, CUSTOM_WORDS> &words);

// Reads word fields typed in the format of a length index back into words; a field that
// does not parse leaves its words as they were.
void read_custom_word_texts(const ChipFamily &family, int length_index,
                            const std::array<QString, CUSTOM_WORDS> &texts,
                            std::array<std::uint32_t, CUSTOM_WORDS> &words);

// Temperature-calibration address: 1..8 hexadecimal digits, a multiple of 4, not beyond
// the family's limit.
bool valid_flash_temp_address(const ChipFamily &family, const QString &text, std::uint32_t &address);

// Whether length bytes of custom data from address lie in the chip's program area
// (data_area false) or data area; a chip without a data area accepts none there.
bool custom_address_in_area(const ChipFamily &family, bool data_area, std::uint32_t address, int length);
