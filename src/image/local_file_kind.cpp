#include "image/local_file_kind.h"

LocalFileKind local_file_kind(int chip_type)
{
    switch (chip_type) {
    case 1:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        return {QStringLiteral("hex"), QStringLiteral("HEX Files(*.hex *.HEX)")};
    default:
        return {QStringLiteral("ihex"), QStringLiteral("IHEX Files(*.IHEX *ihex)")};
    }
}

bool is_hex_file_type(const QString &type)
{
    return type == QLatin1String("hex") || type == QLatin1String("ihex");
}
