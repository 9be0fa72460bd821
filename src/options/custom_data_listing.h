#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "options/report_line.h"

// The custom data (serial numbers and the like) that the programmer wrote last on each of
// its four channels, as it reports them, and the listing the operator reads.
//
// Both replies start with the chip name, 11 bytes without a terminator.
//   OTP (kind 1), 46 bytes: the name, then the custom-data address (2 bytes), the count n
//     of bytes per chip (1 byte), and 8 bytes reserved per channel from byte 14.
//   flash (any other kind), 192 bytes: the name, the sector-coded address (4 bytes), the
//     count n of values per chip (1 byte), then 32 bytes of values per channel at 16, 64,
//     112 and 160; a value is 4 bytes, or 6 on the series that take six-byte entries.
// Every multi-byte number is big-endian.

constexpr unsigned char OTP_CUSTOM_DATA_KIND = 1;
constexpr std::size_t CUSTOM_DATA_NAME_SIZE = 11;
constexpr std::size_t OTP_CUSTOM_DATA_REPLY = CUSTOM_DATA_NAME_SIZE + 35;
constexpr std::size_t FLASH_CUSTOM_DATA_REPLY = 192;

std::size_t custom_data_reply_size(unsigned char kind);

// The plain address of a custom-data address that the series stores sector-coded: the top
// byte selects an NVR sector, the low 9 bits (8 on the last sectors of series 5) are the
// offset in it. Any other address is shown unchanged.
std::uint32_t custom_data_address_shown(std::uint32_t stored, int chip_type);

struct CustomDataListing {
    ReportLines lines;
    // The programmer's count was larger than its reply holds: the listing shows what the
    // reply holds and names the count in red.
    bool count_too_large = false;
};

// The listing of a reply of custom_data_reply_size(kind) bytes, for the selected chip's
// series (its sector codes and its value size), in the interface language.
CustomDataListing custom_data_listing(unsigned char kind, const QByteArray &reply, int chip_type, bool english);
