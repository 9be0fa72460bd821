#pragma once

// Host byte streams of a download, a verification, the voice step and the stored-data
// check, built here from the protocol's description, with the replies a programmer owes
// them. The emulator's tests feed them and compare; nothing here comes from the host code.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

struct WireExchange {
    QByteArray host;  // the bytes the host writes (may be empty: it only reads)
    QByteArray reply; // what it reads back
    QString step;     // the programmer's step name for that reply ("" when none is owed)
};
using WireScript = QList<WireExchange>;

int ones(uint8_t b);
uint16_t xmodem(const QByteArray &bytes);

// What the host downloads: the record's fields the programmer acts on, and the data.
struct HostProject {
    int series = 5;
    uint8_t options = 0x61;       // record byte 10
    bool otp_byte_wide = true;    // OTP only: byte 10 bit 5
    bool user_data = false;       // record byte 173 bit 4 (flash)
    uint32_t start = 0;
    QByteArray program;           // image bytes; 16-bit chips hold each word low byte first
    QByteArray firmware;          // temperature-calibration firmware (byte 10 bit 2)
    QByteArray user_block;        // the user-data block, its size by series
    uint16_t program_crc = 0xBEEF; // record bytes 23-24
    uint16_t counter = 100;       // record bytes 271-278, all four channels
    uint8_t channels = 0x0F;      // record byte 279 bits 0-3
    uint8_t data_options = 0;     // record byte 22
    uint32_t step = 0;            // record bytes 159-162
    QByteArray custom_words;      // record bytes 31-158 (128 bytes, 0xFF when empty)
};

bool word_wide(const HostProject &p);
// The 512-byte record with its CRC, as the host completes it before sending.
QByteArray host_record(const HostProject &p);
// The voice header of a project's record with n voice bytes.
QByteArray voice_header(const QByteArray &record, const QByteArray &voice);

// Each part of the conversation, in the order the host has it.
WireScript connect_and_counters(const QByteArray &counters_reply);
WireScript download(const HostProject &p, const QByteArray &record);
WireScript voice_download(const QByteArray &header, const QByteArray &voice);
// area: the 1024 bytes owed; data: the program or voice bytes owed.
WireScript verification(const HostProject &p, const QByteArray &record, int channel, const QByteArray &area,
                        const QByteArray &program_back);
WireScript stored_data_check(const QByteArray &header, int channel, const QByteArray &area,
                             const QByteArray &voice_back);

// The program as the programmer sends it back: 16-bit chips high byte first.
QByteArray wire_order(const HostProject &p);
// The record area documented for the programmer: record, counters, custom data, 0xFF.
QByteArray record_area(const QByteArray &record, const uint16_t counters[4], const QByteArray &custom);
