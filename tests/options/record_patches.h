#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

// Records as test tables write them: "offset:hexbytes" patches over a fill byte, offsets
// decimal, e.g. "10:05 14:0801df00".
inline std::vector<unsigned char> record_from(const QString &patches, std::size_t size, unsigned char fill = 0)
{
    std::vector<unsigned char> r(size, fill);
    for (const QString &p : patches.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int colon = p.indexOf(QLatin1Char(':'));
        const QByteArray bytes = QByteArray::fromHex(p.mid(colon + 1).toLatin1());
        std::copy(bytes.begin(), bytes.end(), r.begin() + p.left(colon).toInt());
    }
    return r;
}
