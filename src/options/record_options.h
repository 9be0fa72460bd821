#pragma once

struct ChipSettings;
struct FlashOptions;
struct OtpOptions;

// The options part of the record (standard layout) for the chip's family, as the options
// dialog writes it on OK: the OTP encoder for the OTP family, the flash encoder otherwise.
// Used where a record is made without the dialog (a verification that follows no download
// of this run, the command line).
void encode_chip_options(unsigned char *record, const ChipSettings &chip, const FlashOptions &flash,
                         const OtpOptions &otp, int channel_mode);

// The same in the layout of a file being encrypted, as the dialog writes it when it asks
// for the file's key.
void encode_chip_options_keyed(unsigned char *record, const ChipSettings &chip, const FlashOptions &flash,
                               const OtpOptions &otp);
