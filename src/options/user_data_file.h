#pragma once

#include <QString>

#include <vector>

#include "platform/regular_file.h"

// Fills the user-data image (USER_DATA_SIZE bytes) from a user-data text file: lines of
// four hexadecimal address digits, ":", then 16 bytes as 32 hexadecimal digits. The first
// line at one of the bases (0x8400, 0x80, 0x1000, 0x9000) fixes the base; lines before it,
// malformed lines and lines that would fall outside the image are skipped. CR LF, LF and
// CR end a line alike. Returns the number of lines stored.
int read_user_data_text(const QString &text, unsigned char *user_data);

// A user-data text for 6656 bytes is a few dozen KiB; anything far larger is not one.
constexpr qint64 USER_DATA_TEXT_LIMIT = 4 * 1024 * 1024;

// A user-data text file as the flash options dialog takes it: only a regular file of at
// most USER_DATA_TEXT_LIMIT bytes, read into a fresh image (USER_DATA_SIZE bytes of 0xFF)
// that lines counts the stored lines of. A file that stores no line holds nothing for the
// area.
struct UserDataFile {
    FileRead read; // its bytes are not kept
    std::vector<unsigned char> data;
    int lines = 0;
};
UserDataFile load_user_data_file(const QString &path);
