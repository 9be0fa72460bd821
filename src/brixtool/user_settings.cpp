/*
 * Stores three user strings in User.ini under the user's data folder, with each character XORed
 * with 0x21 and the lines written as UTF-8. Reading decodes up to three lines and pads the missing
 * ones with empty strings. Writing goes through QSaveFile, so the old file stays in place until
 * commit succeeds.
 */
#include "brixtool/user_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

QString user_settings_path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Varnel/DEZAR Urizer/User.ini");
}

QString xor_user_string(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(ushort(c.unicode() ^ 0x21));
    return out;
}

QStringList read_user_strings(const QString &path)
{
    QStringList strings;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        while (strings.size() < user_string_count && !file.atEnd()) {
            QByteArray line = file.readLine(max_line_bytes + 1);
            if (line.endsWith('\n'))
                line.chop(1);
            // One CR belongs to the line end; an encoded ',' is a CR too and stays.
            if (line.endsWith('\r'))
                line.chop(1);
            strings << xor_user_string(QString::fromUtf8(line));
        }
    }
    // After this padding the result holds exactly user_string_count strings, whether the file was
    // missing, short or longer.
    while (strings.size() < user_string_count)
        strings << QString();
    return strings;
}

bool write_user_strings(const QString &path, const QStringList &strings)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Entries missing from strings are written as empty lines, because value returns an empty
    // string past the end.
    for (int i = 0; i < user_string_count; ++i)
        file.write(xor_user_string(strings.value(i)).toUtf8() + "\r\n");
    return file.commit();
}
