#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// One memory area of a target chip as a HEX file fills it: every byte of the area, 0xFF
// where the file put nothing, and the loaded range [start, end) as offsets from base.
struct MemoryArea {
    MemoryArea(uint32_t base, uint32_t capacity);
    void clear();
    bool loaded() const { return end > start; }
    uint32_t byte_count() const { return end - start; }
    uint32_t word_count() const { return byte_count() / 2; }
    QByteArray loaded_bytes() const { return bytes.mid(int(start), int(byte_count())); }

    const uint32_t base;
    const uint32_t capacity;
    QByteArray bytes;
    uint32_t start = 0;
    uint32_t end = 0;
};

// BrixTool's Intel HEX reader, apart from Ombrel's loader: it knows only the two areas of
// the bootloader's chips, the program area 0x08000000-0x0801DFFF and the NVR area
// 0x1FFF8200-0x1FFF87FF, and places data by full address (upper address from type 2 or 4
// records plus the record's address). A data record shorter than 16 bytes is followed by
// 17 - length bytes of 0xFF, within its area, as the tools that made these files expect.
class FileOperate {
public:
    enum Result { success = 0, cannot_open = 1, format_error = 2, address_error = 3 };
    static constexpr qint64 max_file_size = 8 * 1024 * 1024;

    FileOperate();

    // Both replace what was loaded before; after a failure both areas are empty.
    int read_file(const QString &path);
    int read_text(const char *text, std::size_t size);

    // CRC-16/XMODEM over the loaded program bytes followed by the loaded NVR bytes.
    uint16_t check_value() const;

    MemoryArea program;
    MemoryArea nvr;

private:
    int parse(const char *text, std::size_t size);
};
