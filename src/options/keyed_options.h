#pragma once

struct ChipFamily;
struct FlashOptions;
struct OtpOptions;

// The options an encrypted program file carries, read back from its header (the record's
// layout for files being encrypted, at the record's offsets) into the options of the
// family's dialog, so that the dialog opens on what the file was written with. Options the
// file does not carry keep the value they have in o.
void flash_options_from_keyed(const unsigned char *header, const ChipFamily &family, FlashOptions &o);
void otp_options_from_keyed(const unsigned char *header, OtpOptions &o);
