#include "image/image_buffer.h"

#include <cstring>

ImageBuffer main_image;
ImageBuffer read_back_image;
ImageBuffer firmware_main_image;
ImageBuffer firmware_flash_image;
ImageBuffer firmware_otp_image;
ImageBuffer temp_demo_image;

namespace {

ImageBuffer *const all_images[] = {&main_image,         &read_back_image,    &firmware_main_image,
                                   &firmware_flash_image, &firmware_otp_image, &temp_demo_image};

} // namespace

void allocate_image_buffers()
{
    for (ImageBuffer *image : all_images) {
        delete[] image->data;
        image->data = new unsigned char[IMAGE_DATA_SIZE]();
    }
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
