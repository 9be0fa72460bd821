#pragma once

#include <cstdint>

#include "platform/d2xx.h"

// BrixTool's pipe to the programmer: a smaller relative of Ombrel's, with its own handshake
// byte (0xE4, answered by 0x88), time-outs of 1000/1000 ms and no purge. A transfer that
// moves fewer bytes than asked is a failure even when D2XX says FT_OK. Used by one thread
// at a time: the dialog's, or the firmware update's while the dialog waits.
class USB {
public:
    static constexpr unsigned char HANDSHAKE = 0xE4;
    static constexpr unsigned char ACK = 0x88;
    static constexpr int DEVICE_COUNT = 5;
    static constexpr DWORD TIMEOUT_MS = 1000;

    USB() = default;
    virtual ~USB();
    USB(const USB &) = delete;
    USB &operator=(const USB &) = delete;

    // Keeps an open device that still answers the handshake, else tries indices 0 to 4;
    // the first that answers stays open. 1 on success, 0 on failure.
    int open();
    bool write(const unsigned char *data, DWORD n);
    bool read(unsigned char *data, DWORD n);
    bool read4(unsigned char *data) { return read(data, 4); }
    bool read_ack();
    // Writes one byte and expects ACK; a failed write reads nothing.
    bool send_command(unsigned char byte);
    bool set_timeouts(DWORD read_ms, DWORD write_ms);
    static int bit_count(unsigned char b);

    FT_HANDLE handle = nullptr;
    FT_STATUS status = FT_OK; // of the last D2XX call
    DWORD written = 0;        // by the last write
    DWORD got = 0;            // by the last read

private:
    bool handshake();
};
