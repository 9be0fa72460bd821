#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// One channel's custom bytes as the operator types them: hexadecimal values up to 0xFF
// (leading zeros allowed) separated by ASCII or full-width commas, at most 24 characters
// and at most 8 bytes, since a longer list would run into the next channel's bytes of the
// record.
bool parse_otp_channel_list(const QString &text, std::vector<std::uint8_t> &bytes);

struct OtpOptions;

// The four channel fields as that list would be typed for the options' channel bytes.
QStringList otp_channel_texts(const OtpOptions &o);
