#pragma once

#include <QString>
#include <QStringList>

// BrixTool's "User.ini": three text lines, each character stored XORed with 0x21, in UTF-8
// with CR LF line ends. Reading takes at most three lines of at most max_line_bytes each.
constexpr int user_string_count = 3;
constexpr int max_line_bytes = 4096;

// The per-user folder "Varnel/DEZAR Urizer" under the user's application-data folder.
QString user_settings_path();

// Each UTF-16 unit XORed with 0x21: encoding and decoding alike.
QString xor_user_string(const QString &text);

// Missing lines (or a missing file) read as empty strings.
QStringList read_user_strings(const QString &path);
// Creates the folder when needed; false when the file cannot be written.
bool write_user_strings(const QString &path, const QStringList &strings);
