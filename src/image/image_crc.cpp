#include "image/image_crc.h"

#include <algorithm>

#include "image/image_buffer.h"

void compute_image_crcs(ImageBuffer &record, bool with_modbus)
{
    record.crc16 = 0;
    record.crc16_modbus = 0xFFFF;
    if (!record.data || record.length == 0 || record.start_address >= IMAGE_DATA_SIZE)
        return;
    const std::size_t size = std::min<std::size_t>(record.length, IMAGE_DATA_SIZE - record.start_address);
    const unsigned char *area = record.data + record.start_address;
    record.crc16 = crc16_xmodem(area, size);
    if (with_modbus) {
        const unsigned crc = crc16_modbus(area, size);
        record.crc16_modbus = static_cast<std::uint16_t>(((crc >> 8) | (crc << 8)) & 0xFFFF);
    }
}
