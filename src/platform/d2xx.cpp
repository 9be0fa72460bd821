/*
 * Routes each D2XX call to the one backend installed for the process. Null handles, buffers or
 * count pointers are rejected before the backend sees them, and with no backend the calls answer
 * as for a missing device. Output handles and counts are cleared first, so callers read null or
 * zero after any failure. FT_Open also counts refusals of a device held by another process.
 */
#include "platform/d2xx.h"

#include "platform/d2xx_backend.h"

#include <atomic>

namespace {

std::unique_ptr<D2xxBackend> &installed()
{
    // Function-local static: created on first use and kept for the process; assigning a new
    // backend destroys the previous one.
    static std::unique_ptr<D2xxBackend> backend;
    return backend;
}

// Opens happen on the worker's thread; a window may ask from its own.
std::atomic<int> &refused_in_use()
{
    static std::atomic<int> count{0};
    return count;
}

} // namespace

int d2xx_opens_refused_in_use()
{
    return refused_in_use();
}

void set_d2xx_backend(std::unique_ptr<D2xxBackend> backend)
{
    installed() = std::move(backend);
}

D2xxBackend *d2xx_backend()
{
    return installed().get();
}

FT_STATUS FT_Open(int index, FT_HANDLE *handle)
{
    if (!handle)
        return FT_INVALID_PARAMETER;
    *handle = nullptr;
    D2xxBackend *backend = d2xx_backend();
    // With no backend installed, every open fails as though no device were there.
    const FT_STATUS status = backend ? backend->open(index, handle) : FT_DEVICE_NOT_FOUND;
    // D2XX's answer for a device that another process has open.
    if (status == FT_DEVICE_NOT_OPENED)
        ++refused_in_use();
    return status;
}

FT_STATUS FT_Close(FT_HANDLE handle)
{
    D2xxBackend *backend = d2xx_backend();
    return backend && handle ? backend->close(handle) : FT_INVALID_HANDLE;
}

FT_STATUS FT_Read(FT_HANDLE handle, void *buffer, DWORD n, DWORD *got)
{
    // Zeroed before any check, so an early failure still leaves a defined count.
    if (got)
        *got = 0;
    D2xxBackend *backend = d2xx_backend();
    // Handle problems are reported before parameter problems.
    if (!backend || !handle)
        return FT_INVALID_HANDLE;
    if (!buffer || !got)
        return FT_INVALID_PARAMETER;
    return backend->read(handle, static_cast<unsigned char *>(buffer), n, got);
}

FT_STATUS FT_Write(FT_HANDLE handle, void *buffer, DWORD n, DWORD *written)
{
    if (written)
        *written = 0;
    D2xxBackend *backend = d2xx_backend();
    if (!backend || !handle)
        return FT_INVALID_HANDLE;
    if (!buffer || !written)
        return FT_INVALID_PARAMETER;
    return backend->write(handle, static_cast<const unsigned char *>(buffer), n, written);
}

FT_STATUS FT_Purge(FT_HANDLE handle, DWORD mask)
{
    D2xxBackend *backend = d2xx_backend();
    // Passed straight to the backend once both the backend and the handle are present.
    return backend && handle ? backend->purge(handle, mask) : FT_INVALID_HANDLE;
}

FT_STATUS FT_SetTimeouts(FT_HANDLE handle, DWORD read_timeout_ms, DWORD write_timeout_ms)
{
    D2xxBackend *backend = d2xx_backend();
    return backend && handle ? backend->set_timeouts(handle, read_timeout_ms, write_timeout_ms) : FT_INVALID_HANDLE;
}
