/*
 * Builds, from big-endian field helpers and two checks, the exchanges a host has with a
 * programmer, each with the reply owed. The two checks are a per-byte set-bit count and an xmodem
 * CRC. host_record and voice_header produce the 512-byte records, each sealed with a CRC at bytes
 * 510-511. download, voice_download, verification and stored_data_check each start with opening,
 * send their record from byte 9, and then append data or read replies. wire_order and record_area
 * give the replies a verification expects back.
 */
#include "sim_host_streams.h"

namespace {

const QByteArray ack(1, char(0x88));
// 0x40000 - 0x3FC00 = 0x400, so everything past the split lies in the area's last KiB.
constexpr int VOICE_SPLIT = 0x3FC00;
constexpr int VOICE_AREA = 0x40000;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Writes value big-endian over bytes count bytes: value 0x1234 with bytes 2 at 23 puts 12 at 23
// and 34 at 24.
void put(QByteArray &record, int at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        record[at + i] = char(value >> (8 * (bytes - 1 - i)));
}

uint32_t get(const QByteArray &record, int at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | uint8_t(record[at + i]);
    return v;
}

// The check byte is the total set bits of the four bytes, at most 32. For example, 00 00 01 FF
// gives 1 + 8 = 9.
QByteArray framed(const QByteArray &four)
{
    int sum = 0;
    for (char c : four)
        sum += ones(uint8_t(c));
    return four + QByteArray(1, char(sum));
}

// Each byte is followed by its set-bit count, doubling the length.
QByteArray pairs(const QByteArray &data)
{
    QByteArray out;
    out.reserve(2 * data.size());
    for (char c : data) {
        out.append(c);
        out.append(char(ones(uint8_t(c))));
    }
    return out;
}

// Must run after every field is set, because the CRC covers bytes 0-509.
void seal(QByteArray &record)
{
    put(record, 510, xmodem(record.left(510)), 2);
}

// Command 3 with an operate byte, the chip's voltage, start and the two header frames.
WireScript opening(uint8_t operate, uint8_t vpp, const QByteArray &address, const QByteArray &byte_sum)
{
    return {
        {hex("03"), ack, "select"},
        {QByteArray(1, char(operate)), ack, "operate"},
        {QByteArray(1, char(vpp)), ack, "vpp"},
        {hex("00"), ack, "start"},
        {framed(address), ack, "address"},
        {framed(byte_sum), ack, "byte_sum"},
    };
}

// The OTP family's storage frames carry only header bytes 1 and 3 of each field, after
// two zero bytes; the header takes them from record bytes 3-4 and 7-8.
QByteArray header_field(const QByteArray &record, int at, bool otp)
{
    return otp ? QByteArray(2, '\0') + record.mid(at + 2, 2) : record.mid(at, 4);
}

} // namespace

// Counts set bits, giving 0 to 8.
int ones(uint8_t b)
{
    int n = 0;
    for (int i = 0; i < 8; ++i)
        n += (b >> i) & 1;
    return n;
}

// CRC-16 with polynomial 0x1021 and initial value 0, taken most significant bit first.
uint16_t xmodem(const QByteArray &bytes)
{
    uint16_t crc = 0;
    for (char c : bytes) {
        crc ^= uint16_t(uint8_t(c) << 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? uint16_t(crc << 1 ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc;
}

bool word_wide(const HostProject &p)
{
    // For the OTP series 1, word width follows otp_byte_wide. Otherwise only series 2 and 4 are
    // word-wide.
    return p.series == 1 ? !p.otp_byte_wide : p.series == 2 || p.series == 4;
}

QByteArray host_record(const HostProject &p)
{
    QByteArray r(512, '\0');
    r[0] = char(0x44);
    put(r, 1, p.start, 4);
    // For word-wide chips the length counts words, so 1000 program bytes give 500.
    put(r, 5, uint32_t(word_wide(p) ? p.program.size() / 2 : p.program.size()), 4);
    r[9] = char(p.series);
    // For OTP, bit 5 is forced to otp_byte_wide: options 0x61 with otp_byte_wide false give 0x41.
    // Other series send options unchanged.
    r[10] = char(p.series == 1 ? (p.otp_byte_wide ? p.options | 0x20 : p.options & ~0x20) : p.options);
    r[22] = char(p.data_options);
    put(r, 23, p.program_crc, 2);
    put(r, 164, p.program_crc, 2);
    // With no custom words, the 128 bytes are all 0xFF.
    r.replace(31, 128, p.custom_words.isEmpty() ? QByteArray(128, char(0xFF)) : p.custom_words);
    put(r, 159, p.step, 4);
    if (p.user_data)
        r[173] = char(0x10);
    put(r, 180, uint32_t(p.firmware.size()), 2);
    QByteArray name("ZKC-3001");
    r.replace(208, name.size(), name);
    for (int k = 0; k < 4; ++k)
        put(r, 271 + 2 * k, p.counter, 2);
    r[279] = char(p.channels);
    put(r, 294, 0xFFFFFFFF, 4);
    // Sealed last so the CRC covers the name, counters and channels.
    seal(r);
    return r;
}

QByteArray voice_header(const QByteArray &record, const QByteArray &voice)
{
    QByteArray h(512, '\0');
    h.replace(0, 294, record.left(294));
    // These writes land inside the copied part and override the record's fields there, so their
    // order after the copy matters.
    put(h, 287, uint32_t(voice.size()), 4);
    put(h, 23, xmodem(voice), 2);
    put(h, 164, xmodem(voice), 2);
    put(h, 1, 0x40000000, 4);
    put(h, 294, 0xFFFFFFFF, 4);
    // The tail CRC covers the bytes past the split, and is 0 when the voice fits before it.
    put(h, 298, voice.size() > VOICE_SPLIT ? xmodem(voice.mid(VOICE_SPLIT)) : 0, 2);
    seal(h);
    return h;
}

WireScript connect_and_counters(const QByteArray &counters_reply)
{
    // The second exchange writes 00 04 and expects nothing back. The last writes nothing and only
    // reads the counters.
    return {
        {hex("e0"), ack, "hello"},
        {hex("0004"), QByteArray(), QString()},
        {hex("05"), ack, "counters"},
        {QByteArray(), counters_reply, "counters_data"},
    };
}

WireScript download(const HostProject &p, const QByteArray &record)
{
    const bool otp = p.series == 1;
    // The voltage byte is record byte 0.
    WireScript s = opening(0x36, uint8_t(record[0]), header_field(record, 1, otp), header_field(record, 5, otp));
    s.append({record.mid(9), ack, "record"});
    QByteArray data;
    // User data goes ahead of the program.
    if (p.user_data)
        data += pairs(p.user_block);
    if (word_wide(p)) {
        // Each word is sent high byte first, followed by the sum of both bytes' set bits. An odd
        // last byte is not sent.
        for (int i = 0; i + 1 < p.program.size(); i += 2) {
            const uint8_t low = uint8_t(p.program[i]);
            const uint8_t high = uint8_t(p.program[i + 1]);
            data += char(high);
            data += char(low);
            data += char(ones(high) + ones(low));
        }
    } else {
        data += pairs(p.program);
    }
    s.append({data + hex("ff"), ack, "end"});
    // OTP and series 2 end after the end byte.
    if (otp || p.series == 2)
        return s;
    // Without option bit 2, a lone 55 closes the download with no reply. With it, the firmware
    // follows and no 55 is sent.
    if (!(p.options & 0x04)) {
        s.append({hex("55"), QByteArray(), QString()});
        return s;
    }
    // The length is rounded up to even. For example, 1001 bytes give 1002 = 0x3EA, sent as 03 EA
    // 07, since 0x03 has 2 set bits and 0xEA has 5.
    const int even = p.firmware.size() + (p.firmware.size() & 1);
    const uint8_t high = uint8_t(even >> 8);
    const uint8_t low = uint8_t(even);
    QByteArray firmware = p.firmware;
    if (firmware.size() < even)
        firmware.append(char(0xFF)); // the firmware image's fill
    s.append({hex("aa") + char(high) + char(low) + char(ones(high) + ones(low)), ack, "firmware_length"});
    s.append({pairs(firmware) + hex("ff"), ack, "firmware_end"});
    return s;
}

WireScript voice_download(const QByteArray &header, const QByteArray &voice)
{
    WireScript s = opening(0x36, uint8_t(header[0]), header.mid(1, 4), header.mid(5, 4));
    s.append({header.mid(9), ack, "voice_record"});
    // The tail is sent before the head. A voice of 0x3FD00 bytes gives a 0x100-byte tail padded
    // with 0x300 FF bytes to 0x400.
    if (voice.size() > VOICE_SPLIT) {
        // The voice buffer's last KiB, padding after the data included.
        QByteArray tail = voice.mid(VOICE_SPLIT);
        tail.append(QByteArray(VOICE_AREA - voice.size(), char(0xFF)));
        s.append({hex("37"), ack, "voice_tail_command"});
        s.append({pairs(tail), ack, "voice_tail"});
    }
    s.append({pairs(voice.left(VOICE_SPLIT)) + hex("ff"), ack, "voice_end"});
    s.append({hex("55"), QByteArray(), QString()});
    return s;
}

WireScript verification(const HostProject &p, const QByteArray &record, int channel, const QByteArray &area,
                        const QByteArray &program_back)
{
    QByteArray address(4, '\0');
    QByteArray byte_sum(4, '\0');
    const uint32_t start = get(record, 1, 4);
    // Series 3 and 4 address by four-byte units and send only the low byte of start / 4, in the
    // last position.
    if (p.series == 3 || p.series == 4)
        address[3] = char((start / 4) & 0xFF);
    else
        put(address, 0, start, 4);
    const uint32_t length = uint32_t(word_wide(p) ? p.program.size() / 2 : p.program.size());
    byte_sum[1] = char(length >> 8);
    // The length goes into bytes 1 and 3 only. For example, 0x1234 gives 00 12 00 34, and OTP
    // frames send it as 00 00 12 34.
    byte_sum[3] = char(length);
    const bool otp = p.series == 1;
    const QByteArray address_frame = otp ? QByteArray(2, '\0') + address.at(1) + address.at(3) : address;
    const QByteArray sum_frame = otp ? QByteArray(2, '\0') + byte_sum.at(1) + byte_sum.at(3) : byte_sum;
    // The operate byte names the channel, so channel 2 gives 0x2E.
    WireScript s = opening(uint8_t(0x2C + channel), uint8_t(record[0]), address_frame, sum_frame);
    s.append({record.mid(9), ack, "verify_record"});
    // The host writes nothing here and reads the whole area, then the program when it is owed.
    s.append({QByteArray(), area, "record_area"});
    if (!program_back.isEmpty())
        s.append({QByteArray(), program_back, "program_data"});
    s.append({hex("ff"), ack, "verify_end"});
    return s;
}

WireScript stored_data_check(const QByteArray &header, int channel, const QByteArray &area, const QByteArray &voice_back)
{
    // Unlike verification, the header's own bytes 1-8 are sent unchanged.
    WireScript s = opening(uint8_t(0x2C + channel), uint8_t(header[0]), header.mid(1, 4), header.mid(5, 4));
    s.append({header.mid(9), ack, "voice_check_record"});
    s.append({QByteArray(), area, "voice_record_area"});
    if (!voice_back.isEmpty())
        s.append({QByteArray(), voice_back, "voice_check_data"});
    s.append({hex("ff"), ack, "voice_check_end"});
    return s;
}

QByteArray wire_order(const HostProject &p)
{
    if (!word_wide(p))
        return p.program;
    QByteArray out = p.program;
    // Swaps each byte pair. An odd last byte stays in place.
    for (int i = 0; i + 1 < out.size(); i += 2) {
        const char low = out.at(i);
        out[i] = out.at(i + 1);
        out[i + 1] = low;
    }
    return out;
}

QByteArray record_area(const QByteArray &record, const uint16_t counters[4], const QByteArray &custom)
{
    // The layout is record in bytes 0-511, counters big-endian in 512-519, custom data from 520,
    // and 0xFF in the rest.
    QByteArray area(1024, char(0xFF));
    area.replace(0, 512, record);
    for (int k = 0; k < 4; ++k)
        put(area, 512 + 2 * k, counters[k], 2);
    area.replace(520, 128, custom);
    return area;
}
