#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

#include "config/chip_family.h"

// Reads a typed sector list: full-width brackets and commas, spaces, ranges "(a,b)"
// and decimal numbers. False when a number is outside the range, does not parse, a
// bracket group is malformed or a number touches a bracket group ("1(2,5)"); sectors then
// holds nothing useful.
bool parse_sector_list(const QString &text, SectorRange range, std::vector<int> &sectors);

// Bit n of the low byte = Nvr sector n (0..7), bit k of the high byte = sector 8 + k.
std::uint16_t nvr_sector_word(const std::vector<int> &sectors);
// Bit (s mod 8) of byte (s div 8) = Flash sector s (0..127).
std::array<unsigned char, 16> flash_sector_bitmap(const std::vector<int> &sectors);

// The sectors a word or bitmap selects, in ascending order.
std::vector<int> nvr_sectors_of(std::uint16_t word);
std::vector<int> flash_sectors_of(const std::array<unsigned char, 16> &bitmap);

// The lines that tell the operator what a custom erase will do.
QStringList erase_summary(const ChipFamily &family, const std::vector<int> &nvr, const std::vector<int> &flash,
                          bool flash_erase_all, bool english);
// The line shown when the custom-erase dialog was cancelled.
QString erase_cancelled_summary(const ChipFamily &family, bool english);
