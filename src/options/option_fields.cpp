/*
 * Strict parsers for dialog fields. Hex and decimal text is scanned digit by digit, with no sign,
 * prefix or blanks allowed. The result is checked against a length or value bound before the
 * caller's output is touched.
 */
#include "options/option_fields.h"

bool parse_hex_text(const QString &text, int max_digits, std::uint64_t &value)
{
    // A bound of 16 digits or fewer keeps v within 64 bits; parse_hex32 uses 8, so its value fits
    // 32 bits.
    if (text.isEmpty() || text.size() > max_digits)
        return false;
    std::uint64_t v = 0;
    for (QChar c : text) {
        const ushort u = c.unicode();
        int digit = 0;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            return false;
        v = v * 16 + static_cast<std::uint64_t>(digit);
    }
    value = v;
    return true;
}

bool parse_hex32(const QString &text, std::uint32_t &value)
{
    std::uint64_t v = 0;
    if (!parse_hex_text(text, 8, v))
        return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool parse_decimal(const QString &text, std::uint64_t max, std::uint64_t &value)
{
    // Eighteen decimal digits stay below 2^64, so v cannot wrap before the max check.
    if (text.isEmpty() || text.size() > 18)
        return false;
    std::uint64_t v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + static_cast<std::uint64_t>(c.unicode() - '0');
    }
    if (v > max)
        return false;
    value = v;
    return true;
}

bool parse_burn_count(const QString &text, std::uint32_t &count)
{
    std::uint64_t v = 0;
    if (!parse_decimal(text, BURN_COUNT_MAX, v))
        return false;
    count = static_cast<std::uint32_t>(v);
    return true;
}

bool parse_file_key(const QString &text, std::uint32_t &key)
{
    std::uint64_t v = 0;
    // Example: "09999" parses to 9999 and is refused; "10000" is the smallest key accepted.
    if (!parse_decimal(text, 65535, v) || v < 10000)
        return false;
    key = static_cast<std::uint32_t>(v);
    return true;
}
