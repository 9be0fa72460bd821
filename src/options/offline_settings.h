#pragma once

#include <QStringList>

#include "config/chip_family.h"
#include "options/flash_options.h"
#include "options/otp_options.h"

class QSettings;

// The OFFLINE group of the user configuration remembers options between runs. Values
// that do not parse are ignored, so a damaged file only loses its own entries.

// Temperature-calibration address a flash family starts from: the value of its key, or
// the family's fixed default, or previous.
std::uint32_t flash_temp_default(QSettings &conf, const ChipFamily &family, std::uint32_t previous);
void load_flash_settings(QSettings &conf, FlashOptions &o);
void save_flash_settings(QSettings &conf, const FlashOptions &o);

// channel_texts: the four channel fields as typed.
void load_otp_settings(QSettings &conf, OtpOptions &o, QStringList &channel_texts);
void save_otp_settings(QSettings &conf, const OtpOptions &o, const QStringList &channel_texts);
