/*
 * Picks the file type and dialog filter from the chip family's program_file, and tells whether a
 * type string is one the loaders accept.
 */
#include "image/local_file_kind.h"

#include "config/chip_family.h"

LocalFileKind local_file_kind(int chip_type)
{
    if (chip_family(chip_type).program_file == ProgramFile::hex)
        return {QStringLiteral("hex"), QStringLiteral("HEX Files(*.hex *.HEX)")};
    return {QStringLiteral("ihex"), QStringLiteral("IHEX Files(*.IHEX *ihex)")};
}

bool is_hex_file_type(const QString &type)
{
    // The match is exact and case-sensitive, so "HEX" is rejected.
    return type == QLatin1String("hex") || type == QLatin1String("ihex");
}
