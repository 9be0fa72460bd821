#pragma once

#include <vector>

#include "image/image_buffer.h"

// A record with its own data array, filled like a freshly blanked image, and bytes past
// the blanked part set to a pattern no load writes, so a test sees any stray write.
struct LocalImage {
    static constexpr unsigned char guard = 0x5A;

    LocalImage() : bytes(IMAGE_DATA_SIZE, 0xFF)
    {
        std::fill(bytes.begin() + IMAGE_BLANK_SIZE, bytes.end(), guard);
        record.data = bytes.data();
    }
    bool guard_intact() const
    {
        for (std::size_t i = IMAGE_BLANK_SIZE; i < bytes.size(); ++i) {
            if (bytes[i] != guard)
                return false;
        }
        return true;
    }

    std::vector<unsigned char> bytes;
    ImageBuffer record;
};
