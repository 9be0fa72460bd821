#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/d2xx.h"

// One line per D2XX call, the same for every backend: the time in microseconds (virtual
// for the emulator, since the backend was made for real bridges), the call with its
// arguments, its status and the bytes it moved:
//        1000 FT_Write(0, 1) wrote 1 -> FT_OK | e0
// Backends add notes for what happens beside the calls (a latency timer that could not be
// set). Tracing is off until a file is opened.
class D2xxTrace {
public:
    D2xxTrace() = default;
    ~D2xxTrace();
    D2xxTrace(const D2xxTrace &) = delete;
    D2xxTrace &operator=(const D2xxTrace &) = delete;

    // Appends to the file; an empty path turns tracing off. False when it cannot be written.
    bool open(const std::string &path);
    bool active() const { return m_file != nullptr; }

    void call(int64_t time_us, const std::string &call, FT_STATUS status, const unsigned char *data = nullptr,
              size_t n = 0);
    void note(int64_t time_us, const std::string &text);

private:
    void close();
    std::FILE *m_file = nullptr;
};

std::string d2xx_status_name(FT_STATUS status);
