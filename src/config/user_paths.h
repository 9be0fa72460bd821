#pragma once

#include <QString>

// Where the program's INI files lie: master copies beside the program, per-user copies
// that are the ones actually read and written.
struct UserPaths {
    QString program_dir;
    QString master_chip_file;
    QString master_conf_file;
    QString chinese_file;
    QString english_file;
    QString user_chip_file;
    QString user_conf_file;
    QString temp_dir;
};

// The per-user directory is one level above the application's own data folder,
// followed by the maker and product folders.
QString per_user_dir();
// The parent of the per-user directory's parent, followed by "/Local/Temp".
QString per_user_temp_dir();

UserPaths compute_user_paths(const QString &program_dir);

// The per-user files follow HOME. Without one (HOME empty or unset) they would land under
// the root folder, so HOME is taken from the account; false when the account has no home
// either, and the program must not start.
bool ensure_home_folder();

// Copies each missing per-user file from its master copy. The per-user folder holds the
// remembered password: a folder this creates is readable by its owner only (0700), and so
// is every copy it makes (0600).
void ensure_user_copies(const UserPaths &paths);
// Replaces both per-user files by fresh copies of the masters; false when a copy failed.
bool replace_user_copies(const UserPaths &paths);
// Replaces the per-user chip catalogue by a fresh copy of the master; false when it failed.
bool replace_user_catalogue(const UserPaths &paths);

// Whether a change to the settings file at path can be saved: the file (when it exists)
// and its folder are writable, as the atomic save of QSettings needs both.
bool settings_file_writable(const QString &path);
// Whether files can be created in the folder (an installed program's folder is not).
bool folder_writable(const QString &dir);
