#pragma once

// Our own declarations of the six calls of the FTDI D2XX interface that the programs use,
// with the meanings of that interface: every call returns a status, FT_OK on success;
// FT_Read waits until all n bytes came or the read time-out passed, and on a time-out
// still returns FT_OK with the short count in *got. The calls are served by the backend
// chosen at start-up (d2xx_backend.h).

#include <cstdint>

typedef void *FT_HANDLE;
typedef uint32_t FT_STATUS;
typedef uint32_t DWORD;

enum : FT_STATUS {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_OTHER_ERROR = 18,
};

enum : DWORD {
    FT_PURGE_RX = 1,
    FT_PURGE_TX = 2,
};

FT_STATUS FT_Open(int index, FT_HANDLE *handle);
FT_STATUS FT_Close(FT_HANDLE handle);
FT_STATUS FT_Read(FT_HANDLE handle, void *buffer, DWORD n, DWORD *got);
FT_STATUS FT_Write(FT_HANDLE handle, void *buffer, DWORD n, DWORD *written);
FT_STATUS FT_Purge(FT_HANDLE handle, DWORD mask);
FT_STATUS FT_SetTimeouts(FT_HANDLE handle, DWORD read_timeout_ms, DWORD write_timeout_ms);
