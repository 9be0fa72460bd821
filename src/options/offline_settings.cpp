/*
 * Loads and saves the dialog options under the OFFLINE group of a QSettings store. Addresses and
 * data are held as hex text, counts as decimal, and the custom length and area as small integers.
 * Each loader leaves a field as it was when its stored value is missing or does not parse.
 */
#include "options/offline_settings.h"

#include "options/option_fields.h"
#include "options/record_bytes.h"

#include <QSettings>

namespace {

QString key(const char *name)
{
    return QStringLiteral("OFFLINE/") + QLatin1String(name);
}

bool read_hex(QSettings &conf, const QString &k, std::uint32_t &value)
{
    return parse_hex32(conf.value(k).toString().trimmed(), value);
}

// A stored count the record cannot hold is ignored like any other damaged value.
bool read_count(QSettings &conf, const QString &k, std::uint32_t &value)
{
    return parse_burn_count(conf.value(k).toString().trimmed(), value);
}

QString hex8(std::uint32_t v)
{
    // Gives eight lower-case, zero-padded digits, e.g. 0x1A0 becomes "000001a0", which parse_hex32
    // reads back.
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0'));
}

} // namespace

std::uint32_t flash_temp_default(QSettings &conf, const ChipFamily &family, std::uint32_t previous)
{
    // A family without a temperature key keeps the previous address, whatever the store holds.
    if (!family.temp_address_key)
        return previous;
    std::uint32_t value = 0;
    if (read_hex(conf, key(family.temp_address_key), value))
        return value;
    return family.temp_address_default.value_or(previous);
}

void load_flash_settings(QSettings &conf, FlashOptions &o)
{
    for (int n = 0; n < CUSTOM_WORDS; ++n)
        read_hex(conf, key("flash_custom_data") + QString::number(n + 1), o.words[static_cast<std::size_t>(n)]);
    read_hex(conf, key("flash_custom_data_self"), o.step);
    read_hex(conf, key("flash_custom_data_start_address"), o.custom_address);
    bool ok = false;
    const int length = conf.value(key("flash_custom_length")).toInt(&ok);
    // Non-numbers and indexes outside 0..8 leave the current choice.
    if (ok && length >= 0 && length <= 8)
        o.custom_length_index = length;
    const int area = conf.value(key("flash_custom_p_or_d")).toInt(&ok);
    // The area is stored as 0 or 1; any other value leaves the choice as it was.
    if (ok && (area == 0 || area == 1))
        o.custom_data_area = area == 1;
    read_count(conf, key("yy_burn_times"), o.burn_count);
}

void save_flash_settings(QSettings &conf, const FlashOptions &o)
{
    for (int n = 0; n < CUSTOM_WORDS; ++n)
        conf.setValue(key("flash_custom_data") + QString::number(n + 1), hex8(o.words[static_cast<std::size_t>(n)]));
    conf.setValue(key("flash_custom_data_self"), hex8(o.step));
    conf.setValue(key("flash_custom_data_start_address"), hex8(o.custom_address));
    conf.setValue(key("flash_custom_length"), o.custom_length_index);
    conf.setValue(key("flash_custom_p_or_d"), o.custom_data_area ? 1 : 0);
    // The count is stored only while the burn limit is on, so turning the limit off keeps the last
    // count saved.
    if (o.burn_limit)
        conf.setValue(key("yy_burn_times"), QString::number(o.burn_count));
}

void load_otp_settings(QSettings &conf, OtpOptions &o, QStringList &channel_texts)
{
    read_hex(conf, key("otp_temp_check_value"), o.temp_address);
    read_hex(conf, key("otp_fre_check_value"), o.fre_address);
    read_hex(conf, key("otp_start_value"), o.custom_address);
    // The count is saved under otp_burn_number; otp_burn_times is the older name.
    if (!read_count(conf, key("otp_burn_number"), o.burn_count))
        read_count(conf, key("otp_burn_times"), o.burn_count);
    channel_texts.clear();
    for (int k = 1; k <= 4; ++k)
        channel_texts << conf.value(key("otp_custom_data") + QString::number(k)).toString();
}

void save_otp_settings(QSettings &conf, const OtpOptions &o, const QStringList &channel_texts)
{
    // OTP addresses are saved in upper-case hex without padding; read_hex accepts either case.
    conf.setValue(key("otp_temp_check_value"), QString::number(o.temp_address, 16).toUpper());
    conf.setValue(key("otp_fre_check_value"), QString::number(o.fre_address, 16).toUpper());
    conf.setValue(key("otp_start_value"), QString::number(o.custom_address, 16).toUpper());
    // Writes at most four channels; with fewer texts, the remaining stored entries stay as they
    // were.
    for (int k = 0; k < 4 && k < channel_texts.size(); ++k)
        conf.setValue(key("otp_custom_data") + QString::number(k + 1), channel_texts[k]);
    // Saving always uses the newer key, so the older one is read only until the first save.
    conf.setValue(key("otp_burn_number"), QString::number(o.burn_count));
}
