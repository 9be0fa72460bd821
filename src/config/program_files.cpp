/*
 * Gathers the program's files behind one object built from the program folder: the chip catalogue,
 * per-user and master settings, and language texts. The constructor makes per-user copies first,
 * then checks and opens the catalogue, then both settings files. Each file that cannot be read or
 * written is noted for warnings(). The language choice is read from the user settings and its
 * texts loaded. A file that fails its check is replaced by a path that can be neither read nor
 * written, so later calls still have a QSettings to use.
 */
#include "config/program_files.h"

#include "config/chip_settings.h"
#include "config/file_messages.h"
#include "config/ini_file.h"

#include <QFileInfo>

namespace {

// Far above any settings file of the program.
constexpr qint64 SETTINGS_LIMIT = 16 * 1024 * 1024;

// Stands in for a settings file that must not be opened (a named pipe would block the
// reader): nothing can be read from it and nothing written to it.
const char *const unopened_settings = "/dev/null/unopened.ini";

} // namespace

ProgramFiles::ProgramFiles(const QString &program_dir) : m_paths(compute_user_paths(program_dir))
{
    // Copies come first so that catalogue_path() below finds the per-user catalogue where one
    // could be made.
    ensure_user_copies(m_paths);
    open_catalogue();
    m_user_conf = open_settings(m_paths.user_conf_file);
    if (!settings_file_writable(m_paths.user_conf_file))
        m_problems.push_back({m_paths.user_conf_file, FileRead{}});
    m_program_conf = open_settings(m_paths.master_conf_file);
    m_chip_in_master = settings_file_writable(m_paths.master_conf_file);
    // Reads back the 1 or 0 that set_english() stores; a missing key gives false, Chinese.
    use_english(m_user_conf->value(QStringLiteral("MainSetting/language")).toBool());
}

std::unique_ptr<QSettings> ProgramFiles::open_settings(const QString &path)
{
    const FileRead check = check_regular_file(path, SETTINGS_LIMIT);
    // A missing file is opened anyway: it reads as empty, and QSettings can create it on a later
    // write.
    if (check.problem == FileProblem::none || check.problem == FileProblem::missing)
        return open_ini(path);
    m_problems.push_back({path, check});
    return open_ini(QLatin1String(unopened_settings));
}

QString ProgramFiles::catalogue_path() const
{
    // Where no per-user copy could be made (a read-only home), the shipped one is read.
    return QFileInfo::exists(m_paths.user_chip_file) ? m_paths.user_chip_file : m_paths.master_chip_file;
}

void ProgramFiles::open_catalogue()
{
    // Also used by restore_catalogue(), so the damage is checked afresh each time.
    const QString path = catalogue_path();
    m_catalogue_check = check_catalogue(path);
    // The old QSettings is destroyed before a new one is created on the same path.
    m_catalogue.reset();
    // Only file damage swaps in the unopenable path. Text or INI damage still opens the file, so
    // its readable groups stay in the chip list while catalogue_problem() reports the damage.
    m_catalogue = m_catalogue_check.damage == CatalogueDamage::file ? open_ini(QLatin1String(unopened_settings))
                                                                    : open_ini(path);
}

QString ProgramFiles::catalogue_problem() const
{
    // The path is computed again, so after a restore it names the file now in use.
    return catalogue_problem_text(*m_texts, m_catalogue_check, catalogue_path());
}

bool ProgramFiles::restore_catalogue()
{
    // Reopens whether or not the copy succeeded; the result only tells the caller about the copy.
    const bool copied = replace_user_catalogue(m_paths);
    open_catalogue();
    return copied;
}

QStringList ProgramFiles::warnings() const
{
    QStringList lines;
    // Unreadable language files are listed first, then settings problems in the order they were
    // found.
    for (const QString &path : m_texts->unreadable())
        lines << text(QStringLiteral("OPERATION_TIPS/language_file_unreadable")).arg(path);
    for (const SettingsProblem &problem : m_problems) {
        if (problem.read.problem == FileProblem::none)
            lines << text(QStringLiteral("OPERATION_TIPS/settings_not_saved")).arg(problem.path);
        else
            lines << file_problem_text(*m_texts, problem.read, problem.path, SETTINGS_LIMIT);
    }
    return lines;
}

QString ProgramFiles::language_path() const
{
    return m_english ? m_paths.english_file : m_paths.chinese_file;
}

void ProgramFiles::use_english(bool english)
{
    m_english = english;
    // The other language's file is passed second to the load.
    m_texts = Texts::load(language_path(), english ? m_paths.chinese_file : m_paths.english_file);
}

std::shared_ptr<const Texts> ProgramFiles::texts_of(bool english) const
{
    // Reuses the loaded texts when the language matches; otherwise loads a fresh pair without
    // changing the current language.
    if (english == m_english)
        return m_texts;
    return Texts::load(english ? m_paths.english_file : m_paths.chinese_file,
                       english ? m_paths.chinese_file : m_paths.english_file);
}

void ProgramFiles::set_english(bool english)
{
    // Stored before the switch, so the choice survives a restart once the user settings are
    // written.
    m_user_conf->setValue(QStringLiteral("MainSetting/language"), english ? 1 : 0);
    use_english(english);
}

QStringList ProgramFiles::chip_names() const
{
    return catalogue_chip_names(*m_catalogue);
}

int ProgramFiles::saved_chip_index() const
{
    const int saved = chip_choice().value(QStringLiteral("MainSetting/current_chip_type")).toInt();
    // A non-numeric or out-of-range index falls back to 0. For example, a saved 7 with 5 chip
    // names gives 0.
    return saved >= 0 && saved < chip_names().size() ? saved : 0;
}

void ProgramFiles::save_chip_index(int index)
{
    chip_choice().setValue(QStringLiteral("MainSetting/current_chip_type"), index);
}

bool ProgramFiles::load_chip(const QString &name, ChipSettings &out) const
{
    return load_chip_settings(*m_catalogue, name, out);
}

void ProgramFiles::sync()
{
    for (QSettings *settings : {m_catalogue.get(), m_user_conf.get(), m_program_conf.get()})
        settings->sync();
}
