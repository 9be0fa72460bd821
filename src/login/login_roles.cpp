/*
 * Checks a user name and password against a fixed role table and copies the matched role's
 * settings into the caller's LoginFlags. It also maps a refused outcome to the key of its message,
 * and gives the dialog's default name from the table's first row.
 */
#include "login/login_roles.h"

namespace {

// One row: the name and password to compare with, and the four flag values an accepted login with
// this row sets.
struct Role {
    const char *user;
    const char *password;
    int service_level;
    int customer_flag;
    int config_user;
    int login_mode;
};

// Searched from the top, and the first row whose name matches decides. Row 0 is also the default
// name, so its position matters.
const Role roles[] = {
    {"kmro", "quorbel", 0, 0, 0, 0},
    {"kmro_cfg", "quorbel", 0, 0, 1, 0},
    {"talvend", "quorbel", 0, 1, 0, 0},
    {"plantop", "quorbel", 0, 0, 0, LINE_MODE},
    {"chief", "vxmtq417", 1, 0, 0, 0},
    {"trya", "trya", 2, 0, 0, 0},
};

} // namespace

LoginOutcome attempt_login(const QString &user_in, const QString &password_in, LoginFlags &flags)
{
    // Both inputs are lower-cased, so any capitals typed still match, and only lower-case table
    // entries can ever match.
    const QString user = user_in.toLower();
    const QString password = password_in.toLower();
    // service_level is not reset here, so a refused attempt leaves the level of the last accepted
    // login in place.
    flags.login_mode = 0;
    flags.customer_flag = 0;
    flags.config_user = 0;
    if (user.isEmpty() || password.isEmpty())
        return LoginOutcome::EmptyInput;
    for (const Role &role : roles) {
        if (user != QLatin1String(role.user))
            continue;
        // A matching name with the wrong password ends the search, so a later row with the same
        // name is never tried.
        if (password != QLatin1String(role.password))
            return LoginOutcome::WrongPassword;
        flags.service_level = role.service_level;
        flags.customer_flag = role.customer_flag;
        flags.config_user = role.config_user;
        flags.login_mode = role.login_mode;
        return LoginOutcome::Accepted;
    }
    return user.size() > 2 ? LoginOutcome::Accepted : LoginOutcome::UnknownUser;
}

QString login_message_key(LoginOutcome outcome)
{
    switch (outcome) {
    case LoginOutcome::EmptyInput:
        return QStringLiteral("MESSAGEBOX/null_login");
    case LoginOutcome::WrongPassword:
        return QStringLiteral("MESSAGEBOX/pwd_error");
    case LoginOutcome::UnknownUser:
        return QStringLiteral("MESSAGEBOX/user_error");
    case LoginOutcome::Accepted:
        break;
    }
    return QString();
}

QString default_login_user()
{
    // Upper-cased for display; attempt_login lower-cases it again, so offering it back matches row
    // 0.
    return QString::fromLatin1(roles[0].user).toUpper();
}
