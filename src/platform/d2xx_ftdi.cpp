#include "platform/d2xx_ftdi.h"

#include <algorithm>
#include <limits>

// Until the program sets its own, a blocked call still ends.
constexpr DWORD default_timeout_ms = 3000;

struct FtdiBackend::Device {
    std::unique_ptr<FtdiPort> port;
    DWORD read_ms = default_timeout_ms;
    DWORD write_ms = default_timeout_ms;
};

FtdiBackend::FtdiBackend(FtdiOpener opener, MillisecondClock clock)
    : m_opener(std::move(opener)), m_clock(std::move(clock))
{
}

FtdiBackend::~FtdiBackend()
{
    for (Device *d : m_devices)
        delete d;
}

FtdiBackend::Device *FtdiBackend::device(FT_HANDLE handle) const
{
    auto *d = static_cast<Device *>(handle);
    return m_devices.count(d) ? d : nullptr;
}

FT_STATUS FtdiBackend::open(int index, FT_HANDLE *handle)
{
    if (index < 0)
        return FT_DEVICE_NOT_FOUND;
    std::unique_ptr<FtdiPort> port = m_opener(index);
    if (!port)
        return FT_DEVICE_NOT_FOUND;
    auto *d = new Device;
    d->port = std::move(port);
    m_devices.insert(d);
    *handle = d;
    return FT_OK;
}

FT_STATUS FtdiBackend::close(FT_HANDLE handle)
{
    Device *d = device(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    m_devices.erase(d);
    delete d;
    return FT_OK;
}

FT_STATUS FtdiBackend::read(FT_HANDLE handle, unsigned char *buffer, DWORD n, DWORD *got)
{
    Device *d = device(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    const int64_t deadline = m_clock() + d->read_ms;
    DWORD count = 0;
    while (count < n) {
        const DWORD want = std::min<DWORD>(n - count, std::numeric_limits<int>::max());
        // One USB transfer never runs past the deadline of the whole read.
        d->port->set_read_timeout(static_cast<unsigned>(std::max<int64_t>(1, deadline - m_clock())));
        const int r = d->port->read(buffer + count, static_cast<int>(want));
        if (r < 0) {
            *got = count;
            return FT_IO_ERROR;
        }
        count += static_cast<DWORD>(std::min<int>(r, static_cast<int>(want)));
        if (count >= n || m_clock() >= deadline)
            break;
        if (r == 0)
            d->port->pause();
    }
    *got = count;
    return FT_OK;
}

FT_STATUS FtdiBackend::write(FT_HANDLE handle, const unsigned char *buffer, DWORD n, DWORD *written)
{
    Device *d = device(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    if (n > static_cast<DWORD>(std::numeric_limits<int>::max()))
        return FT_INVALID_PARAMETER;
    const int r = d->port->write(buffer, static_cast<int>(n), d->write_ms);
    if (r < 0)
        return FT_IO_ERROR;
    *written = static_cast<DWORD>(std::min<int>(r, static_cast<int>(n)));
    return FT_OK;
}

FT_STATUS FtdiBackend::purge(FT_HANDLE handle, DWORD mask)
{
    Device *d = device(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    const bool receive = mask & FT_PURGE_RX;
    const bool transmit = mask & FT_PURGE_TX;
    if (!receive && !transmit)
        return FT_OK;
    return d->port->flush(receive, transmit) ? FT_OK : FT_IO_ERROR;
}

FT_STATUS FtdiBackend::set_timeouts(FT_HANDLE handle, DWORD read_ms, DWORD write_ms)
{
    Device *d = device(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    d->read_ms = read_ms;
    d->write_ms = write_ms;
    return FT_OK;
}
