#pragma once

// Firmware files for the tests: clearly synthetic bytes of our own, written as Intel HEX
// where the programmer's firmware lives (behind the flash window at 0x08000000). Nothing
// here is a programmer's firmware.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "../image/hex_records.h"

// size bytes from a seed, none of them 0xFF, so that the used area is exactly the bytes.
inline QByteArray synthetic_firmware(int size, int seed)
{
    QByteArray bytes(size, '\0');
    unsigned x = unsigned(seed) * 2654435761u + 1;
    for (char &b : bytes) {
        x = x * 1103515245u + 12345u;
        b = char((x >> 16) % 255);
    }
    return bytes;
}

// Intel HEX of bytes from offset at (below 0x20000) in the flash window, 16 bytes a record.
inline QByteArray firmware_hex(const QByteArray &bytes, int at = 0)
{
    QByteArray text;
    int base = -1;
    for (int i = 0; i < bytes.size(); i += 16) {
        const int address = at + i;
        if (address >> 16 != base) {
            base = address >> 16;
            text += hex_base(0x04, 0x0800 + base);
        }
        text += hex_record(address & 0xFFFF, 0x00, bytes.mid(i, 16));
    }
    return text + hex_eof();
}

inline bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The three files of a firmware folder; an empty text leaves that file out.
inline bool write_firmware_files(const QString &dir, const QByteArray &main_hex, const QByteArray &otp_hex,
                                 const QByteArray &flash_hex)
{
    QDir().mkpath(dir);
    const auto put = [&dir](const char *name, const QByteArray &text) {
        return text.isEmpty() || write_file(dir + QLatin1Char('/') + QLatin1String(name), text);
    };
    return put("Firmware_main.ihex", main_hex) && put("Firmware_OTP.ihex", otp_hex) &&
           put("Firmware_Flash.ihex", flash_hex);
}

// A folder with all three files: main firmware of main_size bytes, family firmwares of
// family_size bytes.
inline bool write_synthetic_firmware(const QString &dir, int main_size = 0x1000, int family_size = 0x600)
{
    return write_firmware_files(dir, firmware_hex(synthetic_firmware(main_size, 1)),
                                firmware_hex(synthetic_firmware(family_size, 2)),
                                firmware_hex(synthetic_firmware(family_size, 3)));
}
