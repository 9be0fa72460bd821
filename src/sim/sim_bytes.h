#pragma once

#include <QByteArray>

#include <cstdint>

// The emulator's byte helpers: numbers on the wire and in the programmer's memory are
// big-endian, and a frame's check byte counts the 1-bits of its data.

inline int sim_bit_count(uint8_t b)
{
    return __builtin_popcount(b);
}

inline uint16_t sim_be16(const QByteArray &bytes, int at)
{
    return uint16_t(uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]));
}

inline uint32_t sim_be32(const QByteArray &bytes, int at)
{
    return uint32_t(sim_be16(bytes, at)) << 16 | sim_be16(bytes, at + 2);
}

inline void sim_put16(QByteArray &out, uint16_t v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

inline void sim_put32(QByteArray &out, uint32_t v)
{
    sim_put16(out, uint16_t(v >> 16));
    sim_put16(out, uint16_t(v & 0xFFFF));
}
