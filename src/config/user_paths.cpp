/*
 * Works out where the program's INI files and temporary folder lie, and creates the per-user
 * copies from the masters beside the program. A copy made here lands in folders it creates with
 * owner-only access and is itself made owner-only. ensure_home_folder must run before the paths
 * are computed, since the per-user locations follow HOME. The writability checks use access() on
 * the real user, for settings that QSettings saves by writing a new file in the folder.
 */
#include "config/user_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace {

QString parent_of(const QString &path)
{
    // cleanPath drops a trailing slash first, so "/a/b/" gives "/a" rather than "/a/b".
    return QFileInfo(QDir::cleanPath(path)).path();
}

// Creates the folders of path that are missing, each readable by its owner only.
void make_private_path(const QString &dir)
{
    const QString clean = QDir::cleanPath(dir);
    if (clean.isEmpty() || QFileInfo::exists(clean))
        return;
    // The parent is made before the child; the recursion stops at the first folder that exists.
    make_private_path(QFileInfo(clean).path());
    // Only folders created here are made owner-only; existing ones keep their permissions.
    if (QDir().mkdir(clean))
        QFile::setPermissions(clean, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool copy_file(const QString &from, const QString &to, bool replace)
{
    // exists() is false for a dangling link, which must not stay in the way either.
    if (QFileInfo(to).exists() || QFileInfo(to).isSymLink()) {
        // Without replace, an existing copy counts as success and is never overwritten.
        if (!replace)
            return true;
        // If the removal fails, QFile::copy will not overwrite the target, so the call returns
        // false.
        QFile::remove(to);
    }
    make_private_path(QFileInfo(to).path());
    if (!QFile::copy(from, to))
        return false;
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// The user configuration may hold the web service's password: only its owner may read it.
bool copy_user_conf(const UserPaths &paths, bool replace)
{
    const bool copied = copy_file(paths.master_conf_file, paths.user_conf_file, replace);
    // Permissions are set even when the copy already existed, so an older copy is made owner-only
    // too. A missing file here means the copy failed, which copied already reports.
    const bool owner_only = !QFile::exists(paths.user_conf_file) ||
                            QFile::setPermissions(paths.user_conf_file, QFile::ReadOwner | QFile::WriteOwner |
                                                                            QFile::ReadUser | QFile::WriteUser);
    return copied && owner_only;
}

} // namespace

QString per_user_dir()
{
    const QString app_data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // For an application data folder ".../share/app" this gives ".../share" followed by the two
    // product folders.
    return parent_of(app_data) + "/Varnel/Ombrel";
}

QString per_user_temp_dir()
{
    const QString app_data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Two levels above the application data folder: "/h/x/y" gives "/h/Local/Temp".
    return parent_of(parent_of(app_data)) + "/Local/Temp";
}

UserPaths compute_user_paths(const QString &program_dir)
{
    // Only paths are built here; nothing is created or checked.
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
    // The results are ignored; an existing per-user file is kept as it is.
    copy_file(paths.master_chip_file, paths.user_chip_file, false);
    copy_user_conf(paths, false);
}

bool replace_user_copies(const UserPaths &paths)
{
    // Both copies are attempted before the results are combined, so a failed catalogue copy does
    // not skip the configuration.
    const bool chip = copy_file(paths.master_chip_file, paths.user_chip_file, true);
    const bool conf = copy_user_conf(paths, true);
    return chip && conf;
}

bool replace_user_catalogue(const UserPaths &paths)
{
    return copy_file(paths.master_chip_file, paths.user_chip_file, true);
}

bool ensure_home_folder()
{
    if (!qEnvironmentVariableIsEmpty("HOME"))
        return true;
    const struct passwd *account = getpwuid(getuid());
    if (!account || !account->pw_dir || account->pw_dir[0] == '\0')
        return false;
    // Sets HOME for the rest of the process, so paths computed after this call use the account's
    // home.
    qputenv("HOME", QByteArray(account->pw_dir));
    return true;
}

bool settings_file_writable(const QString &path)
{
    if (!folder_writable(QFileInfo(path).path()))
        return false;
    const QByteArray file = QFile::encodeName(path);
    // A file that does not exist needs only a writable folder; one that exists must be writable
    // too.
    return access(file.constData(), F_OK) != 0 || access(file.constData(), W_OK) == 0;
}

bool folder_writable(const QString &dir)
{
    // Creating or renaming entries in a folder needs both write and search permission.
    return access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
}
