/*
 * Builds the frames of a firmware update: a header with the start, the length and two XMODEM CRCs,
 * a fixed address frame, a word-count frame, and the main firmware in 5-byte groups that carry a
 * running XOR check.
 */
#include "link/firmware_frames.h"

#include "platform/crc16.h"

namespace {

constexpr unsigned char HEADER_MARK = 0x44;
constexpr unsigned char HEADER_BYTE_9 = 0x02;
constexpr unsigned char HEADER_BYTE_10 = 0x20;
constexpr std::size_t HEADER_FIRST_CRC = 11;
constexpr std::size_t HEADER_CHANNELS = 279;
constexpr unsigned char ALL_CHANNELS = 0x0F;

void put_be32(QByteArray &bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[int(at) + i] = char(value >> (24 - 8 * i));
}

void put_crc(QByteArray &bytes, std::size_t at)
{
    const std::uint16_t crc = crc16_xmodem(reinterpret_cast<const unsigned char *>(bytes.constData()), at);
    // The CRC covers bytes 0 to at-1 and is stored high byte first, right after them.
    bytes[int(at)] = char(crc >> 8);
    bytes[int(at) + 1] = char(crc & 0xFF);
}

} // namespace

std::size_t firmware_header_size(int firmware_version)
{
    return firmware_version <= LAST_SHORT_HEADER_FIRMWARE ? SHORT_FIRMWARE_HEADER_SIZE : FIRMWARE_HEADER_SIZE;
}

QByteArray firmware_header(std::uint32_t start, std::uint32_t length, int firmware_version)
{
    const std::size_t size = firmware_header_size(firmware_version);
    QByteArray header(int(size), '\0');
    header[0] = char(HEADER_MARK);
    put_be32(header, 1, start);
    put_be32(header, 5, length);
    header[9] = char(HEADER_BYTE_9);
    header[10] = char(HEADER_BYTE_10);
    // The first CRC covers bytes 0 to 10 only. The final CRC covers every byte before it,
    // including the first CRC and the channel byte, so it must be written last.
    put_crc(header, HEADER_FIRST_CRC);
    header[int(HEADER_CHANNELS)] = char(ALL_CHANNELS);
    put_crc(header, size - 2);
    return header;
}

QByteArray main_firmware_address_frame()
{
    return QByteArray("\x00\x00\x36", 3);
}

QByteArray main_firmware_count_frame(std::uint16_t words)
{
    const auto high = static_cast<unsigned char>(words >> 8);
    const auto low = static_cast<unsigned char>(words & 0xFF);
    QByteArray frame;
    frame.append(char(high));
    frame.append(char(low));
    frame.append(char(low ^ MAIN_FIRMWARE_SEED ^ high));
    return frame;
}

std::size_t main_firmware_byte_total(std::uint32_t words)
{
    // Five bytes per pair of words and three for an odd last word: 4 words give 10 bytes, and 3
    // words give 8.
    return 2 * std::size_t(words) + words / 2 + (words & 1);
}

QByteArray main_firmware_frames(const unsigned char *data, std::uint32_t words)
{
    const std::size_t total = main_firmware_byte_total(words);
    QByteArray out;
    out.reserve(int(total + 5));
    unsigned char check = MAIN_FIRMWARE_SEED;
    // Whole 4-byte groups are read, so data must be readable up to the next multiple of 4 bytes;
    // truncate then cuts the last group down to total.
    for (std::size_t at = 0; std::size_t(out.size()) < total; at += 4) {
        const unsigned char *s = data + at;
        // check carries over from group to group, so each check byte covers the seed and every
        // data byte before it.
        check = static_cast<unsigned char>(s[0] ^ s[1] ^ s[2] ^ s[3] ^ check);
        out.append(char(s[3]));
        out.append(char(s[2]));
        out.append(char(s[1]));
        out.append(char(s[0]));
        out.append(char(check));
    }
    out.truncate(int(total));
    return out;
}
