/*
 * Builds the request addresses of the burn-file and update services from a server setting,
 * percent-encoding every free-text value. It also makes the six-character tag sent with a
 * burn-file request. Each address ends with the caller's counter, as a bare query item or as the
 * whole query.
 */
#include "net/web_urls.h"

#include <QUrl>

#include "platform/c_runtime_rand.h"

QString server_address(const QString &setting)
{
    for (const char *scheme : {"http://", "https://"}) {
        if (setting.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return setting;
    }
    return QStringLiteral("http://") + setting;
}

QString query_value(const QString &value)
{
    // For example, "a&b c" becomes "a%26b%20c", so the "&" cannot start a new parameter.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString version_url(const QString &setting, int version_id, const QString &account, const QString &password,
                    int counter)
{
    return server_address(setting) + QStringLiteral("/getVersionJson.do?") +
           QStringLiteral("versionId=%1&account=").arg(version_id) + query_value(account) +
           QStringLiteral("&password=") + query_value(password) + QStringLiteral("&%1").arg(counter);
}

QString burn_file_url(const QString &setting, const QString &account, const QString &password, int version_id,
                      int burn_count, const QString &chip_code, bool english, const QString &unique_tag,
                      int counter)
{
    return server_address(setting) + QStringLiteral("/burnFileAndLanguage.do?") + QStringLiteral("userAccount=") +
           query_value(account) + QStringLiteral("&") + QStringLiteral("password=") + query_value(password) +
           QStringLiteral("&versionId=%1&").arg(version_id) + QStringLiteral("&burnSum=%1&").arg(burn_count) +
           QStringLiteral("chipCode=") + query_value(chip_code) +
           QStringLiteral("&language=%1&").arg(english ? 1 : 0) + QStringLiteral("uniqueTag=") +
           query_value(unique_tag) + QStringLiteral("&%1").arg(counter);
}

QString update_description_url(const QString &setting, int counter)
{
    return server_address(setting) + QStringLiteral("?%1").arg(counter);
}

QString update_program_url(const QString &setting, const QString &file_name, int counter)
{
    // The file name is encoded as a single path segment, so a "/" in it becomes %2F.
    return server_address(setting) + QLatin1Char('/') + query_value(file_name) + QStringLiteral("?%1").arg(counter);
}

QString unique_tag(std::uint32_t seed)
{
    // The same seed always gives the same tag.
    CRuntimeRand rand(seed);
    QString tag;
    for (int i = 0; i < 6; ++i) {
        // Each character takes two values from the sequence: the first, modulo 3, picks the base
        // ('0', 'A' or 'a'), and the second, modulo 26, the offset. Base '0' with offset 12
        // therefore gives '<' rather than a digit.
        const int kind = rand.next() % 3;
        const int offset = rand.next() % 26;
        const char first = kind == 1 ? 'A' : kind == 2 ? 'a' : '0';
        tag += QLatin1Char(static_cast<char>(first + offset));
    }
    return tag;
}
