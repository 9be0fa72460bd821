/*
 * Picks the encoder for the record's option bytes from the chip's family. OTP families go to the
 * OTP encoders; all others go to the flash encoders, which also get a FlashChip made from the
 * chip's type, its name and a channel mode.
 */
#include "options/record_options.h"

#include "config/chip_settings.h"
#include "options/flash_options.h"
#include "options/flash_record.h"
#include "options/otp_options.h"
#include "options/otp_record.h"

namespace {

// Sets only the type, the name and the channel mode; any other FlashChip member keeps its default.
FlashChip flash_chip_of(const ChipSettings &chip, int channel_mode)
{
    FlashChip flash_chip;
    flash_chip.chip_type = chip.chip_type;
    flash_chip.chip_name = chip.chip_name;
    flash_chip.channel_mode = channel_mode;
    return flash_chip;
}

} // namespace

void encode_chip_options(unsigned char *record, const ChipSettings &chip, const FlashOptions &flash,
                         const OtpOptions &otp, int channel_mode)
{
    if (chip.family().otp)
        encode_otp_standard(otp, record);
    else
        encode_flash_standard(flash, flash_chip_of(chip, channel_mode), record);
}

void encode_chip_options_keyed(unsigned char *record, const ChipSettings &chip, const FlashOptions &flash,
                               const OtpOptions &otp)
{
    // The keyed layout always hands channel mode 0 to the flash encoder, whatever the window's
    // mode is.
    if (chip.family().otp)
        encode_otp_keyed(otp, record);
    else
        encode_flash_keyed(flash, flash_chip_of(chip, 0), record);
}
