#pragma once

#include <QString>
#include <QStringList>

#include <array>

#include "options/file_source.h"
#include "options/otp_options.h"

// What the OTP options dialog holds when OK is pressed: the choices as its widgets show
// them and the texts as typed, without a widget.
struct OtpForm {
    FileSource source = FileSource::local;
    bool blank_check = false;
    bool burn = false;
    bool verify = false;
    bool auto_burn = false;
    bool encrypt_burn = false;
    bool vpp_calibration = false;
    bool temp_calibration = false;
    QString temp_address;
    bool fre_calibration = false;
    QString fre_address;
    bool accuracy = false;
    int accuracy_index = 0;
    bool burn_limit = false;
    QString burn_count;
    bool burn_add = false;
    bool custom_temp = false;
    QString custom_temp_value;
    bool custom_data = false;
    QString custom_address;
    std::array<QString, 4> channels;
    bool step = false;
    bool crc_burn = false;
    bool band_gap = false;
    QString band_gap_address;
    QString key;
};

// Reads the form into o, which starts as the options remembered so far. The checks run in
// the order of the OK button's rules; the first that fails gives its message key and the
// rest are not run (o then holds part of the form and is to be dropped). nullptr: every
// check passed and o holds the form's options.
const char *check_otp_form(const OtpForm &form, OtpOptions &o);

// What the OTP dialog offers for a file source.
struct OtpAvailability {
    bool key = false;               // the key of a file being encrypted
    bool burn_limit_forced = false; // the limit is on and cannot be changed
};

OtpAvailability otp_availability(FileSource source);

// The frequency-accuracy list; its index is the accuracy code of the record.
QStringList otp_accuracy_items(bool wide_range);

// The options an opening starts from: the defaults for a freshly opened source, else the
// previous choices; band gap, auto burn and VPP calibration start off; an accuracy the
// list does not hold starts at its first item; a source that forces the burn-count limit
// switches it on.
void start_otp_options(OtpOptions &o, FileSource source, int accuracy_items);

// A custom temperature as typed: digits, optionally a point and more digits; the
// hundredths are the first two digits after the point.
bool parse_temperature(const QString &text, int &integer, int &hundredths);
