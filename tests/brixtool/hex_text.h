/*
 * Builds Intel HEX text lines for test input. hex_record joins the count, the 16-bit address, the
 * type and the data, appends the two's-complement checksum and frames the line with ':' and CRLF.
 * hex_upper makes a type-4 upper-address record, and hex_end returns the fixed end record.
 */
#pragma once

#include <QByteArray>

// Intel HEX records written out here, independently of the readers under test.
inline QByteArray hex_record(int address, int type, const QByteArray &data)
{
    QByteArray body;
    body.append(char(data.size()));
    body.append(char(address >> 8 & 0xFF));
    body.append(char(address & 0xFF));
    body.append(char(type));
    body.append(data);
    int sum = 0;
    for (char c : body)
        sum += uint8_t(c);
    // Example: hex_upper(0x0800) gives the body 02 00 00 04 08 00, which sums to 0x0E, so the
    // checksum is 0x100 - 0x0E = 0xF2.
    body.append(char((0x100 - (sum & 0xFF)) & 0xFF));
    return ':' + body.toHex().toUpper() + "\r\n";
}

inline QByteArray hex_upper(int upper)
{
    QByteArray value;
    value.append(char(upper >> 8));
    value.append(char(upper & 0xFF));
    return hex_record(0, 4, value);
}

inline QByteArray hex_end()
{
    return ":00000001FF\r\n";
}
