/*
 * Classifies a chip catalogue in stages and stops at the first that fails: file access, then UTF-8
 * text, then INI structure. Groups are counted twice, once from header lines in the raw text and
 * once through QSettings. A catalogue that parses but loses groups to a stray quote is still
 * caught.
 */
#include "config/catalogue_check.h"

#include "config/ini_file.h"

#include <QRegularExpression>
#include <QTextCodec>

CatalogueCheck check_catalogue(const QString &path)
{
    CatalogueCheck check;
    check.file = read_regular_file(path, CATALOGUE_LIMIT);
    if (check.file.problem != FileProblem::none) {
        check.damage = CatalogueDamage::file;
        return check;
    }
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(check.file.bytes.constData(),
                                                                     check.file.bytes.size(), &state);
    // The raw bytes are not needed once decoded; only the text is scanned below.
    check.file.bytes.clear();
    if (state.invalidChars > 0 || text.contains(QChar(0))) {
        check.damage = CatalogueDamage::not_text;
        return check;
    }
    // A header is a whole line holding one non-empty bracketed name, with optional blanks around
    // it and an optional trailing \r for CRLF files. For example "[A]" and "  [B]  " each count
    // once.
    static const QRegularExpression header(QStringLiteral("^[ \\t]*\\[[^\\]\\r\\n]+\\][ \\t]*\\r?$"),
                                           QRegularExpression::MultilineOption);
    auto headers = header.globalMatch(text);
    while (headers.hasNext()) {
        headers.next();
        ++check.groups_written;
    }
    const auto catalogue = open_ini(path);
    check.groups_read = catalogue->childGroups().size();
    // An INI error takes precedence over the counts. Only fewer groups read than written counts as
    // hidden; more read than written passes.
    if (catalogue->status() != QSettings::NoError)
        check.damage = CatalogueDamage::not_ini;
    else if (check.groups_read == 0)
        check.damage = CatalogueDamage::no_chips;
    else if (check.groups_read < check.groups_written)
        check.damage = CatalogueDamage::hidden_chips;
    return check;
}
