#pragma once

#include <QString>

// Which kind of program file a chip family is loaded from: the file type handed to the
// loader ("hex" or "ihex") and the filter of the open-file dialog. Both kinds are Intel
// HEX text; the name only follows the chip family.
struct LocalFileKind {
    QString type;
    QString filter;
};

LocalFileKind local_file_kind(int chip_type);

// The loaders read only these two file types.
bool is_hex_file_type(const QString &type);
