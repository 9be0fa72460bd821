#pragma once

#include <QString>

#include <cstdint>

// What the download and the verification need to know about a chip's family, answered in
// this one place. The field names are those of the chip-family table (config/chip_family),
// so that this row can become that table's row without touching its readers:
// program_base is program_area.first, protect_none_mask is write_protect.none_mask.
struct DownloadFamily {
    bool otp = false;                    // one-time-programmable family: OTP record and checks
    std::uint32_t program_base = 0;      // chip address of image offset 0 (the flash window)
    bool start_in_pages = false;         // record start address as 1 KiB page and 4-byte word
    bool swaps_word_bytes = false;       // takes 32-bit words in the other byte order
    std::uint32_t user_data_block = 6656; // user-data bytes a download sends
    const char *temp_firmware = "Temp_demo.ihex"; // temperature-calibration firmware; nullptr: none
    bool temp_firmware_step = true;      // the step after the program that sends it (or 0x55)
    bool crc8_check_bytes = false;       // record bytes 292, 293
    bool voice = false;                  // voice data beside the program
    bool banked_crc = false;             // record bytes 300..303, one CRC-8 per bank
    bool encrypted_burn = false;         // the summary names encrypted burning, not chip encryption
    bool erase_after_failure = false;    // erase the Flash sectors after a failed burn
    bool port_and_reset_options = false; // debug port, brown-out and hardware reset fields
    std::uint32_t protect_none_mask = 0x3FFFFFFF; // a stored write mask that protects nothing
};

// The family's row with the quirks of the named model applied.
DownloadFamily download_family(int chip_type, const QString &model);
