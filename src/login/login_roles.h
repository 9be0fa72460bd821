#pragma once

#include <QString>

#include "login/login_flags.h"

enum class LoginOutcome { Accepted, EmptyInput, WrongPassword, UnknownUser };

// One login attempt: lower-cases both inputs, clears login_mode, customer_flag and
// config_user, then compares them with the credential table and sets the flags of the
// matching role. flags is changed as an attempt changes it, whatever the outcome.
LoginOutcome attempt_login(const QString &user, const QString &password, LoginFlags &flags);

// Message key shown for a refused attempt; empty for Accepted.
QString login_message_key(LoginOutcome outcome);

// The name the dialog offers when nothing is remembered: the first user in capitals.
QString default_login_user();
