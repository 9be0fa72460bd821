#pragma once

#include <QString>

#include <array>
#include <cstdint>

// Erase modes, in the order of the erase-mode combo.
enum EraseMode { ERASE_FULL = 0, ERASE_NONE = 1, ERASE_CUSTOM = 2 };

// Everything the flash options dialog remembers between openings, as plain values,
// so that the record layouts can be written and tested without a window.
struct FlashOptions {
    int erase_mode = ERASE_FULL;
    bool burn = true;
    bool verify = true;
    bool blank_check = false;
    bool auto_burn = false;
    bool lower_rank = false;
    bool encrypt_burn = false;
    bool chip_encrypt = false;
    bool temp_calibration = false;
    std::uint32_t temp_address = 0;
    bool erase_error = false;
    int debug_port = 0;     // 0 no operation, 1 close, 2 open
    int bor = 0;            // brown-out reset: 0 no operation, 1 close, 2 open
    int hardware_reset = 0; // 0 no operation, 1 close, 2 open
    int sram = 0;           // 0..3
    int chip_encrypt_mode = 0; // 0 none, 1..3
    std::uint32_t chip_password = 0;

    bool user_data_erase = false;
    bool user_data_burn = false;
    QString user_data_file;

    bool burn_limit = false;
    std::uint32_t burn_count = 1;
    bool burn_add = false;

    bool protect = false;
    int read_level = 0;
    int write_level = 0;
    std::uint32_t write_mask = 0xFFFFFFFF;
    std::uint32_t user_bytes = 0xFF;

    bool custom_data = false;
    int custom_length_index = 1;
    std::uint32_t custom_address = 0;
    bool custom_data_area = false; // false: program area, true: data area
    std::uint32_t step = 0;
    std::array<std::uint32_t, 32> words = filled_words();

    std::uint16_t nvr_word = 0;
    std::array<unsigned char, 16> flash_bitmap{};
    int nvr_count = 0;
    int flash_count = 0;
    bool flash_erase_all = false;

    bool voice = false;
    int voice_erase_type = 0; // 0 full voice erase
    bool voice_blank_check = false;
    bool voice_burn = false;
    bool voice_verify = false;
    std::uint32_t voice_length = 0;

    std::uint32_t key = 0;

    static std::array<std::uint32_t, 32> filled_words()
    {
        std::array<std::uint32_t, 32> w{};
        w.fill(0xFFFFFFFF);
        return w;
    }
};

// What the record needs beside the options: the chip and the window's channel mode.
struct FlashChip {
    int chip_type = 0;
    QString chip_name;
    int channel_mode = 0; // the main window's channel mode; 2 drives only channels 1 and 3
};
