#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// The programmer's own firmware on the wire: the header that announces a family firmware,
// and the frames of the main firmware.

// Programmers whose firmware version (the status record's 16-bit value) is at most this
// take the short header.
constexpr int LAST_SHORT_HEADER_FIRMWARE = 3;
constexpr std::size_t SHORT_FIRMWARE_HEADER_SIZE = 300;
constexpr std::size_t FIRMWARE_HEADER_SIZE = 512;
// The header's first bytes repeat what the opening of the transfer sent: the voltage byte,
// then the address and byte-sum frames. The rest goes after the opening.
constexpr std::size_t FIRMWARE_HEADER_SENT_FROM = 9;

std::size_t firmware_header_size(int firmware_version);

// The header of a family firmware of length bytes from start, sized for the programmer's
// firmware version: zero-filled; 0x44, start and length (big-endian), 0x02, 0x20, the
// CRC-16/XMODEM of bytes 0-10; 0x0F at byte 279; the CRC of bytes 0 to size - 3 in the
// last two bytes.
QByteArray firmware_header(std::uint32_t start, std::uint32_t length, int firmware_version);

// The main firmware goes as 4-byte groups s0 s1 s2 s3, each sent s3 s2 s1 s0 and closed by
// a running check byte: s0 ^ s1 ^ s2 ^ s3 ^ the previous frame's check (the seed for the
// first). The programmer counts 2 * words + words / 2 bytes, one more for an odd count:
// exactly that many go, so the frame of an odd count's last word is cut after three bytes.
constexpr unsigned char MAIN_FIRMWARE_SEED = 0x36;

// 0x00 0x00 0x36.
QByteArray main_firmware_address_frame();
// High byte, low byte, low ^ 0x36 ^ high.
QByteArray main_firmware_count_frame(std::uint16_t words);
std::size_t main_firmware_byte_total(std::uint32_t words);
// The byte total of the frames of words 16-bit words from data. data holds every byte of
// the 4-byte groups those words touch (a cut frame still reads its whole group).
QByteArray main_firmware_frames(const unsigned char *data, std::uint32_t words);
