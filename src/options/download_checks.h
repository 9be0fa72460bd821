#pragma once

#include <QString>

#include <cstdint>

struct ChipSettings;
struct ImageBuffer;

// The window's last look at the record the options dialog accepted: the calibration and
// custom-data addresses must not lie where the programmer writes the program, and an OTP
// chip must have room for them. Returns the message key of the first check that fails,
// empty when the record may be downloaded. image gives the program's used area.
//
// custom_data_area: the flash dialog put the custom data into the chip's data area, so it
// cannot meet the program.
QString download_record_check(const unsigned char *record, const ChipSettings &chip, const ImageBuffer &image,
                              bool custom_data_area);

// An address of the record as an offset into the image. Flash chips seen through a flash
// window take chip addresses (0x08000000 and up) in some fields and image offsets in
// others: the flash dialog limits the temperature address to an offset into the window,
// while packages and web files may carry the chip address. Below the window base an
// address already is an offset.
std::uint32_t image_offset(std::uint32_t address, std::uint32_t program_base);
