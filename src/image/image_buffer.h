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
