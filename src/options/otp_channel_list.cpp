/*
 * Turns one channel's typed custom bytes into byte values, and turns stored channel bytes back
 * into that typed form (two uppercase hex digits per byte, comma-joined), so a parsed list can be
 * shown again as text.
 */
#include "options/otp_channel_list.h"

#include "options/option_fields.h"
#include "options/otp_options.h"

#include <QStringList>

bool parse_otp_channel_list(const QString &text, std::vector<std::uint8_t> &bytes)
{
    bytes.clear();
    QString s = text;
    // The full-width comma is folded to ASCII first, so both separators count as one character in
    // the length limit and split alike.
    s.replace(QChar(0xFF0C), QLatin1Char(','));
    if (s.size() > 24)
        return false;
    // SkipEmptyParts makes "01,,02" two bytes, and empty text zero bytes with true.
    const QStringList parts = s.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() > OTP_CHANNEL_BYTES)
        return false;
    for (const QString &part : parts) {
        // Leading zeros are allowed ("0ff"); the value must fit a byte.
        std::uint64_t b = 0;
        if (!parse_hex_text(part, 24, b) || b > 0xFF)
            return false;
        bytes.push_back(static_cast<std::uint8_t>(b));
    }
    return true;
}

QStringList otp_channel_texts(const OtpOptions &o)
{
    QStringList texts;
    for (const auto &channel : o.channels) {
        QStringList bytes;
        for (std::uint8_t b : channel)
            bytes << QString::asprintf("%02X", b);
        texts << bytes.join(QLatin1Char(','));
    }
    return texts;
}
