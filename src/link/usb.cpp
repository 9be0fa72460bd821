/*
 * Wraps the D2XX handle in byte-level calls; open keeps or finds a device by handshake, and every
 * later call works on that handle and records the D2XX status and byte counts in the public
 * members.
 */
#include "link/usb.h"

USB::USB() = default;

USB::~USB()
{
    if (handle)
        FT_Close(handle);
}

bool USB::open()
{
    // An already open handle gets the default timeouts again and must still answer the handshake;
    // otherwise it is closed and the scan starts from index 0.
    if (handle) {
        status = FT_SetTimeouts(handle, DEFAULT_READ_TIMEOUT_MS, DEFAULT_WRITE_TIMEOUT_MS);
        if (handshake())
            return true;
        FT_Close(handle);
        handle = nullptr;
    }
    for (int index = 0; index < DEVICE_COUNT; ++index) {
        status = FT_Open(index, &handle);
        if (status != FT_OK) {
            handle = nullptr;
            continue;
        }
        status = FT_SetTimeouts(handle, DEFAULT_READ_TIMEOUT_MS, DEFAULT_WRITE_TIMEOUT_MS);
        if (handshake())
            return true;
        FT_Close(handle);
        handle = nullptr;
    }
    return false;
}

bool USB::close()
{
    if (!handle)
        return false;
    status = FT_Close(handle);
    if (status != FT_OK)
        return false;
    // If FT_Close fails, the handle stays set so close can be tried again.
    handle = nullptr;
    return true;
}

bool USB::write_byte(unsigned char byte)
{
    written = 0;
    status = FT_Write(handle, &byte, 1, &written);
    return status == FT_OK && written != 0;
}

bool USB::read_byte(unsigned char *byte)
{
    // *byte is written only on success, so the caller's value survives a timeout.
    unsigned char tmp = 0;
    got = 0;
    status = FT_Read(handle, &tmp, 1, &got);
    if (status != FT_OK || got == 0)
        return false;
    *byte = tmp;
    return true;
}

bool USB::write(const unsigned char *buffer, uint32_t n)
{
    written = 0;
    status = FT_Write(handle, const_cast<unsigned char *>(buffer), n, &written);
    return status == FT_OK && written >= n;
}

bool USB::read(unsigned char *buffer, uint32_t n)
{
    got = 0;
    status = FT_Read(handle, buffer, n, &got);
    return status == FT_OK && got >= n;
}

bool USB::read_ack()
{
    unsigned char reply = 0;
    return read_byte(&reply) && reply == ACK;
}

bool USB::send_command(unsigned char byte)
{
    return write_byte(byte) && read_ack();
}

bool USB::handshake()
{
    return send_command(HANDSHAKE);
}

bool USB::set_timeouts(uint32_t read_ms, uint32_t write_ms)
{
    status = FT_SetTimeouts(handle, read_ms, write_ms);
    return status == FT_OK;
}

bool USB::purge()
{
    status = FT_Purge(handle, PURGE_MASK);
    return status == FT_OK;
}

int USB::bit_count(unsigned char byte)
{
    int n = 0;
    // Each pass clears the lowest set bit: 0xB4 takes four passes.
    for (; byte; byte &= static_cast<unsigned char>(byte - 1))
        ++n;
    return n;
}
