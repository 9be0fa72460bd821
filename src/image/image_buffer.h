#pragma once

#include <QString>

#include <cstdint>

// Load states of an image.
enum ImageState : std::uint16_t {
    IMAGE_USABLE = 0,
    IMAGE_NOT_LOADED = 1,
    IMAGE_FORMAT_ERROR = 2,
    IMAGE_ADDRESS_ERROR = 3,
    IMAGE_EMPTY = 4,
    IMAGE_USABLE_RESERVED = 5,
};

constexpr std::uint32_t IMAGE_DATA_SIZE = 270000;
// The part of an image array that each load blanks with 0xFF.
constexpr std::uint32_t IMAGE_BLANK_SIZE = 0x20800;

struct ImageBuffer {
    std::uint16_t state = IMAGE_EMPTY;
    std::uint32_t length = 0;
    std::uint32_t word_count = 0;
    std::uint32_t start_address = 0;
    std::uint32_t end_address = 0;
    QString file_name;
    std::uint16_t crc16 = 0;
    std::uint16_t crc16_modbus = 0xFFFF;
    unsigned char *data = nullptr; // IMAGE_DATA_SIZE bytes while allocated
};

// The six process-wide images. The worker allocates their arrays and frees them at quit;
// the main window reads them only in reaction to the worker's completion signals.
extern ImageBuffer main_image;
extern ImageBuffer read_back_image;
extern ImageBuffer firmware_main_image;
extern ImageBuffer firmware_flash_image;
extern ImageBuffer firmware_otp_image;
extern ImageBuffer temp_demo_image;

void allocate_image_buffers();
void free_image_buffers();

// True for the two states in which an image may be downloaded or verified.
inline bool image_usable(const ImageBuffer &record)
{
    return record.state == IMAGE_USABLE || record.state == IMAGE_USABLE_RESERVED;
}

// The used-area scans look at an image in aligned groups of the chip family's group size
// (2 bytes for the OTP family, 4 for the flash families); a group of only 0xFF bytes is
// blank. Both scans look at data[0 .. length). used_start_scan gives the offset of the first
// group that is not blank (or the first group boundary at or above length when all are
// blank); used_end_scan gives the last byte of the last group that is not blank (0 when
// all are blank). Both give 0 for length 0.
std::uint32_t used_start_scan(const ImageBuffer &record, int chip_type);
std::uint32_t used_end_scan(const ImageBuffer &record, int chip_type);

// Turns a freshly parsed record (length = one past the highest byte written) into its
// used area: start_address, end_address, length and word_count. A record with no
// non-blank group becomes empty (state IMAGE_EMPTY, length 0) instead of getting a start
// above its end. Returns whether a used area was found.
bool take_used_area(ImageBuffer &record, int chip_type);

// Reverses the bytes of every aligned 4-byte group below end_address + 1, for the chip
// families that take their program as 32-bit words in the other byte order.
void swap_word_bytes(ImageBuffer &record);
