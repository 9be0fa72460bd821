#pragma once

#include <QByteArray>
#include <QString>

// The version number of this program, which an offered version has to exceed.
constexpr int OWN_VERSION_NUMBER = 4;

// Largest program file an update may bring.
constexpr qint64 UPDATE_PROGRAM_LIMIT = 512LL * 1024 * 1024;

// The update server's description of the program it offers (an INI text, UTF-8, group
// "version").
struct UpdateDescription {
    bool has_version_group = false;
    QString version;     // digits with dots
    QString name;        // file name of the offered program
    QString description; // release notes
    QString sha256;      // hexadecimal SHA-256 of the program file; empty when not given
};

// Reads the text as the settings files are read (a temporary INI copy, removed again).
UpdateDescription read_update_description(const QByteArray &text);

// The version text without its dots, read as a decimal number; 0 when that is not a
// number (so that it never offers an update).
long long offered_version_number(const QString &version);

// Whether an offered version is newer than this program.
inline bool update_offered(const QString &version)
{
    return offered_version_number(version) > OWN_VERSION_NUMBER;
}

// A file name the update may write beside the program: not empty, no folder separators,
// no "..", no leading dot, no control characters, at most 255 bytes.
bool plain_file_name(const QString &name);
