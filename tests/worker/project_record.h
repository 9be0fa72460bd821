#pragma once

#include <QByteArray>

#include <cstdint>

// The record of a project stored in the emulated programmer, for the custom-data read-back:
// series, custom data of length bytes per chip at address, and channel k's custom words
// 0xk0 0xk1 ... from its first byte; the chip name ZKX-9999.
inline QByteArray project_record(int series, int length, uint32_t address)
{
    QByteArray r(512, '\0');
    r[9] = char(series);
    r[22] = char(0x20);
    for (int i = 0; i < 4; ++i)
        r[25 + i] = char(address >> (24 - 8 * i));
    r[29] = char(length);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 32; ++i)
            r[31 + 32 * k + i] = char((k + 1) << 4 | (i & 0x0F));
    r.replace(208, 8, QByteArray("ZKX-9999"));
    r[279] = char(0x0F);
    return r;
}
