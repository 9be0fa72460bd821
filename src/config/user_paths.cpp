#include "config/user_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString parent_of(const QString &path)
{
    return QFileInfo(QDir::cleanPath(path)).path();
}

bool copy_file(const QString &from, const QString &to, bool replace)
{
    if (QFile::exists(to)) {
        if (!replace)
            return true;
        QFile::remove(to);
    }
    QDir().mkpath(QFileInfo(to).path());
    return QFile::copy(from, to);
}

// The user configuration may hold the web service's password: only its owner may read it.
bool copy_user_conf(const UserPaths &paths, bool replace)
{
    const bool copied = copy_file(paths.master_conf_file, paths.user_conf_file, replace);
    const bool owner_only = !QFile::exists(paths.user_conf_file) ||
                            QFile::setPermissions(paths.user_conf_file, QFile::ReadOwner | QFile::WriteOwner |
                                                                            QFile::ReadUser | QFile::WriteUser);
    return copied && owner_only;
}

} // namespace

QString per_user_dir()
{
    const QString app_data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return parent_of(app_data) + "/Varnel/Ombrel";
}

QString per_user_temp_dir()
{
    const QString app_data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return parent_of(parent_of(app_data)) + "/Local/Temp";
}

UserPaths compute_user_paths(const QString &program_dir)
{
    UserPaths p;
    p.program_dir = program_dir;
    p.master_chip_file = program_dir + "/ALL_chip_msg.ini";
    p.master_conf_file = program_dir + "/ALL_conf_msg.ini";
    p.chinese_file = program_dir + "/language/chinese.ini";
    p.english_file = program_dir + "/language/english.ini";
    const QString user_dir = per_user_dir();
    p.user_chip_file = user_dir + "/ALL_chip_msg.ini";
    p.user_conf_file = user_dir + "/ALL_conf_msg.ini";
    p.temp_dir = per_user_temp_dir();
    return p;
}

void ensure_user_copies(const UserPaths &paths)
{
    copy_file(paths.master_chip_file, paths.user_chip_file, false);
    copy_user_conf(paths, false);
}

bool replace_user_copies(const UserPaths &paths)
{
    const bool chip = copy_file(paths.master_chip_file, paths.user_chip_file, true);
    const bool conf = copy_user_conf(paths, true);
    return chip && conf;
}
