#include "config/program_files.h"

#include "config/chip_settings.h"
#include "config/ini_file.h"

ProgramFiles::ProgramFiles(const QString &program_dir) : m_paths(compute_user_paths(program_dir))
{
    ensure_user_copies(m_paths);
    m_catalogue = open_ini(m_paths.user_chip_file);
    m_user_conf = open_ini(m_paths.user_conf_file);
    m_program_conf = open_ini(m_paths.master_conf_file);
    use_english(m_user_conf->value(QStringLiteral("MainSetting/language")).toBool());
}

QString ProgramFiles::language_path() const
{
    return m_english ? m_paths.english_file : m_paths.chinese_file;
}

void ProgramFiles::use_english(bool english)
{
    m_english = english;
    m_texts = Texts::load(language_path());
}

void ProgramFiles::set_english(bool english)
{
    m_user_conf->setValue(QStringLiteral("MainSetting/language"), english ? 1 : 0);
    use_english(english);
}

QStringList ProgramFiles::chip_names() const
{
    return catalogue_chip_names(*m_catalogue);
}

int ProgramFiles::saved_chip_index() const
{
    const int saved = m_program_conf->value(QStringLiteral("MainSetting/current_chip_type")).toInt();
    return saved >= 0 && saved < chip_names().size() ? saved : 0;
}

void ProgramFiles::save_chip_index(int index)
{
    m_program_conf->setValue(QStringLiteral("MainSetting/current_chip_type"), index);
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
