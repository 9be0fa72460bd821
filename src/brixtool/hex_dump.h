#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Lines of 16 bytes, "%08X: " then "%02X " per byte and "\r\n", the first line at address;
// a short last line is filled up with 0xFF.
QString hex_dump(uint32_t address, const QByteArray &bytes);
