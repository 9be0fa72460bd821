#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// A file of offline options for the command line: the fields of the options dialogs as
// INI keys, one section per dialog ([flash], [otp]). It is read strictly, so that a
// mistyped key is named rather than ignored: a line that is not a section, a key=value
// pair, a comment (; or #) or blank, an unknown section or key, or a key given twice is a
// problem that names its line. A value may stand in double quotes; what lies between
// them is taken as it is.

struct OptionEntry {
    QString value;
    int line = 0;
};
using OptionSection = QMap<QString, OptionEntry>;

struct OptionsFile {
    QString path; // where relative file names in it are found from; empty: the working folder
    QMap<QString, OptionSection> sections;
};

// A file larger than this is not an options file.
constexpr qint64 OPTIONS_FILE_LIMIT = 64 * 1024;

// The known keys of each section, by section name.
using OptionKeyNames = QMap<QString, QStringList>;

bool read_options_text(const QByteArray &text, const OptionKeyNames &known, OptionsFile &file,
                       QStringList &problems);
bool read_options_file(const QString &path, const OptionKeyNames &known, OptionsFile &file, QStringList &problems);

// One key of a section: how it reads into a form and writes from it, and whether the chip
// offers the option at all.
template <class Form>
struct OptionKey {
    QString name;
    QString doc;
    std::function<QString(const Form &)> write;
    std::function<bool(Form &, const QString &)> read; // false: not a value of this key
    bool offered = true;
};

// A value as the file holds it: in double quotes when it has a comma, a comment sign or
// spaces at either end, or is empty.
QString quoted_option_value(const QString &value);

QString option_flag_text(bool on);
bool read_option_flag(const QString &text, bool &on);

template <class Form>
OptionKey<Form> flag_key(const char *name, const char *doc, bool Form::*field, bool offered = true)
{
    return {QLatin1String(name), QLatin1String(doc), [field](const Form &f) { return option_flag_text(f.*field); },
            [field](Form &f, const QString &v) { return read_option_flag(v, f.*field); }, offered};
}

template <class Form>
OptionKey<Form> text_key(const char *name, const char *doc, QString Form::*field, bool offered = true)
{
    return {QLatin1String(name), QLatin1String(doc), [field](const Form &f) { return f.*field; },
            [field](Form &f, const QString &v) {
                f.*field = v;
                return true;
            },
            offered};
}

// An item of a list, written by its name; the form holds its index.
template <class Form>
OptionKey<Form> choice_key(const char *name, const char *doc, int Form::*field, const QStringList &names,
                           bool offered = true)
{
    return {QLatin1String(name), QLatin1String(doc), [field, names](const Form &f) { return names.value(f.*field); },
            [field, names](Form &f, const QString &v) {
                const int i = names.indexOf(v);
                if (i < 0)
                    return false;
                f.*field = i;
                return true;
            },
            offered};
}

QString option_key_problem(int line, const QString &key, const QString &text);

// Reads a section into form. A value that is not of its key's kind, and a value for an
// option the chip does not offer other than the one it has, are problems.
template <class Form>
bool apply_option_keys(const OptionSection &section, const std::vector<OptionKey<Form>> &keys, Form &form,
                       QStringList &problems)
{
    const int before = problems.size();
    for (const OptionKey<Form> &key : keys) {
        const auto entry = section.constFind(key.name);
        if (entry == section.constEnd())
            continue;
        const QString had = key.write(form);
        if (!key.read(form, entry->value)) {
            problems << option_key_problem(entry->line, key.name,
                                           QStringLiteral("not a value of this key: \"%1\"").arg(entry->value));
        } else if (!key.offered && key.write(form) != had) {
            problems << option_key_problem(entry->line, key.name,
                                           QStringLiteral("this chip does not offer it; it stays \"%1\"").arg(had));
            key.read(form, had);
        }
    }
    return problems.size() == before;
}

// The section as a file gives it, with each key's description (where it has one) above
// it; keys of options the chip does not offer are left out.
template <class Form>
QString option_section_text(const QString &section, const std::vector<OptionKey<Form>> &keys, const Form &form)
{
    QString text = QLatin1Char('[') + section + QStringLiteral("]\n");
    for (const OptionKey<Form> &key : keys) {
        if (!key.offered)
            continue;
        if (!key.doc.isEmpty())
            text += QStringLiteral("; ") + key.doc + QLatin1Char('\n');
        text += key.name + QLatin1Char('=') + quoted_option_value(key.write(form)) + QLatin1Char('\n');
    }
    return text;
}

template <class Form>
QStringList option_key_names(const std::vector<OptionKey<Form>> &keys)
{
    QStringList names;
    for (const OptionKey<Form> &key : keys)
        names << key.name;
    return names;
}
