#pragma once

#include <cstddef>
#include <cstdint>

// Sizes of the buffers that carry the offline options from the window to the worker.
constexpr std::size_t FLASH_ARRAY_SIZE = 1024; // the first RECORD_SIZE bytes are sent
constexpr std::size_t RECORD_SIZE = 512;
constexpr std::size_t USER_DATA_SIZE = 0x1A00;
constexpr std::size_t SYSTEM_DATA_SIZE = 0x200;
constexpr int CUSTOM_WORDS = 32;

// Byte helpers for the record: multi-byte numbers are big-endian unless a field says
// otherwise; single-bit writes leave the other bits of the byte alone.
inline void put_be16(unsigned char *p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

inline void put_be32(unsigned char *p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

inline void put_le32(unsigned char *p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

inline std::uint16_t get_be16(const unsigned char *p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

inline std::uint32_t get_be32(const unsigned char *p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

inline bool bit_set(unsigned char byte, int bit)
{
    return (byte >> bit) & 1;
}

inline void put_bit(unsigned char &byte, int bit, bool on)
{
    if (on)
        byte = static_cast<unsigned char>(byte | (1u << bit));
    else
        byte = static_cast<unsigned char>(byte & ~(1u << bit));
}
