/*
 * Serves the D2XX calls through FtdiPort objects that an opener callback supplies, timing
 * everything with an injected millisecond clock. Each open device is a heap Device holding its
 * port and time-outs. Its address is the handle, and m_devices records the live ones, so each call
 * checks membership first and a stale handle gets FT_INVALID_HANDLE. Reads and writes loop over
 * transfers against one deadline per call and return FT_OK with a short count on time-out. Each
 * open, close, read, write, purge and time-out change is traced with the time since construction.
 */
#include "platform/d2xx_ftdi.h"

#include <algorithm>
#include <limits>

namespace {

// Until the program sets its own, a blocked call still ends.
constexpr DWORD default_timeout_ms = 3000;

std::string args(int index)
{
    return std::to_string(index);
}

} // namespace

// Owns its port; read_ms and write_ms are the per-device time-outs that set_timeouts changes.
struct FtdiBackend::Device {
    int index = 0;
    std::unique_ptr<FtdiPort> port;
    DWORD read_ms = default_timeout_ms;
    DWORD write_ms = default_timeout_ms;
};

FtdiBackend::FtdiBackend(FtdiOpener opener, MillisecondClock clock)
    : m_opener(std::move(opener)), m_clock(std::move(clock)), m_start_ms(m_clock())
{
}

FtdiBackend::~FtdiBackend()
{
    // Devices still open at destruction are freed here, and their ports with them.
    for (Device *d : m_devices)
        delete d;
}

int64_t FtdiBackend::trace_time_us() const
{
    // Microseconds since construction at millisecond resolution: the clock counts milliseconds, so
    // values step by 1000.
    return (m_clock() - m_start_ms) * 1000;
}

FtdiBackend::Device *FtdiBackend::device(FT_HANDLE handle) const
{
    // The handle is only cast here; a pointer absent from m_devices, such as a closed handle,
    // returns null and is never dereferenced.
    auto *d = static_cast<Device *>(handle);
    return m_devices.count(d) ? d : nullptr;
}

FT_STATUS FtdiBackend::open(int index, FT_HANDLE *handle)
{
    bool in_use = false;
    // A negative index never reaches the opener and reports not found; the opener sets in_use when
    // the device exists but is held elsewhere.
    std::unique_ptr<FtdiPort> port = index >= 0 ? m_opener(index, &in_use) : nullptr;
    if (!port) {
        // As D2XX says of a device that another process has open.
        const FT_STATUS status = in_use ? FT_DEVICE_NOT_OPENED : FT_DEVICE_NOT_FOUND;
        m_trace.call(trace_time_us(), "FT_Open(" + args(index) + ")", status);
        return status;
    }
    // Neither failure keeps the bridge from working, only slower or with stale bytes; the
    // trace says which.
    if (!port->set_latency_timer(latency_ms))
        m_trace.note(trace_time_us(), "device " + args(index) + ": the latency timer could not be set to 1 ms");
    if (!port->flush(true, true))
        m_trace.note(trace_time_us(), "device " + args(index) + ": its buffers could not be flushed at open");
    // From here the Device is owned through m_devices until close or destruction.
    auto *d = new Device;
    d->index = index;
    d->port = std::move(port);
    m_devices.insert(d);
    *handle = d;
    m_trace.call(trace_time_us(), "FT_Open(" + args(index) + ")", FT_OK);
    return FT_OK;
}

FT_STATUS FtdiBackend::close(FT_HANDLE handle)
{
    Device *d = device(handle);
    if (!d) {
        m_trace.call(trace_time_us(), "FT_Close", FT_INVALID_HANDLE);
        return FT_INVALID_HANDLE;
    }
    // Traced before the erase, while the device's index can still be read.
    m_trace.call(trace_time_us(), "FT_Close(" + args(d->index) + ")", FT_OK);
    m_devices.erase(d);
    // Deleting the Device releases its port; the handle is invalid from here on.
    delete d;
    return FT_OK;
}

FT_STATUS FtdiBackend::read(FT_HANDLE handle, unsigned char *buffer, DWORD n, DWORD *got)
{
    Device *d = device(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    // read_from always sets *got, so the trace can log the count and the bytes that came.
    const FT_STATUS status = read_from(d, buffer, n, got);
    m_trace.call(trace_time_us(),
                 "FT_Read(" + args(d->index) + ", " + std::to_string(n) + ") got " + std::to_string(*got), status,
                 buffer, *got);
    return status;
}

FT_STATUS FtdiBackend::read_from(Device *d, unsigned char *buffer, DWORD n, DWORD *got)
{
    // One deadline for the whole call; e.g. a read_ms of 100 begun at 5000 ms ends at 5100,
    // however many transfers it takes.
    const int64_t deadline = m_clock() + d->read_ms;
    DWORD count = 0;
    while (count < n) {
        // The port takes an int length, so a request beyond INT_MAX is served over several
        // transfers.
        const DWORD want = std::min<DWORD>(n - count, std::numeric_limits<int>::max());
        // One USB transfer never runs past the deadline of the whole read.
        d->port->set_read_timeout(static_cast<unsigned>(std::max<int64_t>(1, deadline - m_clock())));
        const int r = d->port->read(buffer + count, static_cast<int>(want));
        if (r < 0) {
            *got = count;
            return FT_IO_ERROR;
        }
        // The min keeps the count from growing past what was asked even if the port reports more.
        count += static_cast<DWORD>(std::min<int>(r, static_cast<int>(want)));
        // A time-out is not an error: the loop ends and FT_OK returns with the short count.
        if (count >= n || m_clock() >= deadline)
            break;
        // An empty transfer before the deadline pauses, so the loop does not spin on a silent
        // device.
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
    const FT_STATUS status = write_to(d, buffer, n, written);
    m_trace.call(trace_time_us(),
                 "FT_Write(" + args(d->index) + ", " + std::to_string(n) + ") wrote " + std::to_string(*written),
                 status, buffer, *written);
    return status;
}

FT_STATUS FtdiBackend::write_to(Device *d, const unsigned char *buffer, DWORD n, DWORD *written)
{
    // The write time-out is for the whole call, however many USB transfers carry it; when
    // it runs out, D2XX says FT_OK with the count that went.
    const int64_t deadline = m_clock() + d->write_ms;
    DWORD count = 0;
    while (count < n) {
        // Recomputed on each pass, so each transfer gets only what remains of the call's time-out.
        const int64_t left = deadline - m_clock();
        if (left <= 0)
            break;
        // Large writes go out in pieces of at most write_chunk bytes.
        const int chunk = static_cast<int>(std::min<DWORD>(n - count, write_chunk));
        const int r = d->port->write(buffer + count, chunk, static_cast<unsigned>(left));
        if (r < 0) {
            *written = count;
            return FT_IO_ERROR;
        }
        count += static_cast<DWORD>(std::min(r, chunk));
        // A short transfer means the port took no more in the time given; the call ends with the
        // count that went.
        if (r < chunk)
            break;
    }
    *written = count;
    return FT_OK;
}

FT_STATUS FtdiBackend::purge(FT_HANDLE handle, DWORD mask)
{
    Device *d = device(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    const bool receive = mask & FT_PURGE_RX;
    const bool transmit = mask & FT_PURGE_TX;
    // A mask with neither bit set succeeds without touching the port; otherwise the port's flush
    // result decides between OK and IO error.
    const FT_STATUS status = !receive && !transmit ? FT_OK : d->port->flush(receive, transmit) ? FT_OK : FT_IO_ERROR;
    m_trace.call(trace_time_us(), "FT_Purge(" + args(d->index) + ", " + std::to_string(mask) + ")", status);
    return status;
}

FT_STATUS FtdiBackend::set_timeouts(FT_HANDLE handle, DWORD read_ms, DWORD write_ms)
{
    Device *d = device(handle);
    if (!d)
        return FT_INVALID_HANDLE;
    // Only stored; read_from and write_to use them from their next call, and until then the 3000
    // ms defaults hold.
    d->read_ms = read_ms;
    d->write_ms = write_ms;
    m_trace.call(trace_time_us(),
                 "FT_SetTimeouts(" + args(d->index) + ", " + std::to_string(read_ms) + ", " + std::to_string(write_ms) +
                     ")",
                 FT_OK);
    return FT_OK;
}
