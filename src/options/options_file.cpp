/*
 * Reads an options file line by line into sections whose entries remember their line numbers. It
 * also provides the flag and quoting helpers that the key templates use. Each problem found is
 * appended to problems and reading goes on, so one pass reports every bad line. Success means no
 * new problem was added.
 */
#include "options/options_file.h"

#include <QFile>

namespace {

QString line_problem(int line, const QString &text)
{
    return QStringLiteral("line %1: %2").arg(line).arg(text);
}

bool is_key_name(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

QString unquoted(const QString &value)
{
    // Only one pair of enclosing quotes is removed; inner quotes stay, so "a"b" becomes a"b.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QString option_key_problem(int line, const QString &key, const QString &text)
{
    return line_problem(line, key + QStringLiteral(": ") + text);
}

QString option_flag_text(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

bool read_option_flag(const QString &text, bool &on)
{
    // Only the exact texts 0 and 1 are flags; "true", "01" or "1 " are refused.
    if (text != QLatin1String("0") && text != QLatin1String("1"))
        return false;
    on = text == QLatin1String("1");
    return true;
}

QString quoted_option_value(const QString &value)
{
    // A value is quoted when the reader would change it: an empty value, a value with outer spaces
    // (which the reader trims), or a value with a comma, comment sign or quote.
    const bool plain = !value.isEmpty() && value.trimmed() == value && !value.contains(QLatin1Char(',')) &&
                       !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('#')) &&
                       !value.contains(QLatin1Char('"'));
    return plain ? value : QLatin1Char('"') + value + QLatin1Char('"');
}

bool read_options_text(const QByteArray &text, const OptionKeyNames &known, OptionsFile &file, QStringList &problems)
{
    const int before = problems.size();
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    QString section;
    bool in_refused_section = false;
    for (int i = 0; i < lines.size(); ++i) {
        const int number = i + 1;
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = line.trimmed();
        // A comment must start its line; a ; or # after a value stays part of that value.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            section.clear();
            // Until a known header is read, the section counts as refused, so keys under a
            // malformed header are not reported again one by one.
            in_refused_section = true;
            if (!line.endsWith(QLatin1Char(']'))) {
                problems << line_problem(number, QStringLiteral("not a section: \"%1\"").arg(line));
                continue;
            }
            section = line.mid(1, line.size() - 2).trimmed();
            in_refused_section = !known.contains(section);
            if (in_refused_section) {
                problems << line_problem(number, QStringLiteral("unknown section [%1]; sections are %2")
                                                     .arg(section, QStringList(known.keys()).join(QStringLiteral(", "))));
                // Clearing the name sends the following keys quietly through the
                // before-any-section branch.
                section.clear();
            }
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? QString() : line.left(equals).trimmed();
        if (equals < 0 || !is_key_name(key)) {
            problems << line_problem(number, QStringLiteral("not a key=value line: \"%1\"").arg(line));
            continue;
        }
        if (section.isEmpty()) {
            // The keys of a refused section were named with it.
            if (!in_refused_section)
                problems << line_problem(number, key + QStringLiteral(": comes before any section"));
            continue;
        }
        if (!known.value(section).contains(key)) {
            problems << line_problem(number, QStringLiteral("unknown key %1 in [%2]").arg(key, section));
            continue;
        }
        // operator[] creates a section on its first accepted key, so a section with no valid keys
        // never appears in file.sections.
        OptionSection &entries = file.sections[section];
        // The first occurrence wins; each later duplicate is reported with the line of the first.
        if (entries.contains(key)) {
            problems << line_problem(number, QStringLiteral("%1 given twice (first on line %2)")
                                                 .arg(key)
                                                 .arg(entries.value(key).line));
            continue;
        }
        // Outer spaces are trimmed before the quotes are removed, so spaces inside the quotes
        // survive.
        entries.insert(key, OptionEntry{unquoted(line.mid(equals + 1).trimmed()), number});
    }
    return problems.size() == before;
}

bool read_options_file(const QString &path, const OptionKeyNames &known, OptionsFile &file, QStringList &problems)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        problems << QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    // Reading one byte past the limit tells an oversize file from one exactly at the limit,
    // without reading the rest.
    const QByteArray text = f.read(OPTIONS_FILE_LIMIT + 1);
    if (text.size() > OPTIONS_FILE_LIMIT) {
        problems << QStringLiteral("%1 is larger than an options file can be (%2 bytes)").arg(path).arg(OPTIONS_FILE_LIMIT);
        return false;
    }
    file.path = path;
    return read_options_text(text, known, file, problems);
}
