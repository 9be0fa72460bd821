#pragma once

#include <memory>

#include "platform/d2xx.h"

// What serves the D2XX calls: real programmers through libftdi, or the in-process
// programmer emulator. One backend is installed at start-up; handles are the backend's
// own and are never null for an open device.
class D2xxBackend {
public:
    virtual ~D2xxBackend() = default;
    virtual FT_STATUS open(int index, FT_HANDLE *handle) = 0;
    virtual FT_STATUS close(FT_HANDLE handle) = 0;
    virtual FT_STATUS read(FT_HANDLE handle, unsigned char *buffer, DWORD n, DWORD *got) = 0;
    virtual FT_STATUS write(FT_HANDLE handle, const unsigned char *buffer, DWORD n, DWORD *written) = 0;
    virtual FT_STATUS purge(FT_HANDLE handle, DWORD mask) = 0;
    virtual FT_STATUS set_timeouts(FT_HANDLE handle, DWORD read_ms, DWORD write_ms) = 0;
};

// Replaces the backend (null: none, every open fails). Devices opened through the old
// backend must be closed before.
void set_d2xx_backend(std::unique_ptr<D2xxBackend> backend);
D2xxBackend *d2xx_backend();

// How many FT_Open calls since start-up found their device held by another process: after a
// connection that found no programmer, this tells "in use" from "not there".
int d2xx_opens_refused_in_use();
