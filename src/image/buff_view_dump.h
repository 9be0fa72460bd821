#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

// The hex dumps of the buffer view: the loaded image and the image read back from the
// programmer side by side, 16 bytes a line after a "%06x: " address, in bytes ("%02x ") or
// in the chip's words, highest address first. A unit (byte or word) is highlighted in both
// dumps when the two images differ anywhere in it.

// The arrangement flag the view asks for.
enum DumpArrangement { DUMP_BYTE = 0, DUMP_WORD = 1 };

// Bytes in one unit of the arrangement: 1, or the chip's word (2 for the OTP family, 4
// for the flash families).
int dump_unit_size(int chip_type, int arrangement);

// One flag per unit start (the other flags false) over size bytes: whether a and b differ
// in any byte of the unit. size is a multiple of the unit.
void difference_flags(const unsigned char *a, const unsigned char *b, std::size_t size, int unit, bool *flags);

enum class DumpPane { imported, received };

// Text for one pane, all in one format: highlighted or normal.
using DumpPiece = std::function<void(DumpPane pane, bool highlight, const QString &text)>;
using DumpProgress = std::function<void(int percent)>;

// Dumps bytes [0, size) of both images (size a multiple of 16) in blocks of 128 bytes. The
// text goes out in pieces of many units: a piece ends where the format changes and after
// every few kilobytes of image, so that a long dump shows up while it is made. progress
// receives 1 to 100 as the blocks are done, each value once.
void build_dump(const unsigned char *imported, const unsigned char *received, std::size_t size, int unit,
                const bool *flags, const DumpPiece &piece, const DumpProgress &progress);

// The share of the chip's memory a program takes, in percent with two decimals.
QString memory_share(std::uint32_t length, std::uint32_t code_size);
