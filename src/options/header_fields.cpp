/*
 * Builds the address and byte-sum fields of a command header from a record's bytes 1..9. It
 * chooses between the OTP half-word form and a straight four-byte copy by the family that record
 * byte 9 names. Verification may also narrow the start and the length to their 16-bit forms.
 */
#include "options/header_fields.h"

#include "config/chip_family.h"
#include "options/record_bytes.h"

#include <algorithm>

namespace {

bool otp_record(const unsigned char *record)
{
    return chip_family(record[9]).otp;
}

void put_half_words(std::array<unsigned char, 4> &field, unsigned char high, unsigned char low)
{
    // Example: high 0x12, low 0x34 gives {0, 0x12, 0, 0x34}.
    field = {0, high, 0, low};
}

HeaderFields start_fields(const unsigned char *record)
{
    HeaderFields f;
    if (otp_record(record))
        put_half_words(f.address, record[3], record[4]);
    else
        std::copy(record + 1, record + 5, f.address.begin());
    return f;
}

} // namespace

HeaderFields download_header_fields(const unsigned char *record)
{
    HeaderFields f = start_fields(record);
    if (otp_record(record))
        put_half_words(f.byte_sum, record[7], record[8]);
    else
        std::copy(record + 5, record + 9, f.byte_sum.begin());
    return f;
}

HeaderFields verify_header_fields(const unsigned char *record, int memory_width)
{
    HeaderFields f = start_fields(record);
    // The families that count their start in pages ask for the verification by the word
    // alone: the programmer has been answering that form.
    if (chip_family(record[9]).start_in_pages)
        f.address = {0, 0, 0, record[4]};
    const std::uint32_t length = get_be32(record + 5);
    // A length above 0xFFFF would lose its upper half in bytes 7 and 8, so it keeps all four
    // bytes.
    if ((memory_width == 8 || memory_width == 16) && length <= 0xFFFF)
        put_half_words(f.byte_sum, record[7], record[8]);
    else
        std::copy(record + 5, record + 9, f.byte_sum.begin());
    return f;
}
