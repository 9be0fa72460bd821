/*
 * Writes OtpOptions into a record buffer in one of two layouts: the standard one, which sets flags
 * in bytes 10, 22 and 170 and fills the custom-byte block, and the keyed one used while
 * encrypting. Both set flags with put_bit and wider values with put_be16 and put_be32. Both take
 * the custom-byte count from channel 0, relying on check_otp_form having made all four channels
 * the same length.
 */
#include "options/otp_record.h"

#include "options/record_bytes.h"

#include <cstring>

namespace {

std::size_t channel_count(const OtpOptions &o)
{
    return o.channels[0].size();
}

std::uint8_t channel_byte(const OtpOptions &o, int channel, std::size_t i)
{
    const auto &bytes = o.channels[static_cast<std::size_t>(channel)];
    // Bytes past a channel's list read as 0xFF, so the keyed layout's eight slots per channel are
    // padded with 0xFF.
    return i < bytes.size() ? bytes[i] : 0xFF;
}

} // namespace

void encode_otp_standard(const OtpOptions &o, unsigned char *r)
{
    unsigned char &b10 = r[10];
    put_bit(b10, 0, o.burn);
    put_bit(b10, 1, o.fre_calibration);
    put_bit(b10, 2, o.temp_calibration);
    put_bit(b10, 3, o.encrypt_burn);
    put_bit(b10, 4, o.auto_burn);
    put_bit(b10, 6, o.verify);
    put_bit(b10, 7, o.burn_limit);
    // With the limit on, bytes 11 and 12 are left as they were; the counts themselves go to 271
    // onward.
    if (!o.burn_limit)
        put_be16(r + 11, 0xFFFF);
    // A calibration that is off writes all ones in place of its address.
    put_be32(r + 14, o.temp_calibration ? o.temp_address : 0xFFFFFFFF);
    put_be32(r + 18, o.fre_calibration ? o.fre_address : 0xFFFFFFFF);
    unsigned char &b22 = r[22];
    put_bit(b22, 1, o.blank_check);
    put_bit(b22, 4, o.vpp_calibration);
    put_bit(b22, 5, o.custom_data);
    put_bit(b22, 6, o.step);

    // Bytes 25 to 158 inclusive, 134 bytes, are set to 0xFF first, so channel bytes from an
    // earlier record never remain.
    std::memset(r + 25, 0xFF, 158 - 25 + 1);
    if (o.custom_data) {
        // Only the low 16 bits are kept; check_otp_form refuses wider addresses for this layout.
        put_be16(r + 27, o.custom_address & 0xFFFF);
        r[29] = static_cast<unsigned char>(channel_count(o));
        r[30] = 0x0F;
        for (int k = 0; k < 4; ++k)
            for (std::size_t i = 0; i < o.channels[static_cast<std::size_t>(k)].size() && i < OTP_CHANNEL_BYTES; ++i)
                r[0x22 + 0x20 * k + 4 * i] = channel_byte(o, k, i);
    }
    // The accuracy code is written only when frequency calibration and accuracy are both on, else
    // 0.
    r[163] = (o.fre_calibration && o.accuracy) ? static_cast<unsigned char>(o.accuracy_index) : 0;
    unsigned char &b170 = r[170];
    put_bit(b170, 1, o.custom_temp);
    put_bit(b170, 2, o.crc_burn);
    put_bit(b170, 3, o.band_gap);
    r[171] = static_cast<unsigned char>(o.custom_temp_integer);
    r[172] = static_cast<unsigned char>(o.custom_temp_hundredths);
    for (int channel = 0; channel < 4; ++channel)
        put_be16(r + 271 + 2 * channel, o.burn_count & 0xFFFF);
    put_be16(r + 284, o.band_gap_address & 0xFFFF);
}

void encode_otp_keyed(const OtpOptions &o, unsigned char *r)
{
    unsigned char &b4 = r[4];
    put_bit(b4, 7, o.burn);
    put_bit(b4, 6, o.verify);
    put_bit(b4, 5, o.auto_burn);
    put_bit(b4, 4, o.encrypt_burn);
    put_bit(b4, 3, o.vpp_calibration);
    put_bit(b4, 2, o.temp_calibration);
    put_bit(b4, 1, o.fre_calibration);
    put_bit(b4, 0, o.accuracy);
    put_be32(r + 5, o.temp_address);
    put_be32(r + 9, o.fre_address);
    r[13] = static_cast<unsigned char>(o.accuracy_index);
    unsigned char &b14 = r[14];
    put_bit(b14, 7, o.burn_limit);
    put_bit(b14, 6, o.burn_add);
    put_bit(b14, 5, o.custom_data);
    put_bit(b14, 4, o.step);
    put_be16(r + 15, o.burn_count & 0xFFFF);
    put_be32(r + 17, o.custom_address);
    r[21] = static_cast<unsigned char>(channel_count(o));
    for (int k = 0; k < 4; ++k)
        for (std::size_t i = 0; i < OTP_CHANNEL_BYTES; ++i)
            put_be32(r + 30 + 4 * (8 * k + static_cast<int>(i)), channel_byte(o, k, i));
}
