// Any options file for any chip family: either it is refused (a problem of the file or a
// check of the dialogs), or the options it gives lie in the ranges the record encoders
// rely on.
#include <QByteArray>
#include <QSettings>

#include <cstdint>
#include <cstdlib>

#include "config/chip_settings.h"
#include "options/chosen_options.h"
#include "options/otp_form.h"
#include "options/record_bytes.h"

#include "../fuzz_require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the family and its quirks; the rest is the file.
    static const char *const models[] = {"ZKO-0810", "ZKA-1002B", "ZKB-2001", "ZKA-1003", "ZKC-3001",
                                         "ZKD-4001", "ZKD-4003", "ZKE-5002", "ZKD-4004", "ZKD-4005"};
    ChipSettings chip;
    chip.chip_type = 1 + data[0] % 10;
    chip.chip_name = QLatin1String(models[data[0] % 10]);
    chip.FreTrim = data[0] & 0x80;
    // Nothing remembered: a settings file that does not exist.
    static QSettings conf(QStringLiteral("/nonexistent/ombrel-fuzz.ini"), QSettings::IniFormat);

    OptionsFile file;
    QStringList problems;
    if (!read_options_text(QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1)), option_file_keys(chip),
                           file, problems))
        return 0;
    ChosenOptions chosen;
    if (choose_options(conf, chip, &file, nullptr, chosen).refused())
        return 0;
    const FlashOptions &f = chosen.flash;
    require(f.erase_mode >= 0 && f.erase_mode <= 2);
    require(f.custom_length_index >= 0 && f.custom_length_index <= 8);
    require(f.chip_encrypt_mode >= 0 && f.chip_encrypt_mode <= 3);
    require(f.sram >= 0 && f.sram <= 3);
    require(f.read_level >= 0 && f.read_level <= 2 && f.write_level >= 0 && f.write_level <= 2);
    require(f.debug_port >= 0 && f.debug_port <= 2 && f.bor >= 0 && f.bor <= 2);
    require(f.hardware_reset >= 0 && f.hardware_reset <= 2 && f.voice_erase_type >= 0 && f.voice_erase_type <= 1);
    require(chosen.user_data.size() == USER_DATA_SIZE);
    const OtpOptions &o = chosen.otp;
    require(o.accuracy_index >= 0 && o.accuracy_index < otp_accuracy_items(chip.FreTrim).size());
    for (const auto &channel : o.channels)
        require(channel.size() <= std::size_t(OTP_CHANNEL_BYTES));
    return 0;
}
