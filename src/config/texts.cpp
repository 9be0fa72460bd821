#include "config/texts.h"

#include "config/ini_file.h"
#include "platform/regular_file.h"

namespace {

// Far above any language file; a larger file is not one.
constexpr qint64 LANGUAGE_FILE_LIMIT = 4 * 1024 * 1024;

// Every key of a language file; false when it is not one. The window title is in every
// language file, so a file without it is damaged or something else.
bool read_language_file(const QString &path, QHash<QString, QString> &texts)
{
    if (path.isEmpty() || check_regular_file(path, LANGUAGE_FILE_LIMIT).problem != FileProblem::none)
        return false;
    const auto file = open_ini(path);
    if (file->status() != QSettings::NoError)
        return false;
    const QStringList keys = file->allKeys();
    for (const QString &key : keys)
        texts.insert(key, file->value(key).toString());
    if (texts.value(QStringLiteral("OPERATION_TIPS/log_name")).isEmpty()) {
        texts.clear();
        return false;
    }
    return true;
}

} // namespace

std::shared_ptr<const Texts> Texts::load(const QString &path, const QString &fallback_path)
{
    auto texts = std::make_shared<Texts>();
    texts->m_path = path;
    if (!read_language_file(path, texts->m_texts))
        texts->m_unreadable << path;
    if (!fallback_path.isEmpty() && !read_language_file(fallback_path, texts->m_fallback))
        texts->m_unreadable << fallback_path;
    return texts;
}

QString Texts::text(const QString &key) const
{
    QString t = m_texts.value(key);
    if (t.isEmpty())
        t = m_fallback.value(key);
    return t.isEmpty() ? key : t;
}
