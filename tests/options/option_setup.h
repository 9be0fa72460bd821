#pragma once

#include <QString>

#include "options/flash_options.h"
#include "options/otp_options.h"

// Test rows describe options as "name=value;name=value" (numbers decimal or 0x-hex,
// OTP channels as "ch1=01,02"), so a table row reads like the dialog it stands for.
void apply_flash_setup(FlashOptions &o, const QString &setup);
void apply_otp_setup(OtpOptions &o, const QString &setup);
