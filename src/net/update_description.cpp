/*
 * Reads the update server's description by writing it to a temporary file and opening that file as
 * INI settings. It also turns a dotted version into a number, and checks a file name that the
 * update may create.
 */
#include "net/update_description.h"

#include <QSettings>
#include <QTemporaryFile>

#include "config/ini_file.h"

UpdateDescription read_update_description(const QByteArray &text)
{
    UpdateDescription d;
    QTemporaryFile copy;
    // If the copy cannot be written whole, the result is a default description with
    // has_version_group false and every text empty.
    if (!copy.open() || copy.write(text) != text.size() || !copy.flush())
        return d;
    // Closed before reading so that the INI reader sees the complete text. The QTemporaryFile
    // deletes the file when copy goes out of scope.
    copy.close();
    const auto ini = open_ini(copy.fileName());
    d.has_version_group = ini->childGroups().contains(QStringLiteral("version"));
    d.version = setting_text(*ini, QStringLiteral("version/Version"));
    d.name = setting_text(*ini, QStringLiteral("version/Name"));
    d.description = setting_text(*ini, QStringLiteral("version/Description"));
    // Trimmed and lower-cased so that comparing it with a computed digest depends neither on case
    // nor on surrounding spaces.
    d.sha256 = setting_text(*ini, QStringLiteral("version/Sha256")).trimmed().toLower();
    return d;
}

long long offered_version_number(const QString &version)
{
    QString digits = version;
    // For example, "1.2.3" becomes "123", which reads as 123. An empty or lettered version fails
    // toLongLong and gives 0.
    digits.remove(QLatin1Char('.'));
    bool ok = false;
    const long long number = digits.toLongLong(&ok, 10);
    return ok ? number : 0;
}

bool plain_file_name(const QString &name)
{
    // The limit counts UTF-8 bytes, not characters: 100 Chinese characters take 300 bytes and are
    // refused.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String("..")) ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.toUtf8().size() > 255)
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}
