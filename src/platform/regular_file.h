#pragma once

#include <QByteArray>
#include <QString>

// Reading a file the operator named, or one of the program's own files, without letting it
// hold the program: only a regular file is read (a named pipe or a device would block the
// reader or never end), and never more than a limit.

enum class FileProblem { none, missing, not_regular, unreadable, too_large };

struct FileRead {
    FileProblem problem = FileProblem::none;
    QByteArray bytes;  // the whole file when problem is none
    QString reason;    // the system's words for missing and unreadable
};

FileRead read_regular_file(const QString &path, qint64 limit);

// The same checks without reading: none for a regular file of at most limit bytes that
// this process may read.
FileRead check_regular_file(const QString &path, qint64 limit);
