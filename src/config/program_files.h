#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "config/catalogue_check.h"
#include "config/texts.h"
#include "config/user_paths.h"

struct ChipSettings;

// The program's files as both programs open them: the master copies beside the program,
// the per-user copies made from them when missing (the ones that are read and written),
// the interface language with its texts, and the chip chosen last. The window and the
// command line each own one; every dialog is handed the window's one once.
class ProgramFiles {
public:
    explicit ProgramFiles(const QString &program_dir);
    ProgramFiles(const ProgramFiles &) = delete;
    ProgramFiles &operator=(const ProgramFiles &) = delete;

    const UserPaths &paths() const { return m_paths; }
    QSettings &catalogue() const { return *m_catalogue; }
    QSettings &user_conf() const { return *m_user_conf; }
    // The master configuration beside the program, which keeps the chip chosen last where
    // it can be written.
    QSettings &program_conf() const { return *m_program_conf; }

    bool english() const { return m_english; }
    QString language_path() const;
    // Switches the language: stores it in the user configuration and reads its texts.
    void set_english(bool english);
    // Uses the language for this run only, without storing it.
    void use_english(bool english);
    // The texts of the current language, shared with whoever still holds the old ones.
    std::shared_ptr<const Texts> texts() const { return m_texts; }
    QString text(const QString &key) const { return m_texts->text(key); }
    // The texts of either language, for a layout that must fit both.
    std::shared_ptr<const Texts> texts_of(bool english) const;

    // The chip list, in catalogue order.
    QStringList chip_names() const;
    // Index of the chip chosen last; 0 when the stored value is not an index of the list.
    // It is kept in the master configuration beside the program, or, where that cannot be
    // written (an installation under /opt), in the per-user copy.
    int saved_chip_index() const;
    void save_chip_index(int index);
    // Settings of the named chip; false when the catalogue has no such chip.
    bool load_chip(const QString &name, ChipSettings &out) const;

    // Why the chip catalogue cannot be used as it stands, in the current language; empty
    // when it can.
    QString catalogue_problem() const;
    // Replaces the per-user catalogue by the shipped copy and reads it again; false when the
    // copy failed.
    bool restore_catalogue();
    // What could not be done with the program's own files (a language file that could not
    // be read, settings that will not be saved, a settings file that is not a file), in the
    // current language, for the operator to read once.
    QStringList warnings() const;

    // Writes every settings object to disk.
    void sync();

private:
    struct SettingsProblem {
        QString path;
        FileRead read; // FileProblem::none: the file is read but changes cannot be saved
    };
    std::unique_ptr<QSettings> open_settings(const QString &path);
    QSettings &chip_choice() const { return m_chip_in_master ? *m_program_conf : *m_user_conf; }
    QString catalogue_path() const;
    void open_catalogue();

    UserPaths m_paths;
    std::vector<SettingsProblem> m_problems;
    CatalogueCheck m_catalogue_check;
    std::unique_ptr<QSettings> m_catalogue;
    std::unique_ptr<QSettings> m_user_conf;
    std::unique_ptr<QSettings> m_program_conf;
    bool m_chip_in_master = true;
    bool m_english = false;
    std::shared_ptr<const Texts> m_texts;
};
