/*
 * Builds the byte streams a host sends to update a programmer's firmware, each paired with the
 * reply owed. firmware_update assembles them in order: the opening, the family header, the family
 * bytes, the switch-over, and then the main firmware when there is one. firmware_header_of seals
 * the header with two xmodem CRCs. main_frames_of packs the main firmware into five-byte frames
 * with a running check.
 */
#include "sim_firmware_streams.h"

namespace {

const QByteArray ack(1, char(0x88));

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Big-endian: 0x00012345 gives 00 01 23 45.
QByteArray be32(uint32_t v)
{
    QByteArray out;
    for (int i = 3; i >= 0; --i)
        out.append(char(v >> (8 * i)));
    return out;
}

// The CRC covers only the bytes before at and is written there high byte first.
void put_crc(QByteArray &bytes, int at)
{
    const uint16_t crc = xmodem(bytes.left(at));
    bytes[at] = char(crc >> 8);
    bytes[at + 1] = char(crc);
}

} // namespace

QByteArray firmware_header_of(const HostFirmware &f)
{
    QByteArray h(f.header_size, '\0');
    h[0] = char(0x44);
    h.replace(1, 4, be32(f.start));
    h.replace(5, 4, be32(uint32_t(f.family.size())));
    h[9] = char(0x02);
    h[10] = char(0x20);
    put_crc(h, 11);
    h[279] = char(0x0F);
    // Sealed last because this CRC covers every byte before it, including the first CRC and byte
    // 279; for a header size of 300 it lands at 298-299.
    put_crc(h, f.header_size - 2);
    return h;
}

QByteArray main_frames_of(const QByteArray &groups, int words)
{
    // Two bytes per word plus check bytes. For example, 5 words give 10 + 2 + 1 = 13, so three
    // five-byte frames are built and the last two bytes are cut.
    const int total = 2 * words + words / 2 + (words & 1);
    QByteArray out;
    uint8_t check = 0x36;
    for (int at = 0; out.size() < total; at += 4) {
        const QByteArray s = groups.mid(at, 4);
        // Each frame is the group reversed, followed by the XOR of its four bytes with the
        // previous check, starting from 0x36.
        check = uint8_t(s[0] ^ s[1] ^ s[2] ^ s[3] ^ check);
        out += QByteArray(1, s[3]) + s[2] + s[1] + s[0] + char(check);
    }
    return out.left(total);
}

WireScript firmware_update(const HostFirmware &f)
{
    QByteArray pairs;
    // Each family byte is followed by its count of set bits.
    for (char c : f.family)
        pairs += QByteArray(1, c) + char(ones(uint8_t(c)));
    // The header is sent from byte 9 because the address and length frames carry its bytes 1-8.
    // The switch-over's family byte gets its own reply byte instead of the acknowledgement.
    WireScript s = {
        {hex("03"), ack, "select"},
        {hex("36"), ack, "operate"},
        {hex("44"), ack, "vpp"},
        {hex("00"), ack, "start"},
        {framed(be32(f.start)), ack, "address"},
        {framed(be32(uint32_t(f.family.size()))), ack, "byte_sum"},
        {firmware_header_of(f).mid(9), ack, "firmware_header"},
        {pairs + hex("ff"), ack, "family_end"},
        {hex("5545"), ack, "switch_start"},
        {hex("03"), ack, "switch_confirm"},
        {QByteArray(1, char(f.family_byte)), hex("45"), "switch_over"},
    };
    // Without main firmware, the script ends at the switch-over.
    if (f.main.isEmpty())
        return s;
    const int words = f.main.size() / 2;
    const uint8_t high = uint8_t(words >> 8);
    // A word count of 0x0123 is sent as 01 23 14, the check being 0x23 ^ 0x36 ^ 0x01.
    const uint8_t low = uint8_t(words);
    s += WireScript{
        {hex("44"), ack, "main_select"},
        {hex("46"), ack, "main_mode"},
        {hex("00"), ack, "main_start"},
        {hex("36"), ack, "main_write"},
        {hex("000036"), ack, "main_address"},
        {QByteArray(1, char(high)) + char(low) + char(low ^ 0x36 ^ high), ack, "main_word_count"},
        {main_frames_of(f.main, words) + hex("ff"), ack, "main_end"},
    };
    return s;
}
