#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class FileOperate;
class USB;

// The main dialog's commands to the target behind the programmer. Each writes its command
// byte and expects 0x88, sends the parameter frame [space][NVR flag][frequency] and expects
// 0x88, then its own fields. Addresses count 16-bit words of the area the NVR flag chooses.

struct TargetParams {
    uint8_t space = 64;    // 64 or 128
    uint8_t nvr = 0;       // 0 program area, 1 NVR area
    uint8_t frequency = 1; // 1, 10 or 20 (MHz)
};

// One log line (with its "\r\n"), its outcome, and text for the output pane.
struct TargetReport {
    bool ok = false;
    QString message;
    QString output;
};

TargetReport target_connect(USB &usb);
TargetReport target_read(USB &usb, const TargetParams &params);
TargetReport target_read_word(USB &usb, const TargetParams &params, uint16_t address);
TargetReport target_program_word(USB &usb, const TargetParams &params, uint16_t address, uint32_t data);
TargetReport target_erase(USB &usb, const TargetParams &params);

// The image of a DOWNLOAD: its bytes and where they go, in 16-bit words.
struct TargetImage {
    uint16_t start_words = 0;
    QByteArray bytes;
};
// The bootloader program has its fixed place: word 0x7800 (byte 0xF000).
constexpr uint16_t bootloader_start_words = 0x7800;
// The header carries the length in 16 bits.
constexpr int max_download_bytes = 0xFFFF;

// The loaded bytes of the area the NVR flag chooses, from an even offset; empty when that
// area holds nothing.
TargetImage target_image(const FileOperate &file, const TargetParams &params, bool bootloader_program);
// 12 bytes, 16-bit values low byte first: start in words, byte length, 0, word count
// ((length + 1) / 2), CRC-16/XMODEM of the bytes, 0.
QByteArray download_header(const TargetImage &image);
// The image must not be empty; one of more than max_download_bytes is refused before
// anything is sent.
TargetReport target_download(USB &usb, const TargetParams &params, const TargetImage &image);
