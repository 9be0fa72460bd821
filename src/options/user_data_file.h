#pragma once

#include <QString>

// Fills the user-data image (USER_DATA_SIZE bytes) from a user-data text file: lines of
// four hexadecimal address digits, ":", then 16 bytes as 32 hexadecimal digits. The first
// line at one of the bases (0x8400, 0x80, 0x1000, 0x9000) fixes the base; lines before it,
// malformed lines and lines that would fall outside the image are skipped. CR LF, LF and
// CR end a line alike. Returns the number of lines stored.
int read_user_data_text(const QString &text, unsigned char *user_data);
