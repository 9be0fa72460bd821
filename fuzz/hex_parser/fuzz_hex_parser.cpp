// Any text through the HEX parser and the steps that finish a loaded image: nothing may
// be read outside the text or written outside the image, and the record must stay
// consistent with its state.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "config/chip_family.h"
#include "image/hex_parser.h"
#include "image/image_buffer.h"
#include "image/image_crc.h"

#include "../fuzz_require.h"

namespace {

void load(const char *text, std::size_t size, int chip_type, std::uint32_t code_size)
{
    // The exact size, so that the sanitizer sees any access past the array.
    static std::vector<unsigned char> bytes(IMAGE_DATA_SIZE);
    ImageBuffer record;
    record.data = bytes.data();
    const bool read_whole = parse_hex_text(text, size, record, chip_type, code_size);
    require(record.state <= IMAGE_USABLE_RESERVED);
    require(record.length <= 0x20001);
    require(read_whole == (record.state != IMAGE_FORMAT_ERROR && record.state != IMAGE_ADDRESS_ERROR));
    require((record.state == IMAGE_EMPTY) == (read_whole && record.length == 0));
    if (!image_usable(record))
        return;
    if (take_used_area(record, chip_type)) {
        require(record.start_address <= record.end_address);
        require(record.length == record.end_address + 1 - record.start_address);
        if (chip_family(chip_type).swaps_word_bytes)
            swap_word_bytes(record);
    } else {
        require(record.state == IMAGE_EMPTY && record.length == 0);
    }
    compute_image_crcs(record, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    load(text, size, 1, 0x2000);
    load(text, size, 1, 0x10000);
    load(text, size, 3, 0x20000);
    return 0;
}
