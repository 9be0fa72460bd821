/*
 * Finds the chip's temperature-calibration firmware file through its family row and readies the
 * loaded image for sending, swapping the bytes within words for families that need it.
 */
#include "options/temp_firmware.h"

#include "image/image_buffer.h"
#include "config/chip_family.h"

QString temp_firmware_path(const QString &firmware_dir, int chip_type, const QString &chip_name)
{
    const char *file = chip_family(chip_type, chip_name).temp_firmware;
    if (!file)
        return {};
    return firmware_dir + QLatin1Char('/') + chip_name + QLatin1Char('/') + QLatin1String(file);
}

bool prepare_temp_firmware(ImageBuffer &firmware, int chip_type, std::uint32_t &length)
{
    // These checks run before the swap, so a refused image keeps its bytes as loaded; end_address
    // must lie below TEMP_FIRMWARE_SIZE.
    if (!image_usable(firmware) || firmware.length == 0 || firmware.end_address >= TEMP_FIRMWARE_SIZE)
        return false;
    if (chip_family(chip_type).swaps_word_bytes)
        swap_word_bytes(firmware);
    length = firmware.length;
    return true;
}
