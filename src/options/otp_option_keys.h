#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "options/options_file.h"
#include "options/otp_form.h"
#include "options/otp_options.h"

class QSettings;

// The OTP options dialog as the [otp] section of an options file. wide_range: the chip's
// accuracy list is the wide one (its FreTrim flag).
std::vector<OptionKey<OtpForm>> otp_option_keys(bool wide_range);

// The options and channel texts the dialog opens with on a freshly loaded program: its
// defaults and the OFFLINE settings.
OtpOptions opening_otp_options(QSettings &conf, bool wide_range, QStringList &channel_texts);

// The form as the dialog shows options o and the channel texts on opening.
OtpForm otp_file_form(const OtpOptions &o, const QStringList &channel_texts);
