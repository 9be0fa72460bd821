#pragma once

#include <QColor>
#include <QList>
#include <QString>

class FileOperate;

// What both dialogs print after opening a HEX file.
struct LogLine {
    QString text;
    QColor colour;
};

// The dialogs read only names ending in .hex or .ihex, in any case; others are ignored.
bool is_hex_file_name(const QString &path);
// The error line of a failed read, or the summary of a good one: the program area's start
// and end (exclusive) as offsets from 0x08000000, and the check value over both areas.
QList<LogLine> load_report(const FileOperate &file, int result);
// Both loaded areas, 16 bytes a line.
QString loaded_dump(const FileOperate &file);
