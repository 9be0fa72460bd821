#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

// What a download leaves in the programmer, and what its offline burns change.
//
// The program project: the 512-byte record as the programmer rebuilt it (the voltage byte
// of the opening, the address and byte-sum frames as bytes 1-8, then the record bytes the
// host sent), the user-data block, the program's data bytes in the order they came on the
// wire (words high byte first) and the temperature-calibration firmware. The voice
// project: the voice header, rebuilt the same way, and the voice data in file order. A
// program download starts a new project: it drops the voice data of the last one.
//
// Offline burns (simulate_burns): a burn on a channel happens on the channels that record
// byte 279 bits 0-3 enable. With the burn-count limit (byte 10 bit 7) the channel's counter
// falls by one and a channel at 0 burns no more; with custom data (byte 22 bit 5) the
// channel's first custom-data word steps by the record's step increment (bytes 159-162,
// big-endian, modulo 2^32). Channel k's words are record bytes 31 + 32k to 62 + 32k. The
// stored record itself never changes: a verification compares what was sent.
//
// The 1024-byte record area a verification reads back:
//   0-511     the stored record (or voice header)
//   512-519   the four remaining burn counters, big-endian
//   520-647   the custom data as the burns left it (record bytes 31-158)
//   648-1023  0xFF
// An empty programmer, and the voice area before any voice download, read as 1024 x 0xFF.

constexpr int SIM_RECORD_SIZE = 512;
constexpr int SIM_RECORD_AREA_SIZE = 1024;
constexpr int SIM_CHANNELS = 4;
constexpr int SIM_CUSTOM_DATA_OFFSET = 31;
constexpr int SIM_CUSTOM_DATA_SIZE = 128;
// What the programmer's storage holds at most.
constexpr int SIM_USER_DATA_MAX = 6656;
constexpr int SIM_PROGRAM_CAPACITY = 0x40000;
constexpr int SIM_FIRMWARE_MAX = 0xFFFF;
constexpr int SIM_VOICE_MAX = 0x40000;

struct SimStoredProject {
    QByteArray record; // SIM_RECORD_SIZE bytes, or empty: no project stored
    QByteArray user_data;
    QByteArray program;
    QByteArray firmware;
    QByteArray voice_header; // SIM_RECORD_SIZE bytes, or empty: no voice data stored
    QByteArray voice;
    std::array<uint16_t, SIM_CHANNELS> counters{};
    QByteArray custom_data; // SIM_CUSTOM_DATA_SIZE bytes while a project is stored

    bool has_program() const { return record.size() == SIM_RECORD_SIZE; }
    bool has_voice() const { return voice_header.size() == SIM_RECORD_SIZE; }
    // The record enables custom data (byte 22 bit 5).
    bool custom_data_on() const;

    // Takes a downloaded program project: counters and custom data start from its record.
    void store_program(const QByteArray &rebuilt_record, const QByteArray &user_data_block,
                       const QByteArray &program_bytes, const QByteArray &firmware_bytes);
    void store_voice(const QByteArray &rebuilt_header, const QByteArray &voice_data);
    // n burns on every enabled channel.
    void simulate_burns(int n);

    // The ten bytes that follow the acknowledgement of command 5: the four counters, then
    // the program CRC-16 the record announced (bytes 23-24), all big-endian. An empty
    // programmer answers ten zero bytes.
    QByteArray counters_reply() const;
    // The 1024-byte area of the program project or of the voice project (layout above).
    QByteArray record_area() const;
    QByteArray voice_record_area() const;
};
