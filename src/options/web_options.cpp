/*
 * Turns a web burn file's settings into a download record without the options dialog. The presets
 * fill the dialog's defaults, the family's encoder writes the record, and the window's checks and
 * completion follow. OTP families take an accuracy code, which web_accuracy_code finds from the
 * percent value, and get bytes 163 and 169 set after completion.
 */
#include "options/web_options.h"

#include <cmath>

#include "config/chip_settings.h"
#include "image/image_buffer.h"
#include "options/download_checks.h"
#include "options/download_record.h"
#include "options/flash_availability.h"
#include "options/flash_form.h"
#include "options/flash_record.h"
#include "options/offline_buffers.h"
#include "options/otp_form.h"
#include "options/otp_record.h"

void preset_flash_options(FlashOptions &o, const WebBurnSettings &web)
{
    o.temp_calibration = web.temp_calibration;
    // The address changes only with calibration on; otherwise o keeps its own.
    if (web.temp_calibration)
        o.temp_address = web.temp_address;
    o.encrypt_burn = web.encrypt_burn;
    // The web count is always applied as a limit, whatever o held before.
    o.burn_limit = true;
    o.burn_count = static_cast<std::uint32_t>(web.burn_count);
}

void preset_otp_options(OtpOptions &o, const WebBurnSettings &web, bool wide_range)
{
    o.temp_calibration = web.temp_calibration;
    if (web.temp_calibration)
        o.temp_address = web.temp_address;
    o.fre_calibration = web.fre_calibration;
    if (web.fre_calibration)
        o.fre_address = web.fre_address;
    o.accuracy = web.accuracy;
    o.accuracy_index = web_accuracy_code(web.accuracy_value, wide_range);
    o.encrypt_burn = web.encrypt_burn;
    o.burn_limit = true;
    o.burn_count = static_cast<std::uint32_t>(web.burn_count);
}

int web_accuracy_code(double accuracy, bool wide_range)
{
    const double halves = accuracy * 2;
    // Only multiples of 0.5 % have a code; NaN, infinity or 2.3 give 0.
    if (!std::isfinite(halves) || std::fabs(halves - std::round(halves)) > 1e-9)
        return 0;
    const long steps = std::lround(halves);
    const long first = wide_range ? 2 : 6; // 1 % or 3 %
    // Example: 2.5 % is 5 halves, so the wide list gives 5 - 2 = 3 and the narrow one gives 0,
    // since 5 < 6. Anything above 5 % (10 halves) also gives 0.
    return steps >= first && steps <= 10 ? static_cast<int>(steps - first) : 0;
}

void put_web_record_bytes(unsigned char *record, const WebBurnSettings &web, const ChipSettings &chip)
{
    if (!chip.family().otp)
        return;
    record[163] = static_cast<unsigned char>(web_accuracy_code(web.accuracy_value, chip.FreTrim));
    record[169] = chip.FreTrim ? 1 : 0;
}

QString web_download_record(OfflineBuffers &buffers, const ChipSettings &chip, const ImageBuffer &image,
                            const WebBurnSettings &web)
{
    unsigned char *record = buffers.flash_array.data();
    fill_record_head(record, chip, image);
    const ChipFamily family = chip.family();
    bool burn_add = false;
    if (family.otp) {
        OtpOptions o;
        // Defaults come first so that the presets below override them.
        start_otp_options(o, FileSource::web, otp_accuracy_items(chip.FreTrim).size());
        preset_otp_options(o, web, chip.FreTrim);
        encode_otp_standard(o, record);
        burn_add = o.burn_add;
    } else {
        FlashOptions o;
        preset_flash_options(o, web);
        // Fitting after the presets lets the web source's availability switch off presets it does
        // not allow.
        fit_flash_options(o, flash_availability(family, FileSource::web), FileSource::web);
        std::uint32_t address = 0;
        if (o.temp_calibration &&
            !valid_flash_temp_address(family, QString::number(o.temp_address, 16), address))
            return QStringLiteral("offline_dialog_otp/temp");
        encode_flash_standard(o, FlashChip{chip.chip_type, chip.chip_name, 0}, record);
        burn_add = o.burn_add;
    }
    // Checked before completion; a refusal leaves the buffers' add flag untouched.
    const QString refused = download_record_check(record, chip, image, false);
    if (!refused.isEmpty())
        return refused;
    complete_record_in_window(record, chip, image, false, false);
    // Runs after completion, so these bytes are the ones sent.
    put_web_record_bytes(record, web, chip);
    buffers.burn_times_add_array[0] = burn_add ? 1 : 0;
    return QString();
}
