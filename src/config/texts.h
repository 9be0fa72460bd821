#pragma once

#include <QHash>
#include <QString>

#include <memory>

// The user-visible texts of one language file, read once. The object never changes after
// it is read, so the window and the worker may share it across threads; a language switch
// reads a new one.
class Texts {
public:
    // Reads every "GROUP/name" key of the file. A missing or unreadable file gives an
    // object without texts.
    static std::shared_ptr<const Texts> load(const QString &path);

    // The text of the key in this language; empty for a key the file lacks.
    QString text(const QString &key) const { return m_texts.value(key); }
    const QString &path() const { return m_path; }

private:
    QString m_path;
    QHash<QString, QString> m_texts;
};
