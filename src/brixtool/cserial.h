#pragma once

#include <QString>

#include <memory>

class QSerialPort;

// A serial port with blocking, bounded transfers, in the manner of the bootloader's
// protocol: open and close around each command, exact-length reads and writes that give up
// after their time-outs, and a purge after every failed transfer so that the next command
// starts clean. Every failure leaves a readable text in error_text. Used by one thread at a
// time; the port object lives from open() to close() in the thread that opened it.
class CSerial {
public:
    static constexpr int max_transfer = 0x8000;

    // How long a transfer may take. A read fails when nothing or not everything arrived
    // within read_total_ms, or when a started reply pauses for more than read_interval_ms;
    // a write fails after write_total_ms.
    struct Timeouts {
        int read_interval_ms = 1000;
        int read_total_ms = 10000;
        int write_total_ms = 2000;
    };

    CSerial();
    virtual ~CSerial();
    CSerial(const CSerial &) = delete;
    CSerial &operator=(const CSerial &) = delete;

    // 1 on success, 0 with error_text; an open port is closed first.
    int open();
    void close();
    bool is_open() const { return m_port != nullptr; }
    // 1 when exactly n bytes came (n is capped at max_transfer, so more always fails).
    virtual int read(int n, unsigned char *buffer);
    // 1 when all n bytes were written.
    virtual int write(const unsigned char *buffer, int n);

    QString error_text;
    QString port;             // system name or path: ttyUSB0, /dev/ttyUSB0, COM3
    int baud_rate = 115200;
    int parity = 0;           // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int byte_size = 8;
    int stop_bits = 0;        // 0 one, 1 one and a half, 2 two
    bool cts_flow = false;
    int control_line_mode = 0; // DTR in bits 0-1, RTS in bits 2-3: 1 = line on
    Timeouts timeouts;

private:
    int fail(const QString &step, const QString &reason);
    void purge();

    std::unique_ptr<QSerialPort> m_port;
};
