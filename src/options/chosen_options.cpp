/*
 * Builds the offline options of a command-line download the way the chip's options dialog would.
 * It starts from the dialog's opening options, read from the settings, and turns them into the
 * dialog's text form. An options file's section may then overwrite keys, and the same check the
 * dialog's OK button runs decides the result. choose_options picks the flash or OTP path from the
 * chip family; each path writes out only when its final check returns no key. Refusals come back
 * as an OptionsRefusal holding a message key, a list of file problems, or a user-data read
 * failure. The same key tables also give the list of accepted keys and a commented starting file.
 */
#include "options/chosen_options.h"

#include <QDir>
#include <QFileInfo>

#include "config/chip_settings.h"
#include "options/flash_option_keys.h"
#include "options/otp_option_keys.h"
#include "options/record_bytes.h"
#include "options/user_data_file.h"

namespace {

// Section names an options file may hold; the chip family's otp flag decides which one applies,
// and the other is refused by choose_options.
const QString FLASH_SECTION = QStringLiteral("flash");
const QString OTP_SECTION = QStringLiteral("otp");

QString section_of(const ChipSettings &chip)
{
    return chip.family().otp ? OTP_SECTION : FLASH_SECTION;
}

// A file name in an options file is found from the file's own folder.
QString beside(const OptionsFile *file, const QString &name)
{
    // The name is kept as it is when there is no file, the file has no path, or the name is
    // already absolute. For example, "data.txt" named in an options file at /w/opts.ini becomes
    // /w/data.txt.
    if (!file || file->path.isEmpty() || QFileInfo(name).isAbsolute())
        return name;
    return QFileInfo(file->path).dir().filePath(name);
}

// Steps, in order: opening options, text form, voice overrides, file keys and choice checks,
// user-data file, then the OK check in take_flash_file_form. out.flash and out.user_data are each
// written only once every step before them has passed.
OptionsRefusal choose_flash(QSettings &conf, const ChipSettings &chip, const OptionsFile *file,
                            const ChosenVoice *voice, ChosenOptions &out)
{
    OptionsRefusal refusal;
    const ChipFamily family = chip.family();
    FlashOptions o = opening_flash_options(conf, family);
    FlashFileForm form = flash_file_form(o, family);
    // The voice fields are set before the file's keys are applied, so a file can still switch
    // voice burning or verifying off.
    if (voice) {
        form.voice_file = voice->path;
        form.voice_length = voice->length;
        form.voice = form.voice_burn = form.voice_verify = true;
    }
    if (file) {
        apply_option_keys(file->sections.value(FLASH_SECTION), flash_option_keys(family), form, refusal.problems);
        check_flash_file_choices(form, family, refusal.problems);
        // Key and choice problems stop the choice here, before any user-data file is read. Without
        // a file, neither check runs and problems stays empty.
        if (refusal.refused())
            return refusal;
    }
    if (!form.user_data_file.isEmpty()) {
        // As the dialog's button reads it, before OK is pressed.
        const QString path = beside(file, form.user_data_file);
        UserDataFile user = load_user_data_file(path);
        // A read failure keeps the file's problem, path and size limit in the refusal, so the
        // caller can print them after the key's text.
        if (user.read.problem != FileProblem::none) {
            refusal.key = user.read.problem == FileProblem::too_large ? QStringLiteral("MESSAGEBOX/file_size_over")
                                                                       : QStringLiteral("MESSAGEBOX/file_open_fail");
            refusal.file = user.read;
            refusal.file_path = path;
            refusal.file_limit = USER_DATA_TEXT_LIMIT;
            return refusal;
        }
        // A file that reads without error but yields no lines is refused, rather than burning the
        // 0xFF-filled area that choose_options prepared.
        if (user.lines == 0) {
            refusal.key = QStringLiteral("MESSAGEBOX/user_data_no_lines");
            return refusal;
        }
        out.user_data = std::move(user.data);
    }
    // A non-null result is the message key of the failed OK check, given as a Latin-1 C string.
    if (const char *key = take_flash_file_form(form, family, o))
        refusal.key = QLatin1String(key);
    else
        out.flash = o;
    return refusal;
}

// The channel texts that opening_otp_options fills feed the OTP form. When apply_option_keys
// reports failure, the refusal returns at once with whatever problems it added. Otherwise
// check_otp_form decides, and out.otp is written only when it returns no key.
OptionsRefusal choose_otp(QSettings &conf, const ChipSettings &chip, const OptionsFile *file, ChosenOptions &out)
{
    OptionsRefusal refusal;
    QStringList channel_texts;
    OtpOptions o = opening_otp_options(conf, chip.FreTrim, channel_texts);
    OtpForm form = otp_file_form(o, channel_texts);
    if (file && !apply_option_keys(file->sections.value(OTP_SECTION), otp_option_keys(chip.FreTrim), form,
                                   refusal.problems))
        return refusal;
    if (const char *key = check_otp_form(form, o))
        refusal.key = QLatin1String(key);
    else
        out.otp = o;
    return refusal;
}

} // namespace

// Both sections are listed for every chip: the flash keys come from the family, and the OTP keys
// from FreTrim.
OptionKeyNames option_file_keys(const ChipSettings &chip)
{
    return {{FLASH_SECTION, option_key_names(flash_option_keys(chip.family()))},
            {OTP_SECTION, option_key_names(otp_option_keys(chip.FreTrim))}};
}

// out is reset first, so a refused call leaves empty options and USER_DATA_SIZE bytes of 0xFF. The
// section check runs before the voice check, and both run before any option is read.
OptionsRefusal choose_options(QSettings &conf, const ChipSettings &chip, const OptionsFile *file,
                              const ChosenVoice *voice, ChosenOptions &out)
{
    out.flash = FlashOptions();
    out.otp = OtpOptions();
    out.user_data.assign(USER_DATA_SIZE, 0xFF);
    const bool otp = chip.family().otp;
    if (file) {
        const QString other = otp ? FLASH_SECTION : OTP_SECTION;
        // A section meant for the other family refuses the whole file; for example, an [otp]
        // section given for a flash chip names [flash] as the section that chip takes.
        if (file->sections.contains(other)) {
            OptionsRefusal refusal;
            refusal.problems << QStringLiteral("[%1] does not apply to %2, which takes [%3]")
                                    .arg(other, chip.chip_name, section_of(chip));
            return refusal;
        }
    }
    if (voice && !chip.family().voice) {
        OptionsRefusal refusal;
        refusal.problems << QStringLiteral("%1 takes no voice data").arg(chip.chip_name);
        return refusal;
    }
    return otp ? choose_otp(conf, chip, file, out) : choose_flash(conf, chip, file, voice, out);
}

// Reads burn_add from whichever options the chip's family fills.
bool chosen_burn_add(const ChipSettings &chip, const ChosenOptions &options)
{
    return chip.family().otp ? options.otp.burn_add : options.flash.burn_add;
}

// Gives the header lines, then the one section the chip takes, filled from the opening options. No
// file is applied, so the values are those choose_options starts from when given a null file.
QString opening_options_text(QSettings &conf, const ChipSettings &chip)
{
    const ChipFamily family = chip.family();
    QString text = QStringLiteral("; Offline options of %1 (chip type %2), as its options dialog opens.\n"
                                  "; Check boxes take 0 or 1; addresses and data are hexadecimal without 0x, as typed\n"
                                  "; in the dialog. Give this file to ombrel-cli download --options FILE.\n")
                       .arg(chip.chip_name)
                       .arg(chip.chip_type);
    if (family.otp) {
        QStringList channel_texts;
        const OtpOptions o = opening_otp_options(conf, chip.FreTrim, channel_texts);
        return text + option_section_text(OTP_SECTION, otp_option_keys(chip.FreTrim), otp_file_form(o, channel_texts));
    }
    const FlashOptions o = opening_flash_options(conf, family);
    return text + option_section_text(FLASH_SECTION, flash_option_keys(family), flash_file_form(o, family));
}
