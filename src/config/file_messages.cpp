/*
 * Turns file and catalogue failures into operator texts from the language files. Each text is
 * filled with the path, the system's reason, or the group counts. no_home_text() builds its
 * message without a loaded ProgramFiles, from paths computed afresh.
 */
#include "config/file_messages.h"

#include "config/texts.h"
#include "config/user_paths.h"

QString file_problem_text(const Texts &texts, const FileRead &read, const QString &path, qint64 limit)
{
    switch (read.problem) {
    case FileProblem::none:
        // No problem gives an empty string, through the return after the switch.
        break;
    case FileProblem::missing:
        return texts.text(QStringLiteral("OPERATION_TIPS/file_missing")).arg(path, read.reason);
    case FileProblem::not_regular:
        return texts.text(QStringLiteral("OPERATION_TIPS/file_not_regular")).arg(path);
    case FileProblem::unreadable:
        return texts.text(QStringLiteral("OPERATION_TIPS/file_unreadable")).arg(path, read.reason);
    case FileProblem::too_large:
        // The limit goes through a separate arg() because it is a number; the multi-argument arg()
        // used above takes only strings.
        return texts.text(QStringLiteral("OPERATION_TIPS/file_too_large")).arg(path).arg(limit);
    }
    return QString();
}

QString catalogue_problem_text(const Texts &texts, const CatalogueCheck &check, const QString &path)
{
    QString reason;
    switch (check.damage) {
    case CatalogueDamage::none:
        return QString();
    case CatalogueDamage::file:
        return file_problem_text(texts, check.file, path, CATALOGUE_LIMIT);
    case CatalogueDamage::not_text:
        reason = texts.text(QStringLiteral("OPERATION_TIPS/catalogue_not_text"));
        break;
    case CatalogueDamage::not_ini:
        reason = texts.text(QStringLiteral("OPERATION_TIPS/catalogue_not_ini"));
        break;
    case CatalogueDamage::no_chips:
        reason = texts.text(QStringLiteral("OPERATION_TIPS/catalogue_no_chips"));
        break;
    case CatalogueDamage::hidden_chips:
        // The read count fills %1 and the written count %2, e.g. 3 and 5 when two groups vanished
        // behind a bad line.
        reason = texts.text(QStringLiteral("OPERATION_TIPS/catalogue_hidden_chips"))
                     .arg(check.groups_read)
                     .arg(check.groups_written);
        break;
    }
    // Every damage except a file problem is wrapped in the same outer text: path first, then the
    // reason.
    return texts.text(QStringLiteral("OPERATION_TIPS/catalogue_damaged")).arg(path, reason);
}

QString no_home_text(const QString &program_dir)
{
    const UserPaths paths = compute_user_paths(program_dir);
    const QString key = QStringLiteral("MESSAGEBOX/no_home");
    // Chinese line first, then English, each loaded with the other language's file passed second.
    return Texts::load(paths.chinese_file, paths.english_file)->text(key) + QLatin1Char('\n') +
           Texts::load(paths.english_file, paths.chinese_file)->text(key);
}
