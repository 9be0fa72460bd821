/*
 * Turns the OTP dialog's form into OtpOptions, and gives what the dialog offers per file source,
 * the accuracy list and the options an opening starts from. check_otp_form first copies every
 * choice with take_choices, then parses each enabled text into o in a fixed order and stops at the
 * first failure with a message key. The custom-data and band-gap checks compare against the
 * temperature and frequency addresses, so they rely on those being parsed earlier in the same
 * call. parse_temperature reads the typed temperature as text into a whole part and hundredths.
 */
#include "options/otp_form.h"

#include "options/option_fields.h"
#include "options/otp_channel_list.h"

namespace {

void take_choices(const OtpForm &form, OtpOptions &o)
{
    o.blank_check = form.blank_check;
    o.burn = form.burn;
    o.verify = form.verify;
    o.auto_burn = form.auto_burn;
    o.encrypt_burn = form.encrypt_burn;
    o.vpp_calibration = form.vpp_calibration;
    o.temp_calibration = form.temp_calibration;
    o.fre_calibration = form.fre_calibration;
    o.accuracy = form.accuracy;
    o.accuracy_index = form.accuracy_index;
    o.burn_limit = form.burn_limit;
    o.custom_temp = form.custom_temp;
    o.custom_data = form.custom_data;
    o.crc_burn = form.crc_burn;
    o.band_gap = form.band_gap;
    // step stays off and the channels empty unless check_custom_data passes, so remembered bytes
    // never outlive a form whose custom data is off.
    o.step = false;
    for (auto &channel : o.channels)
        channel.clear();
}

const char *check_custom_data(const OtpForm &form, OtpOptions &o)
{
    // The standard layout keeps only 16 bits of the start address; a wider one would land
    // somewhere else than typed, so it is refused rather than cut, with a message that
    // names the range.
    const bool keyed = form.source == FileSource::encrypting;
    // The keyed record writes the full 32-bit address, so a source being encrypted skips the
    // 16-bit limit.
    if (!parse_hex32(form.custom_address, o.custom_address))
        return keyed ? "offline_dialog_otp/address" : "offline_dialog_otp/address_16";
    if (!keyed && o.custom_address > 0xFFFF)
        return "offline_dialog_otp/address_16";
    for (std::size_t k = 0; k < 4; ++k) {
        if (!parse_otp_channel_list(form.channels[k], o.channels[k]))
            return "offline_dialog_otp/data";
    }
    // The record holds one byte count taken from channel 0, so all four lists must match: "01,02"
    // beside "03" is refused.
    for (std::size_t k = 1; k < 4; ++k) {
        if (o.channels[k].size() != o.channels[0].size())
            return "offline_dialog_otp/custom_data_error";
    }
    // temp_address and fre_address were already parsed by check_otp_form when their calibration is
    // on; when it is off the compare is skipped.
    if (o.temp_calibration && o.custom_address == o.temp_address)
        return "offline_dialog_otp/cus_tem";
    if (o.fre_calibration && o.custom_address == o.fre_address)
        return "offline_dialog_otp/cus_fre";
    o.step = form.step;
    return nullptr;
}

const char *check_band_gap(const OtpForm &form, OtpOptions &o)
{
    // Any source is limited to 16 bits here, since the standard record holds the band-gap address
    // in two bytes.
    if (!parse_hex32(form.band_gap_address, o.band_gap_address) || o.band_gap_address > 0xFFFF)
        return "offline_dialog_otp/bg_range";
    if (o.temp_calibration && o.band_gap_address == o.temp_address)
        return "offline_dialog_otp/bg_temp";
    if (o.fre_calibration && o.band_gap_address == o.fre_address)
        return "offline_dialog_otp/bg_fre";
    // custom_address is only compared when custom data is on, which is also the only case
    // check_custom_data has parsed it in this call.
    if (o.custom_data && o.band_gap_address == o.custom_address)
        return "offline_dialog_otp/cus_bg";
    return nullptr;
}

} // namespace

const char *check_otp_form(const OtpForm &form, OtpOptions &o)
{
    // The flags must be in o before the checks below, which read them from o rather than from the
    // form.
    take_choices(form, o);
    // Not the flash dialog's message: this address need not be a multiple of 4.
    if (o.temp_calibration && !parse_hex32(form.temp_address, o.temp_address))
        return "offline_dialog_otp/otp_temp";
    if (o.fre_calibration) {
        if (!parse_hex32(form.fre_address, o.fre_address))
            return "offline_dialog_otp/fre";
        if (o.temp_calibration && o.fre_address == o.temp_address)
            return "offline_dialog_otp/fre_tem";
    }
    if (o.burn_limit) {
        if (!parse_burn_count(form.burn_count, o.burn_count))
            return "offline_dialog_otp/burn_count";
        // With the limit off, burn_add and burn_count keep the remembered values.
        o.burn_add = form.burn_add;
    }
    if (o.custom_temp && !parse_temperature(form.custom_temp_value, o.custom_temp_integer, o.custom_temp_hundredths))
        return "offline_dialog_otp/custom_temp";
    if (o.custom_data) {
        if (const char *key = check_custom_data(form, o))
            return key;
    }
    if (o.band_gap) {
        if (const char *key = check_band_gap(form, o))
            return key;
    }
    // The key is checked last and only for a source being encrypted; other sources leave o.key as
    // remembered.
    if (form.source == FileSource::encrypting && !parse_file_key(form.key, o.key))
        return "offline_dialog_otp/hex";
    return nullptr;
}

OtpAvailability otp_availability(FileSource source)
{
    OtpAvailability a;
    a.key = source == FileSource::encrypting;
    a.burn_limit_forced = source == FileSource::decrypted;
    return a;
}

QStringList otp_accuracy_items(bool wide_range)
{
    // The wide list runs 1% to 5% in half-percent steps (nine items), the narrow one 3% to 5%
    // (five); "3.5%" is index 5 in the first and 1 in the second.
    if (wide_range)
        return {QStringLiteral("1%"), QStringLiteral("1.5%"), QStringLiteral("2%"),
                QStringLiteral("2.5%"), QStringLiteral("3%"), QStringLiteral("3.5%"),
                QStringLiteral("4%"), QStringLiteral("4.5%"), QStringLiteral("5%")};
    return {QStringLiteral("3%"), QStringLiteral("3.5%"), QStringLiteral("4%"), QStringLiteral("4.5%"),
            QStringLiteral("5%")};
}

void start_otp_options(OtpOptions &o, FileSource source, int accuracy_items)
{
    // Only a local source starts from the defaults; the other sources keep what o held.
    if (source == FileSource::local)
        o = OtpOptions();
    o.band_gap = false;
    o.auto_burn = false;
    o.vpp_calibration = false;
    // An index taken from the wide list, such as 7, falls back to 0 when the narrow list of five
    // is in use.
    if (o.accuracy_index >= accuracy_items)
        o.accuracy_index = 0;
    if (otp_availability(source).burn_limit_forced)
        o.burn_limit = true;
}

bool parse_temperature(const QString &text, int &integer, int &hundredths)
{
    // Read as text so that 25.05 gives 5 hundredths, not the 4 that binary floating point gives.
    const int dot = text.indexOf(QLatin1Char('.'));
    // "25" has no point and gives an empty fraction; "25." gives an empty fraction too, so both
    // mean 0 hundredths.
    const QString whole = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    std::uint64_t w = 0;
    if (!parse_decimal(whole, 255, w))
        return false;
    for (QChar c : fraction)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    integer = static_cast<int>(w);
    // Padding then cutting to two digits: "25.05" gives "0500", then "05", so 5; "25.5" gives 50;
    // "25.123" gives 12, the rest dropped.
    hundredths = (fraction + QStringLiteral("00")).left(2).toInt();
    return true;
}
