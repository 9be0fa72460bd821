// Any bytes as an encrypted program file, the first two of them the key to try: the
// reader refuses the file or gives a program that fits its header's range and the image;
// the header reads back into the options of both dialogs. Nothing outside the file or the
// image is touched.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "config/chip_family.h"
#include "image/image_buffer.h"
#include "packages/sdf_file.h"
#include "options/flash_options.h"
#include "options/keyed_options.h"
#include "options/otp_options.h"

#include "../fuzz_require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint32_t key = std::uint32_t{data[0]} << 8 | data[1];
    // A copy of exactly the file's bytes, so that a read past its end shows.
    std::vector<char> file(data + 2, data + size);
    SdfFile decoded;
    if (read_sdf(file.data(), file.size(), key, decoded) != SdfRead::ok)
        return 0;
    require(decoded.start_address <= decoded.end_address && decoded.end_address < IMAGE_BLANK_SIZE);
    require(std::uint64_t(decoded.program.size()) == std::uint64_t{decoded.end_address} - decoded.start_address + 1);
    require(std::uint64_t(decoded.program.size()) + SDF_OVERHEAD == file.size());

    static std::vector<unsigned char> bytes(IMAGE_DATA_SIZE);
    ImageBuffer image;
    image.data = bytes.data();
    install_sdf_program(decoded, image);
    require(image.length == std::uint32_t(decoded.program.size()));

    FlashOptions flash;
    flash_options_from_keyed(decoded.header.data(), chip_family(6), flash);
    OtpOptions otp;
    otp_options_from_keyed(decoded.header.data(), otp);
    require(otp.channels[0].size() <= OTP_CHANNEL_BYTES);
    return 0;
}
