#pragma once

#include <QString>
#include <QStringList>

// download --package FILE and download --sdf FILE are commands of their own under the
// download's name: the name a command line runs, given its first word and the rest.
QString command_name(const QString &first, const QStringList &rest);

// The registered name of the download of one kind of file ("package", "sdf").
QString download_variant_name(const char *variant);
