/*
 * Formats bytes as lines of an uppercase 8-digit address followed by 16 uppercase two-digit byte
 * values, padding a short last line with FF.
 */
#include "brixtool/hex_dump.h"

QString hex_dump(uint32_t address, const QByteArray &bytes)
{
    QString out;
    out.reserve(int((bytes.size() + 15) / 16 * 58));
    for (int line = 0; line < bytes.size(); line += 16) {
        out += QStringLiteral("%1: ").arg(address + uint32_t(line), 8, 16, QLatin1Char('0')).toUpper();
        for (int i = line; i < line + 16; ++i) {
            const uint8_t b = i < bytes.size() ? uint8_t(bytes[i]) : 0xFF;
            out += QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}
