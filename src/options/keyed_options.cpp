/*
 * Decodes the header of an encrypted program file into the flash or OTP dialog's options. Flags
 * come from bits of header bytes 4 and 14, and addresses and counts are read big-endian. Custom
 * data starts at offset 30 in four-byte slots, as little-endian words for flash and as one byte
 * per slot for OTP.
 */
#include "options/keyed_options.h"

#include "config/chip_family.h"
#include "options/flash_options.h"
#include "options/flash_record.h"
#include "options/otp_options.h"
#include "options/record_bytes.h"

#include <algorithm>

namespace {

std::uint32_t get_le32(const unsigned char *p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The combo index whose length code the file holds: the six-byte entry, or words.
int custom_length_index(const ChipFamily &family, unsigned char code)
{
    // Tries combo indexes 0..8 and takes the first whose code matches; a code that matches none
    // falls back to index 1.
    for (int index = 0; index <= 8; ++index) {
        if (custom_length_code(family, index) == code)
            return index;
    }
    return 1;
}

} // namespace

void flash_options_from_keyed(const unsigned char *h, const ChipFamily &family, FlashOptions &o)
{
    o.burn = bit_set(h[4], 7);
    o.verify = bit_set(h[4], 6);
    o.auto_burn = bit_set(h[4], 5);
    // One bit stands for both kinds of encryption; the family offers at most one of them.
    const bool encrypted = bit_set(h[4], 4);
    o.encrypt_burn = encrypted && family.encrypted_burn;
    o.chip_encrypt = encrypted && !family.encrypted_burn && family.chip_encryption;
    o.temp_calibration = bit_set(h[4], 2);
    o.temp_address = get_be32(h + 5);
    o.burn_limit = bit_set(h[14], 7);
    o.burn_add = bit_set(h[14], 6);
    o.custom_data = bit_set(h[14], 5);
    o.burn_count = get_be16(h + 15);
    o.custom_address = get_be32(h + 17);
    o.custom_length_index = custom_length_index(family, h[21]);
    // Word n sits at header offset 30 + 4n, least significant byte first.
    for (std::size_t n = 0; n < o.words.size(); ++n)
        o.words[n] = get_le32(h + 30 + 4 * n);
}

void otp_options_from_keyed(const unsigned char *h, OtpOptions &o)
{
    o.burn = bit_set(h[4], 7);
    o.verify = bit_set(h[4], 6);
    o.auto_burn = bit_set(h[4], 5);
    o.encrypt_burn = bit_set(h[4], 4);
    o.vpp_calibration = bit_set(h[4], 3);
    o.temp_calibration = bit_set(h[4], 2);
    o.fre_calibration = bit_set(h[4], 1);
    o.accuracy = bit_set(h[4], 0);
    o.temp_address = get_be32(h + 5);
    o.fre_address = get_be32(h + 9);
    o.accuracy_index = h[13];
    o.burn_limit = bit_set(h[14], 7);
    o.burn_add = bit_set(h[14], 6);
    o.custom_data = bit_set(h[14], 5);
    o.step = bit_set(h[14], 4);
    o.burn_count = get_be16(h + 15);
    o.custom_address = get_be32(h + 17);
    // The length byte is capped at OTP_CHANNEL_BYTES, and every channel is filled with that same
    // count of bytes.
    const std::size_t count = std::min<std::size_t>(h[21], OTP_CHANNEL_BYTES);
    for (std::size_t k = 0; k < o.channels.size(); ++k) {
        o.channels[k].clear();
        // Each byte travels as the low byte of a big-endian word.
        for (std::size_t i = 0; i < count; ++i)
            o.channels[k].push_back(h[30 + 4 * (8 * k + i) + 3]);
    }
}
