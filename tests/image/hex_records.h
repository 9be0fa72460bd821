/*
 * Builds Intel HEX lines for tests: hex_record packs count, big-endian address, type and data,
 * adds a checksum and hex-encodes in upper case; the other two wrap it.
 */
#pragma once

#include <QByteArray>

// Intel HEX records for tests, with a correct checksum unless told to spoil it.
inline QByteArray hex_record(int address, int type, const QByteArray &data, int checksum_error = 0)
{
    QByteArray body;
    body.append(char(data.size()));
    body.append(char(address >> 8));
    body.append(char(address));
    body.append(char(type));
    body += data;
    unsigned sum = 0;
    for (char c : body)
        sum += static_cast<unsigned char>(c);
    // The checksum makes all bytes sum to zero mod 256; checksum_error is added on top, so 1
    // spoils it by one.
    body.append(char((0x100 - (sum & 0xFF) + unsigned(checksum_error)) & 0xFF));
    return QByteArray(":") + body.toHex().toUpper() + "\r\n";
}

inline QByteArray hex_eof()
{
    return hex_record(0, 0x01, QByteArray());
}

inline QByteArray hex_base(int type, int value)
{
    return hex_record(0, type, QByteArray::fromHex(QByteArray::number(value, 16).rightJustified(4, '0')));
}
