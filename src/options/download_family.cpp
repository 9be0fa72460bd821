#include "options/download_family.h"

// Builds the family row for a chip type by starting from the struct's defaults and overriding only
// what differs per type. An unknown type keeps every default. After the switch, two named models
// drop the temperature-calibration firmware.
DownloadFamily download_family(int chip_type, const QString &model)
{
    DownloadFamily f;
    switch (chip_type) {
    // Type 1 is the OTP family: no user-data block, no calibration firmware and no step that sends
    // it.
    case 1:
        f.otp = true;
        f.user_data_block = 0;
        f.temp_firmware = nullptr;
        f.temp_firmware_step = false;
        f.encrypted_burn = true;
        break;
    case 2:
        f.program_base = 0x08000000;
        f.user_data_block = 1024;
        f.temp_firmware_step = false;
        break;
    case 3:
        f.start_in_pages = true;
        f.swaps_word_bytes = true;
        f.encrypted_burn = true;
        break;
    case 4:
        f.program_base = 0x08000000;
        f.start_in_pages = true;
        f.crc8_check_bytes = true;
        break;
    // Types 5 and 6 differ only in the user-data block, 6656 bytes by default against 1024.
    case 5:
        f.temp_firmware = "Temp_demo.hex";
        f.crc8_check_bytes = true;
        f.erase_after_failure = true;
        f.protect_none_mask = 0xFF;
        break;
    case 6:
        f.user_data_block = 1024;
        f.temp_firmware = "Temp_demo.hex";
        f.crc8_check_bytes = true;
        f.erase_after_failure = true;
        f.protect_none_mask = 0xFF;
        break;
    case 7:
        f.temp_firmware = "Temp_demo.hex";
        f.crc8_check_bytes = true;
        f.banked_crc = true;
        f.erase_after_failure = true;
        f.port_and_reset_options = true;
        break;
    case 8:
        f.temp_firmware = "Temp_demo.hex";
        f.crc8_check_bytes = true;
        break;
    case 9:
        f.temp_firmware = "Temp_demo.hex";
        f.crc8_check_bytes = true;
        f.voice = true;
        f.erase_after_failure = true;
        break;
    case 10:
        f.user_data_block = 64;
        f.crc8_check_bytes = true;
        f.erase_after_failure = true;
        f.protect_none_mask = 0x0F;
        break;
    default:
        break;
    }
    // These two models calibrate without the separate firmware.
    if ((chip_type == 2 && model == QLatin1String("ZKA-1002B")) || (chip_type == 8 && model == QLatin1String("ZKE-5002")))
        f.temp_firmware = nullptr;
    // Clearing the firmware name leaves temp_firmware_step as the type set it, so model ZKE-5002
    // of type 8 keeps the step on.
    return f;
}
