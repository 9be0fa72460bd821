/*
 * Owns the arrays of the six process-wide images and derives the used area of a loaded image.
 * allocate_image_buffers must run before any parse or scan. take_used_area calls both scans, which
 * read aligned groups of the family's image_group size up to scan_limit, and rewrites the offsets
 * and lengths from their results. swap_word_bytes reads end_address, so it belongs after
 * take_used_area.
 */
#include "image/image_buffer.h"

#include "config/chip_family.h"

#include <algorithm>
#include <cstring>

ImageBuffer main_image;
ImageBuffer read_back_image;
ImageBuffer firmware_main_image;
ImageBuffer firmware_flash_image;
ImageBuffer firmware_otp_image;
ImageBuffer temp_demo_image;

namespace {

// allocate_image_buffers and free_image_buffers walk this list, so an image left out of it would
// never get an array.
ImageBuffer *const all_images[] = {&main_image,         &read_back_image,    &firmware_main_image,
                                   &firmware_flash_image, &firmware_otp_image, &temp_demo_image};

bool group_blank(const unsigned char *group, std::uint32_t size)
{
    for (std::uint32_t i = 0; i < size; ++i) {
        if (group[i] != 0xFF)
            return false;
    }
    return true;
}

// length bounded by the array, so that every group a scan reads lies inside it
// (IMAGE_DATA_SIZE is a multiple of every family's group size).
std::uint32_t scan_limit(const ImageBuffer &record)
{
    static_assert(IMAGE_DATA_SIZE % 4 == 0, "groups must not straddle the end of the array");
    return record.data ? std::min(record.length, IMAGE_DATA_SIZE) : 0;
}

} // namespace

void allocate_image_buffers()
{
    for (ImageBuffer *image : all_images) {
        delete[] image->data;
        // The trailing () zero-fills the new array. Deleting the old array first lets a second
        // call replace each array instead of leaking it.
        image->data = new unsigned char[IMAGE_DATA_SIZE]();
    }
    // Only these two start out blanked to 0xFF; the other four keep zeros until a load blanks
    // them.
    std::memset(main_image.data, 0xFF, IMAGE_BLANK_SIZE);
    std::memset(read_back_image.data, 0xFF, IMAGE_BLANK_SIZE);
}

void free_image_buffers()
{
    for (ImageBuffer *image : all_images) {
        delete[] image->data;
        image->data = nullptr;
    }
}

std::uint32_t used_start_scan(const ImageBuffer &record, int chip_type)
{
    const std::uint32_t group = chip_family(chip_type).image_group;
    const std::uint32_t limit = scan_limit(record);
    std::uint32_t k = 0;
    while (k < limit && group_blank(record.data + k, group))
        k += group;
    return record.length == 0 ? 0 : k;
}

std::uint32_t used_end_scan(const ImageBuffer &record, int chip_type)
{
    const std::uint32_t group = chip_family(chip_type).image_group;
    const std::uint32_t limit = scan_limit(record);
    // The last group is the one that starts below limit.
    std::uint32_t k = limit == 0 ? 0 : (limit - 1) / group * group + group;
    // Example: with limit 10 and group 4, k starts at 12, so the groups at 8, 4 and 0 are tried. A
    // non-blank group at 8 returns 11, which lies past length but inside the array.
    while (k > 0) {
        k -= group;
        if (!group_blank(record.data + k, group))
            return k + group - 1;
    }
    return 0;
}

bool take_used_area(ImageBuffer &record, int chip_type)
{
    const std::uint32_t start = used_start_scan(record, chip_type);
    const std::uint32_t end = used_end_scan(record, chip_type);
    // An image of nothing but 0xFF has its start above its end; it holds no program.
    const bool used = record.length != 0 && start <= end;
    if (!used) {
        record.state = IMAGE_EMPTY;
        record.start_address = 0;
        record.end_address = 0;
        record.length = 0;
        record.word_count = 0;
        return false;
    }
    record.start_address = start;
    record.end_address = end;
    // Example: start 0x100 and end 0x1FF give length 0x100 and word_count 0x80. On success state
    // is left as the parse set it.
    record.length = end + 1 - start;
    record.word_count = record.length / 2;
    return true;
}

void swap_word_bytes(ImageBuffer &record)
{
    if (!record.data || record.length == 0)
        return;
    const std::uint32_t limit = std::min<std::uint32_t>(record.end_address + 1, IMAGE_DATA_SIZE);
    // Only whole groups below the limit are reversed, so with limit 10 bytes 8 and 9 stay as they
    // are.
    for (std::uint32_t k = 0; k + 4 <= limit; k += 4) {
        std::swap(record.data[k], record.data[k + 3]);
        std::swap(record.data[k + 1], record.data[k + 2]);
    }
}
