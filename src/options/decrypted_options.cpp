/*
 * Builds a download's options after a decryption from the decoded header alone, without reading
 * any host settings. For an OTP or a flash chip it reads the keyed options, adjusts them as the
 * dialog does for a decrypted source, builds the text form and runs the OK check. out receives the
 * options even when the check refuses them.
 */
#include "options/decrypted_options.h"

#include "config/chip_settings.h"
#include "options/flash_availability.h"
#include "options/flash_option_keys.h"
#include "options/keyed_options.h"
#include "options/otp_channel_list.h"
#include "options/otp_form.h"
#include "options/otp_option_keys.h"
#include "options/record_bytes.h"

OptionsRefusal decrypted_options(const ChipSettings &chip, const unsigned char *header, ChosenOptions &out)
{
    out.flash = FlashOptions();
    out.otp = OtpOptions();
    out.user_data.assign(USER_DATA_SIZE, 0xFF);
    OptionsRefusal refusal;
    const char *refused = nullptr;
    if (chip.family().otp) {
        OtpOptions o;
        otp_options_from_keyed(header, o);
        // Prepares the options as the dialog does for a decrypted source, given the count of
        // accuracy items for the chip's FreTrim.
        start_otp_options(o, FileSource::decrypted, int(otp_accuracy_items(chip.FreTrim).size()));
        OtpForm form = otp_file_form(o, otp_channel_texts(o));
        form.source = FileSource::decrypted;
        refused = check_otp_form(form, o);
        // Stored whether or not the check refused, so the caller sees the options that were
        // judged.
        out.otp = o;
    } else {
        const ChipFamily family = chip.family();
        FlashOptions o;
        flash_options_from_keyed(header, family, o);
        // Trims the options to what the family allows for a decrypted source before the form is
        // built from them.
        fit_flash_options(o, flash_availability(family, FileSource::decrypted), FileSource::decrypted);
        FlashFileForm form = flash_file_form(o, family);
        form.source = FileSource::decrypted;
        refused = take_flash_file_form(form, family, o);
        out.flash = o;
    }
    if (refused)
        refusal.key = QLatin1String(refused);
    return refusal;
}
