#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "config/chip_settings.h"

struct ImageBuffer;

// The configuration package (.varnel): everything a production line needs for one job,
// byte after byte:
//
//   0 .. 299    the offline record as a download prepares it
//   300         the burn-count flag (1: add the new count to what the programmer holds)
//   301         the channel mode (0, or 2 for the voice chips' voice data)
//   302 ..      the user-data area (USER_DATA_SIZE bytes), only when record byte 0xAD bit 4
//               is set
//   next        the program: its used area, record bytes 1..8 giving where and how long
//   next        the voice data, only for voice chips with a non-zero channel mode; its
//               length is record bytes 0x11F..0x122
constexpr std::size_t PACKAGE_RECORD_SIZE = 300;
constexpr std::size_t PACKAGE_HEAD_SIZE = 302;

// What a package is made of. user_data and voice may be null when the record does not
// ask for them.
struct PackageSource {
    const unsigned char *record = nullptr;
    unsigned char burn_times_add = 0;
    int channel_mode = 0;
    const unsigned char *user_data = nullptr; // USER_DATA_SIZE bytes
    const ImageBuffer *image = nullptr;
    const unsigned char *voice = nullptr;
    std::uint32_t voice_length = 0;
};

// The package bytes; empty when a part the record asks for is missing or does not fit
// its buffer (a program outside its array, less voice data than the record names).
QByteArray build_package(const PackageSource &source);

// The channel mode a package keeps: 2 when the record carries voice data (a voice chip's
// voice data takes channels 2 and 4), else the channel mode given.
int package_channel_mode(const unsigned char *record, int channel_mode);

// The file a package is written to: the name chosen, with ".varnel" appended unless it
// ends so already.
inline QString package_output_path(const QString &chosen)
{
    const QString suffix = QStringLiteral(".varnel");
    return chosen.endsWith(suffix) ? chosen : chosen + suffix;
}

// What is said of a package that cannot be written: after its path when the file cannot
// be created, alone when not all of it was written.
inline QString package_not_created_text()
{
    return QStringLiteral("文件创建失败，请检查目录权限");
}
// What is said after the path of a package that cannot be opened.
inline QString package_not_opened_text()
{
    return QStringLiteral("文件打开失败，请检查目录权限");
}
inline QString package_not_written_text()
{
    return QStringLiteral("文件写入失败，数据未完全写入");
}

// Whether the record carries the voice data for the channel mode given.
bool package_has_voice(const unsigned char *record, int channel_mode);

// The largest file a package can be: head, user data, a program filling the image's
// loadable part and a full voice memory.
std::size_t package_size_limit();

// Settings of the catalogue's chip of that name; false when the catalogue lacks it.
using ChipLookup = std::function<bool(const QString &name, ChipSettings &out)>;

struct Package {
    std::array<unsigned char, PACKAGE_RECORD_SIZE> record{};
    unsigned char burn_times_add = 0;
    int channel_mode = 0;
    std::vector<unsigned char> user_data; // USER_DATA_SIZE bytes when the record has it, else empty
    ChipSettings chip;                    // the catalogue's chip the package names
    std::uint32_t start_address = 0;
    std::uint32_t length = 0;             // program bytes
    QByteArray program;
    QByteArray voice;
    QString program_name;                 // the record's text field: the program file it was made from
};

// Reads a package and checks it against its own fields and the catalogue. Returns the
// message key of the first problem, empty when out holds a package that may be used:
// the chip is in the catalogue with the same type and memory size, the program lies
// inside the chip's memory and the image, program and voice data are complete and the
// program matches its check number. A user-data area cut short reads as zeros.
QString read_package(const QByteArray &file, const ChipLookup &lookup, Package &out);

// The bytes of the package file at path, read no further than one byte past the largest
// package, so that read_package refuses a larger file. False when it cannot be opened.
bool load_package_file(const QString &path, QByteArray &bytes);

// The import's summary of a package read from a file of that name.
QStringList imported_package_summary(const Package &package, const QString &file_name);

// Puts the program into image as a HEX load of the same file leaves it: the array blanked,
// the program at its start address, the used area, the file name, the check numbers (the
// MODBUS one for chips that ask for it) and state usable.
void install_package_program(const Package &package, ImageBuffer &image);

// What a download of the package takes in place of the options dialog's work: the record
// (the rest of flash_array, FLASH_ARRAY_SIZE bytes, zero), the user data (USER_DATA_SIZE
// bytes, when the package has them) and the burn-count flag. The channel mode is the
// package's own.
void put_package_options(const Package &package, unsigned char *flash_array, unsigned char *user_data,
                         unsigned char *burn_times_add);

// Whether the record's custom data lies in the chip's data area, as the options dialog's
// choice of area put it there (the package keeps no choice of its own).
bool package_custom_data_area(const Package &package);

struct VoiceStore;
// The package's voice data into the store the download sends it from, named by the
// package's file; a package without voice data empties the store.
void install_package_voice(const Package &package, const QString &file_name, VoiceStore &store);

// The chip name the record names (bytes 208..218) and its text field (219..270).
QString record_chip_name(const unsigned char *record);
QString record_text_field(const unsigned char *record);
