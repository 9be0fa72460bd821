/*
 * Builds and reads the scrambled program files. build_sdf lays out the length, option header,
 * program and key, then mixes every byte from offset 4 on with one byte derived from the key.
 * read_sdf checks the plain length, then decodes the key bytes, so a file made with another key is
 * refused before anything else is decoded. It then decodes the header and program and checks the
 * program range against the file's size. read_sdf_file bounds the file size before reading, and
 * install_sdf_program puts a decoded program into an image.
 */
#include "packages/sdf_file.h"

#include <QFile>

#include "image/image_buffer.h"
#include "options/record_bytes.h"
#include "platform/c_runtime_rand.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Offsets of the big-endian start and end addresses inside the header; read_sdf takes the program
// range from here after unscrambling.
constexpr std::uint32_t START_FIELD = 0x16;
constexpr std::uint32_t END_FIELD = 0x1A;
// The tail of the header that the file never carries.
constexpr std::uint32_t CLEARED_FIRST = 0x9E;
constexpr std::uint32_t CLEARED_LAST = 0xAC;
// Bytes 0..3, the file length, stay plain, so read_sdf can check the size before it uses the key.
constexpr std::uint32_t SCRAMBLED_FROM = 4;

// Even offsets add 1 after the XOR and odd ones subtract 1, both modulo 256; e.g. plain 0x10 with
// r 0x05 gives 0x16 at offset 4 and 0x14 at offset 5.
unsigned char scramble(unsigned char plain, unsigned char r, std::size_t offset)
{
    const unsigned mixed = plain ^ r;
    return static_cast<unsigned char>(offset % 2 == 0 ? mixed + 1 : mixed - 1);
}

// Inverse of scramble: it undoes the ±1 first, then the XOR; 0x16 at offset 4 with r 0x05 gives
// 0x15, then 0x15 ^ 0x05 = 0x10. The wrap-around matches, so a stored 0x00 at an even offset comes
// from a mixed 0xFF.
unsigned char unscramble(unsigned char stored, unsigned char r, std::size_t offset)
{
    const unsigned char shifted = static_cast<unsigned char>(offset % 2 == 0 ? stored - 1 : stored + 1);
    return static_cast<unsigned char>(shifted ^ r);
}

} // namespace

unsigned char sdf_scramble_byte(std::uint32_t key)
{
    // A fresh generator on each call, so one key always yields the same byte and building and
    // reading agree.
    CRuntimeRand rand(key);
    return static_cast<unsigned char>(rand.next() & 0xFF);
}

QByteArray build_sdf(const unsigned char *record, const ImageBuffer &image, std::uint32_t key)
{
    // Computed in 64 bits so that a start address near the top of the 32-bit range cannot wrap
    // past the bounds check.
    const std::uint64_t end = std::uint64_t{image.start_address} + image.length;
    if (!image.data || end > IMAGE_DATA_SIZE)
        return {};
    // E.g. a 0x100-byte program gives a file of 0x100 + 0xAF = 0x1AF bytes, the value stored
    // plainly at offset 0.
    const std::uint32_t size = image.length + SDF_OVERHEAD;
    std::vector<unsigned char> file(size);
    unsigned char *out = file.data();
    put_be32(out, size);
    // Record bytes 4..0xAC are copied first; the writes after this overwrite the start, end and
    // cleared ranges of that copy.
    std::memcpy(out + 4, record + 4, SDF_IMAGE_OFFSET - 4);
    put_be32(out + START_FIELD, image.start_address);
    put_be32(out + END_FIELD, image.end_address);
    std::memset(out + CLEARED_FIRST, 0, CLEARED_LAST - CLEARED_FIRST + 1);
    std::memcpy(out + SDF_IMAGE_OFFSET, image.data + image.start_address, image.length);
    // Only the key's low 16 bits are stored, high byte first, in the file's last two bytes.
    put_be16(out + size - 2, key & 0xFFFF);
    const unsigned char r = sdf_scramble_byte(key);
    // Scrambling covers header, program and key alike, each byte using its own file offset for the
    // parity.
    for (std::size_t i = SCRAMBLED_FROM; i < size; ++i)
        out[i] = scramble(out[i], r, i);
    return QByteArray(reinterpret_cast<const char *>(out), int(size));
}

SdfRead read_sdf(const char *data, std::size_t size, std::uint32_t key, SdfFile &out)
{
    // A file this short cannot hold header and key; the check also keeps size - 2 below from
    // underflowing.
    if (size < SDF_OVERHEAD)
        return SdfRead::damaged;
    const auto *in = reinterpret_cast<const unsigned char *>(data);
    // The length field is read without unscrambling; a file cut short or extended after building
    // fails here.
    if (get_be32(in) != size)
        return SdfRead::damaged;
    const unsigned char r = sdf_scramble_byte(key);

    const std::size_t key_at = size - 2;
    // The key is decoded before the rest, so a mismatch is reported as wrong_key rather than
    // damaged.
    const std::uint32_t stored_key = std::uint32_t{unscramble(in[key_at], r, key_at)} << 8 |
                                     unscramble(in[key_at + 1], r, key_at + 1);
    if (stored_key != key)
        return SdfRead::wrong_key;

    // The four plain length bytes go into the decoded header unchanged.
    std::memcpy(out.header.data(), in, 4);
    for (std::size_t i = SCRAMBLED_FROM; i < SDF_IMAGE_OFFSET; ++i)
        out.header[i] = unscramble(in[i], r, i);
    // The key bytes follow the header here, in the same place they hold in the file.
    out.header[SDF_IMAGE_OFFSET] = static_cast<unsigned char>(stored_key >> 8);
    out.header[SDF_IMAGE_OFFSET + 1] = static_cast<unsigned char>(stored_key);

    // The header's range must describe exactly the program bytes the file holds, inside
    // the part of an image that a load blanks.
    const std::uint32_t start = get_be32(out.header.data() + START_FIELD);
    const std::uint32_t end = get_be32(out.header.data() + END_FIELD);
    const std::size_t program_size = size - SDF_OVERHEAD;
    // The difference is taken in 64 bits so it cannot wrap; e.g. start 0x100 and end 0x1FF need
    // exactly 0x100 program bytes. An end below IMAGE_BLANK_SIZE keeps a later install inside the
    // blanked part.
    if (end < start || end >= IMAGE_BLANK_SIZE || std::uint64_t{end} - start + 1 != program_size)
        return SdfRead::damaged;
    out.start_address = start;
    out.end_address = end;
    out.program.resize(int(program_size));
    auto *program = reinterpret_cast<unsigned char *>(out.program.data());
    // Each program byte is unscrambled with its offset in the file, not in the program, so its
    // parity follows the file layout.
    for (std::size_t j = 0; j < program_size; ++j)
        program[j] = unscramble(in[SDF_IMAGE_OFFSET + j], r, SDF_IMAGE_OFFSET + j);
    return SdfRead::ok;
}

SdfRead read_sdf_file(const QString &path, std::uint32_t key, SdfFile &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SdfRead::not_opened;
    // Checked before readAll, so an oversized file is never loaded; the bound is the largest
    // blankable program plus header and key.
    if (file.size() > qint64(IMAGE_BLANK_SIZE) + SDF_OVERHEAD)
        return SdfRead::damaged;
    const QByteArray bytes = file.readAll();
    return read_sdf(bytes.constData(), std::size_t(bytes.size()), key, out);
}

QString sdf_read_problem_key(SdfRead read)
{
    // ok leaves the switch and returns the empty string below.
    switch (read) {
    case SdfRead::ok:
        break;
    case SdfRead::damaged:
        return QStringLiteral("OPERATION_TIPS/file_sdf_damaged");
    case SdfRead::wrong_key:
        return QStringLiteral("COMMUNICATION_ERROR/key_no");
    case SdfRead::not_opened:
        return QStringLiteral("OPERATION_TIPS/files_not_open");
    }
    return QString();
}

void install_sdf_program(const SdfFile &file, ImageBuffer &image)
{
    // Blanking the whole loadable part to 0xFF first leaves no byte of an earlier program outside
    // the new range.
    std::memset(image.data, 0xFF, IMAGE_BLANK_SIZE);
    // For a file read_sdf accepted, start plus program size stays within the blanked part, so the
    // copy stays inside the array.
    std::memcpy(image.data + file.start_address, file.program.constData(), std::size_t(file.program.size()));
    image.start_address = file.start_address;
    image.end_address = file.end_address;
    image.length = file.end_address - file.start_address + 1;
    // Integer halving: an odd length such as 0x101 gives 0x80 words.
    image.word_count = image.length / 2;
    image.state = IMAGE_USABLE;
}
