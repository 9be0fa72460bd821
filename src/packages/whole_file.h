#pragma once

#include <QByteArray>
#include <QString>

// Packages and encrypted files are written beside their target and renamed over it only
// when every byte is on disk: a failed write leaves the old file, or none, never half of one.
enum class WholeFileWrite {
    written,
    not_created, // the file (or its folder) cannot be created
    not_written, // fewer bytes than all, or the rename, failed
};

WholeFileWrite write_whole_file(const QString &path, const QByteArray &bytes);
