/*
 * Writes the D2XX trace log. open appends to a named file or turns tracing off. call and note each
 * write one flushed line while a file is open and do nothing otherwise. d2xx_status_name gives the
 * status text those lines show.
 */
#include "platform/d2xx_trace.h"

#include <cinttypes>

D2xxTrace::~D2xxTrace()
{
    close();
}

void D2xxTrace::close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

bool D2xxTrace::open(const std::string &path)
{
    // Closing first means a second open never leaves the earlier file open; an empty path leaves
    // tracing off and still counts as success.
    close();
    if (path.empty())
        return true;
    m_file = std::fopen(path.c_str(), "a");
    return m_file != nullptr;
}

void D2xxTrace::call(int64_t time_us, const std::string &call, FT_STATUS status, const unsigned char *data, size_t n)
{
    if (!m_file)
        return;
    std::fprintf(m_file, "%10" PRId64 " %s -> %s", time_us, call.c_str(), d2xx_status_name(status).c_str());
    if (data && n > 0) {
        std::fputs(" |", m_file);
        for (size_t i = 0; i < n; ++i)
            std::fprintf(m_file, " %02x", data[i]);
    }
    std::fputc('\n', m_file);
    // Flushed per line, so every call traced before the process stops has reached the file.
    std::fflush(m_file);
}

void D2xxTrace::note(int64_t time_us, const std::string &text)
{
    if (!m_file)
        return;
    std::fprintf(m_file, "%10" PRId64 " # %s\n", time_us, text.c_str());
    std::fflush(m_file);
}

std::string d2xx_status_name(FT_STATUS status)
{
    switch (status) {
    case FT_OK:
        return "FT_OK";
    case FT_INVALID_HANDLE:
        return "FT_INVALID_HANDLE";
    case FT_DEVICE_NOT_FOUND:
        return "FT_DEVICE_NOT_FOUND";
    case FT_DEVICE_NOT_OPENED:
        return "FT_DEVICE_NOT_OPENED";
    case FT_IO_ERROR:
        return "FT_IO_ERROR";
    case FT_INSUFFICIENT_RESOURCES:
        return "FT_INSUFFICIENT_RESOURCES";
    case FT_INVALID_PARAMETER:
        return "FT_INVALID_PARAMETER";
    default:
        return "status " + std::to_string(status);
    }
}
