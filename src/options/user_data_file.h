#pragma once

#include <QString>

// Fills the user-data image (USER_DATA_SIZE bytes) from a user-data text file: lines of
// four hexadecimal address digits, ":", then 16 bytes as 32 hexadecimal digits. The first
// line at one of the bases (0x8400, 0x80, 0x1000, 0x9000) fixes the base; lines before it,
// malformed lines and lines that would fall outside the image are skipped.
// Returns the number of lines stored.
int read_user_data_text(const QString &text, unsigned char *user_data);

enum class UserDataLoad { Ok, TooLarge, Unreadable };

// Reads a user-data text file into user_data (USER_DATA_SIZE bytes), which starts as all
// 0xFF; a text far larger than the area could fill is not read at all.
UserDataLoad load_user_data_file(const QString &path, unsigned char *user_data);
