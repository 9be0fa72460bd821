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

// Copies each missing per-user file from its master copy.
void ensure_user_copies(const UserPaths &paths);
// Replaces both per-user files by fresh copies of the masters; false when a copy failed.
bool replace_user_copies(const UserPaths &paths);
