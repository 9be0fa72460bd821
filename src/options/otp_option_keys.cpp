/*
 * Describes the OTP dialog as named keys of an options file, each pairing a help text with a
 * getter that shows an OtpForm field as text and a setter that stores text into it. The keys
 * follow the form's order, with the accuracy key and the four channel keys built by helpers and
 * placed among the plain flag and text keys. opening_otp_options gives the options a freshly
 * loaded program starts with, and otp_file_form turns options plus channel texts into the form the
 * dialog would show.
 */
#include "options/otp_option_keys.h"

#include "options/offline_settings.h"

namespace {

using Key = OptionKey<OtpForm>;

QString hex4(std::uint32_t v)
{
    // At least four lowercase hex digits, zero-padded: 0x20 gives "0020", while 0x12345 keeps all
    // five digits.
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0'));
}

Key channel_key(int channel)
{
    // Channels are numbered 1 to 4 in the file and indexed 0 to 3 in the form; k is captured by
    // value for both lambdas.
    const std::size_t k = static_cast<std::size_t>(channel - 1);
    return {QStringLiteral("channel%1").arg(channel),
            QStringLiteral("custom bytes of channel %1, hexadecimal bytes separated by commas, at most 8").arg(channel),
            [k](const OtpForm &f) { return f.channels[k]; },
            [k](OtpForm &f, const QString &v) {
                // The text is stored unchecked; parse_otp_channel_list judges it only when
                // check_otp_form runs.
                f.channels[k] = v;
                return true;
            }};
}

// The accuracy list's items, written as shown ("3.5%"); the sign may be left out.
Key accuracy_key(bool wide_range)
{
    const QStringList items = otp_accuracy_items(wide_range);
    return {QStringLiteral("accuracy_percent"),
            QStringLiteral("frequency-calibration accuracy, one of ") + items.join(QStringLiteral(" ")),
            [items](const OtpForm &f) { return items.value(f.accuracy_index); },
            [items](OtpForm &f, const QString &v) {
                // "3.5" and "3.5%" both match the item "3.5%"; the compare is exact text, so
                // "3.50" finds nothing and the setter returns false.
                const QString item = v.endsWith(QLatin1Char('%')) ? v : v + QLatin1Char('%');
                const int i = items.indexOf(item);
                if (i < 0)
                    return false;
                f.accuracy_index = i;
                return true;
            }};
}

} // namespace

std::vector<Key> otp_option_keys(bool wide_range)
{
    std::vector<Key> keys{
        flag_key<OtpForm>("blank_check", "blank check before burning, 0 or 1", &OtpForm::blank_check),
        flag_key<OtpForm>("burn", "burn the program, 0 or 1", &OtpForm::burn),
        flag_key<OtpForm>("verify", "verify after burning, 0 or 1", &OtpForm::verify),
        flag_key<OtpForm>("auto_burn", "burn when a chip is put in, 0 or 1", &OtpForm::auto_burn),
        flag_key<OtpForm>("encrypt_burn", "encrypted burning, 0 or 1", &OtpForm::encrypt_burn),
        flag_key<OtpForm>("vpp_calibration", "programming-voltage calibration, 0 or 1", &OtpForm::vpp_calibration),
        flag_key<OtpForm>("temp_calibration", "temperature calibration, 0 or 1", &OtpForm::temp_calibration),
        text_key<OtpForm>("temp_address", "temperature-calibration address, hexadecimal", &OtpForm::temp_address),
        flag_key<OtpForm>("fre_calibration", "frequency calibration, 0 or 1", &OtpForm::fre_calibration),
        text_key<OtpForm>("fre_address", "frequency-calibration address, hexadecimal", &OtpForm::fre_address),
        flag_key<OtpForm>("accuracy", "set a frequency-calibration accuracy, 0 or 1", &OtpForm::accuracy),
        accuracy_key(wide_range),
        flag_key<OtpForm>("burn_limit", "limit the burn count, 0 or 1", &OtpForm::burn_limit),
        text_key<OtpForm>("burn_count", "burn-count limit per channel, decimal", &OtpForm::burn_count),
        flag_key<OtpForm>("burn_add", "add the counts left in the programmer, 0 or 1", &OtpForm::burn_add),
        flag_key<OtpForm>("custom_temp", "custom temperature, 0 or 1", &OtpForm::custom_temp),
        text_key<OtpForm>("custom_temp_value", "custom temperature in degrees, such as 25.5",
                          &OtpForm::custom_temp_value),
        flag_key<OtpForm>("custom_data", "burn custom bytes per channel, 0 or 1", &OtpForm::custom_data),
        text_key<OtpForm>("custom_address", "custom-data start address, hexadecimal", &OtpForm::custom_address),
    };
    // The channel keys sit between custom_address and step, keeping the form's order in the key
    // list.
    for (int channel = 1; channel <= 4; ++channel)
        keys.push_back(channel_key(channel));
    const std::vector<Key> rest{
        flag_key<OtpForm>("step", "step the custom bytes after each chip, 0 or 1", &OtpForm::step),
        flag_key<OtpForm>("crc_burn", "burn the check code, 0 or 1", &OtpForm::crc_burn),
        flag_key<OtpForm>("band_gap", "band-gap calibration, 0 or 1", &OtpForm::band_gap),
        text_key<OtpForm>("band_gap_address", "band-gap calibration address, hexadecimal", &OtpForm::band_gap_address),
    };
    keys.insert(keys.end(), rest.begin(), rest.end());
    return keys;
}

OtpOptions opening_otp_options(QSettings &conf, bool wide_range, QStringList &channel_texts)
{
    OtpOptions o;
    // The local source resets o to the defaults and clamps the accuracy index to the list chosen
    // by wide_range before the settings are read over it.
    start_otp_options(o, FileSource::local, int(otp_accuracy_items(wide_range).size()));
    load_otp_settings(conf, o, channel_texts);
    return o;
}

OtpForm otp_file_form(const OtpOptions &o, const QStringList &channel_texts)
{
    OtpForm f;
    // Only local is set and key stays empty, so check_otp_form skips the key check for this form.
    f.source = FileSource::local;
    f.blank_check = o.blank_check;
    f.burn = o.burn;
    f.verify = o.verify;
    f.auto_burn = o.auto_burn;
    f.encrypt_burn = o.encrypt_burn;
    f.vpp_calibration = o.vpp_calibration;
    f.temp_calibration = o.temp_calibration;
    // Addresses go out as hex so that parse_hex32 reads them back to the same values.
    f.temp_address = hex4(o.temp_address);
    f.fre_calibration = o.fre_calibration;
    f.fre_address = hex4(o.fre_address);
    f.accuracy = o.accuracy;
    f.accuracy_index = o.accuracy_index;
    f.burn_limit = o.burn_limit;
    f.burn_count = QString::number(o.burn_count);
    f.burn_add = o.burn_add;
    f.custom_temp = o.custom_temp;
    // Hundredths are padded to two digits: 25 and 5 give "25.05", which parse_temperature reads
    // back as 25 and 5, not 50.
    f.custom_temp_value =
        QStringLiteral("%1.%2").arg(o.custom_temp_integer).arg(o.custom_temp_hundredths, 2, 10, QLatin1Char('0'));
    f.custom_data = o.custom_data;
    f.custom_address = hex4(o.custom_address);
    for (std::size_t k = 0; k < f.channels.size(); ++k)
        f.channels[k] = channel_texts.value(int(k));
    f.step = o.step;
    f.crc_burn = o.crc_burn;
    f.band_gap = o.band_gap;
    f.band_gap_address = hex4(o.band_gap_address);
    return f;
}
