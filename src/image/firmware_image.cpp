/*
 * Reads a firmware HEX file into an image buffer, rejects images that reach beyond the firmware
 * buffer, and widens the main firmware's used area to whole aligned 4-byte groups.
 */
#include "image/firmware_image.h"

#include "image/hex_parser.h"
#include "image/image_buffer.h"

FileRead load_firmware_image(const QString &path, ImageBuffer &record, int chip_type, FirmwareFile file)
{
    const FileRead read = parse_hex_file(path, record, chip_type, FIRMWARE_IMAGE_SIZE);
    if (read.problem != FileProblem::none || !image_usable(record))
        return read;
    if (record.length > FIRMWARE_IMAGE_SIZE) {
        record.state = IMAGE_ADDRESS_ERROR;
        return read;
    }
    if (!take_used_area(record, chip_type) || file == FirmwareFile::family)
        return read;
    // Example: a used area of 0x101..0x1FE becomes 0x100..0x1FF, with length 0x100 and word count
    // 0x80.
    record.start_address &= ~std::uint32_t(3);
    record.end_address |= 3;
    record.length = record.end_address + 1 - record.start_address;
    record.word_count = record.length / 2;
    return read;
}
