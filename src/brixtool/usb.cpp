/*
 * Wraps a D2XX handle. open looks for a device that answers the handshake byte with ACK. The read,
 * write and command helpers turn D2XX status and byte counts into a plain success or failure,
 * keeping the details in status, written and got.
 */
#include "brixtool/usb.h"

USB::~USB()
{
    if (handle)
        FT_Close(handle);
}

bool USB::handshake()
{
    return set_timeouts(TIMEOUT_MS, TIMEOUT_MS) && send_command(HANDSHAKE);
}

int USB::open()
{
    if (handle) {
        // A handle kept from before is reused only while the device still answers; otherwise it is
        // closed and the search starts again from index 0.
        if (handshake())
            return 1;
        FT_Close(handle);
        handle = nullptr;
    }
    for (int index = 0; index < DEVICE_COUNT; ++index) {
        status = FT_Open(index, &handle);
        if (status != FT_OK) {
            handle = nullptr;
            continue;
        }
        if (handshake())
            return 1;
        FT_Close(handle);
        handle = nullptr;
    }
    return 0;
}

bool USB::write(const unsigned char *data, DWORD n)
{
    written = 0;
    status = FT_Write(handle, const_cast<unsigned char *>(data), n, &written);
    return status == FT_OK && written >= n;
}

bool USB::read(unsigned char *data, DWORD n)
{
    got = 0;
    status = FT_Read(handle, data, n, &got);
    return status == FT_OK && got >= n;
}

bool USB::read_ack()
{
    unsigned char reply = 0;
    return read(&reply, 1) && reply == ACK;
}

bool USB::send_command(unsigned char byte)
{
    return write(&byte, 1) && read_ack();
}

bool USB::set_timeouts(DWORD read_ms, DWORD write_ms)
{
    status = FT_SetTimeouts(handle, read_ms, write_ms);
    return status == FT_OK;
}

int USB::bit_count(unsigned char b)
{
    int n = 0;
    // Each pass clears the lowest set bit, so the loop runs once per set bit: 0x0B takes three
    // passes.
    for (; b; b &= static_cast<unsigned char>(b - 1))
        ++n;
    return n;
}
