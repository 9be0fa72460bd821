#pragma once

#include "options/otp_options.h"

// The OTP record for file kinds other than 2; bytes the layout does not name keep
// what they held. record holds at least RECORD_SIZE bytes.
void encode_otp_standard(const OtpOptions &o, unsigned char *record);

// The OTP layout used while a file is being encrypted (file kind 2).
void encode_otp_keyed(const OtpOptions &o, unsigned char *record);
