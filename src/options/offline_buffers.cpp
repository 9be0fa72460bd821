/*
 * Sizes and clears the offline buffers, and writes the first ten record bytes from the chip
 * settings and the loaded image.
 */
#include "options/offline_buffers.h"

#include "config/chip_family.h"
#include "config/chip_settings.h"
#include "image/image_buffer.h"
#include "options/record_bytes.h"

void OfflineBuffers::allocate()
{
    flash_array.assign(FLASH_ARRAY_SIZE, 0);
    burn_times_add_array.assign(1, 0);
    // User data starts erased at 0xFF, the other buffers at zero.
    user_data.assign(USER_DATA_SIZE, 0xFF);
    system_data.assign(SYSTEM_DATA_SIZE, 0);
    hex_key = 0;
}

void fill_record_head(unsigned char *record, const ChipSettings &chip, const ImageBuffer &image)
{
    record[0] = static_cast<unsigned char>(chip.vpp_code);
    const std::uint32_t start = image.start_address;
    if (chip_family(chip.chip_type).start_in_pages) {
        // These families address the program in 1 KiB pages and 4-byte words.
        record[1] = 0;
        record[2] = 0;
        record[3] = static_cast<unsigned char>(start >> 10);
        // Example: start 0x1C08 gives page 7 in byte 3 and 0x02 in byte 4, since each keeps only
        // the low eight bits of its shift.
        record[4] = static_cast<unsigned char>(start >> 2);
    } else {
        put_be32(record + 1, start);
    }
    // Width 16 stores the length in words, other widths in bytes.
    put_be32(record + 5, chip.memory_width == 16 ? image.word_count : image.length);
    record[9] = static_cast<unsigned char>(chip.chip_type);
}
