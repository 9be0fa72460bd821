#pragma once

#include <cstdint>

#include "platform/d2xx.h"

// The byte pipe to the programmer: finds it among the D2XX devices by a one-byte
// handshake and offers blocking reads and writes that report plain success or failure.
// A transfer that moves fewer bytes than asked is a failure, even when D2XX says FT_OK.
// Used only from the worker thread.
class USB {
public:
    static constexpr unsigned char HANDSHAKE = 0xE0;
    static constexpr unsigned char ACK = 0x88;
    static constexpr int DEVICE_COUNT = 5;
    static constexpr uint32_t DEFAULT_READ_TIMEOUT_MS = 3000;
    static constexpr uint32_t DEFAULT_WRITE_TIMEOUT_MS = 3000;
    static constexpr uint32_t PURGE_MASK = FT_PURGE_RX | FT_PURGE_TX;

    USB();
    virtual ~USB();
    USB(const USB &) = delete;
    USB &operator=(const USB &) = delete;

    // Keeps an open device that still answers the handshake, else tries indices 0 to 4.
    bool open();
    bool close();
    bool write_byte(unsigned char byte);
    bool read_byte(unsigned char *byte);
    bool write(const unsigned char *buffer, uint32_t n);
    bool read(unsigned char *buffer, uint32_t n);
    bool read_ack();
    // Writes the byte and expects ACK; a failed write reads nothing.
    bool send_command(unsigned char byte);
    bool handshake();
    bool set_timeouts(uint32_t read_ms, uint32_t write_ms);
    bool purge();
    static int bit_count(unsigned char byte);

    FT_HANDLE handle = nullptr;
    FT_STATUS status = FT_OK; // of the last recorded D2XX call
    DWORD written = 0;        // count of the last FT_Write
    DWORD got = 0;            // count of the last FT_Read
};
