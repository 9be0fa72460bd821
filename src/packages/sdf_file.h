#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

struct ImageBuffer;

// The encrypted program file (.sdf): the file's length, the options of the record in the
// layout kept for files being encrypted, the program and the key, scrambled with a byte
// derived from the key. Offsets below are those of the file before scrambling.
//
//   0 .. 3           N, the file's length, big-endian; never scrambled
//   4 .. 0xAC        record bytes 4..0xAC, with the program's start address at 0x16..0x19,
//                    its end address at 0x1A..0x1D and bytes 0x9E..0xAC zero
//   0xAD ..          the program, from its start address on
//   N - 2, N - 1     the key's bits 8..15 and 0..7
constexpr std::uint32_t SDF_IMAGE_OFFSET = 0xAD;
// Header and key around the program.
constexpr std::uint32_t SDF_OVERHEAD = SDF_IMAGE_OFFSET + 2;

// The byte every scrambled byte is mixed with: the low byte of the first value the C
// runtime's generator gives after being seeded with the key.
unsigned char sdf_scramble_byte(std::uint32_t key);

// The scrambled file for the program's used area in image, the option bytes 4..0xAC of
// record and the key. Empty when the image's used area does not lie in its array.
QByteArray build_sdf(const unsigned char *record, const ImageBuffer &image, std::uint32_t key);

enum class SdfRead {
    ok,
    damaged,   // too short to hold header and key, a length that is not the file's, or a
               // program range that does not match the bytes the file holds
    wrong_key, // the key in the file is not the one given
    not_opened, // the file cannot be opened for reading
};

struct SdfFile {
    // The decoded header (0..0xAC) followed by the decoded key bytes.
    std::array<unsigned char, SDF_OVERHEAD> header{};
    std::uint32_t start_address = 0;
    std::uint32_t end_address = 0;
    QByteArray program; // end_address - start_address + 1 bytes
};

// Decodes a whole file. Nothing outside data[0 .. size) is read; out is complete only for ok.
SdfRead read_sdf(const char *data, std::size_t size, std::uint32_t key, SdfFile &out);

// Reads and decodes the file at path. A file larger than any program the image holds is
// damaged without being read.
SdfRead read_sdf_file(const QString &path, std::uint32_t key, SdfFile &out);

// The message key that reports a file that could not be decoded (empty for ok).
QString sdf_read_problem_key(SdfRead read);

// Puts the decoded program into image as a HEX load leaves one: the array blanked, the
// program at its start address, start, end, length and word count set, state usable.
// The check numbers are left to the caller.
void install_sdf_program(const SdfFile &file, ImageBuffer &image);
