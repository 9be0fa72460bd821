#include "options/temp_firmware.h"

#include "image/image_buffer.h"
#include "options/download_family.h"

QString temp_firmware_path(const QString &program_dir, int chip_type, const QString &chip_name)
{
    const char *file = download_family(chip_type, chip_name).temp_firmware;
    if (!file)
        return {};
    return program_dir + QStringLiteral("/Firmware/") + chip_name + QLatin1Char('/') + QLatin1String(file);
}

bool prepare_temp_firmware(ImageBuffer &firmware, int chip_type, std::uint32_t &length)
{
    if (!image_usable(firmware) || firmware.length == 0 || firmware.end_address >= TEMP_FIRMWARE_SIZE)
        return false;
    if (download_family(chip_type, QString()).swaps_word_bytes)
        swap_word_bytes(firmware);
    length = firmware.length;
    return true;
}
