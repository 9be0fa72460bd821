#include "config/texts.h"

#include "config/ini_file.h"

std::shared_ptr<const Texts> Texts::load(const QString &path)
{
    auto texts = std::make_shared<Texts>();
    texts->m_path = path;
    const auto file = open_ini(path);
    const QStringList keys = file->allKeys();
    for (const QString &key : keys)
        texts->m_texts.insert(key, file->value(key).toString());
    return texts;
}
