/*
 * Writes through QSaveFile, which replaces the target only at commit; a short write or a failed
 * commit reports not_written.
 */
#include "packages/whole_file.h"

#include <QSaveFile>

WholeFileWrite write_whole_file(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WholeFileWrite::not_created;
    if (file.write(bytes) != bytes.size() || !file.commit())
        return WholeFileWrite::not_written;
    return WholeFileWrite::written;
}
