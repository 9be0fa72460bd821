#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <functional>

#include "brixtool/boot_frames.h"

class CSerial;

// What one bootloader command leaves for the operator: one log line, success or failure,
// and what it brought back.
struct BootReport {
    bool ok = false;
    QString message;          // the log line, with its "\r\n"
    bool port_failed = false; // the port could not be opened: "串口打开错误!" in a message box
    QString value;            // read: the new text of the data field
    QByteArray data;          // read all: the bytes received
};
Q_DECLARE_METATYPE(BootReport)

// The serial settings of every command: 256000 baud, 8 data bits, no parity, one stop bit,
// no flow control, DTR and RTS off.
constexpr int boot_baud_rate = 256000;

// Opens the port, runs the command and closes the port again.
BootReport boot_on_port(CSerial &serial, const QString &port, const std::function<BootReport(CSerial &)> &command);

BootReport boot_connect(CSerial &serial);
BootReport boot_protect(CSerial &serial, const boot::ProtectCommand &command);
BootReport boot_erase(CSerial &serial, uint32_t sector_address);
BootReport boot_read(CSerial &serial, uint32_t address, boot::Mode mode);
BootReport boot_write(CSerial &serial, uint32_t address, boot::Mode mode, uint32_t value);
BootReport boot_read_all(CSerial &serial);

// The download's pacing: the bootloader programs each byte as it comes and needs
// byte_pause_us after it. With 0 the bytes go out in blocks (the same bytes on the line).
struct DownloadPacing {
    int byte_pause_us = 1000;
};
// Reports how many of the bytes have been sent, from time to time and at the end.
using DownloadProgress = std::function<void(int sent, int total)>;
// The seconds a download has left at the pace it kept so far, rounded up.
int remaining_seconds(int sent, int total, int64_t elapsed_ms);
// Sends the program bytes (from 0x08000000 on) and their CRC; program must not be empty.
BootReport boot_download(CSerial &serial, const QByteArray &program, const DownloadPacing &pacing,
                         const DownloadProgress &progress);
