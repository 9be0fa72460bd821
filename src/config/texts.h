#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

// The user-visible texts of one language file, read once. The object never changes after
// it is read, so the window and the worker may share it across threads; a language switch
// reads a new one.
class Texts {
public:
    // Reads every "GROUP/name" key of the language file at path. A key the file lacks, or
    // every key when the file cannot be read, comes from the fallback file (the other
    // language), so that a damaged file never leaves a message blank.
    static std::shared_ptr<const Texts> load(const QString &path, const QString &fallback_path = QString());

    // The text of the key in this language, else in the fallback language, else the key.
    QString text(const QString &key) const;
    const QString &path() const { return m_path; }
    // The language files that could not be read (missing, not a regular file, not a
    // language file at all), in the order tried.
    const QStringList &unreadable() const { return m_unreadable; }

private:
    QString m_path;
    QHash<QString, QString> m_texts;
    QHash<QString, QString> m_fallback;
    QStringList m_unreadable;
};
