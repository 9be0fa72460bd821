/*
 * Maps a command line's first word and the rest of its arguments to a registered command name, so
 * that download with --package or --sdf runs as its own command. Every other first word is
 * returned unchanged.
 */
#include "cli/download_variant.h"

namespace {

// The flags are tried in this order, so a line holding both flags runs as "download --package".
const char *const variants[] = {"package", "sdf"};

} // namespace

QString download_variant_name(const char *variant)
{
    return QStringLiteral("download --") + QLatin1String(variant);
}

QString command_name(const QString &first, const QStringList &rest)
{
    if (first != QLatin1String("download"))
        return first;
    for (const char *variant : variants) {
        const QString flag = QStringLiteral("--") + QLatin1String(variant);
        for (const QString &argument : rest) {
            // "--sdf FILE" and "--sdf=FILE" both select the variant. For example, "download
            // --sdf=a.x" gives the name "download --sdf".
            if (argument == flag || argument.startsWith(flag + QLatin1Char('=')))
                return download_variant_name(variant);
        }
    }
    return first;
}
