#pragma once

#include <QString>

#include <cstdint>

#include "options/flash_options.h"
#include "options/otp_options.h"

struct ChipSettings;
struct ImageBuffer;
struct OfflineBuffers;

// What a burn file of the web service brings to the offline options: the server's
// calibration settings and the burn count the account paid for.
struct WebBurnSettings {
    bool temp_calibration = false;
    std::uint32_t temp_address = 0;
    bool fre_calibration = false;
    std::uint32_t fre_address = 0;
    bool accuracy = false;
    double accuracy_value = 0; // frequency accuracy in percent
    bool encrypt_burn = false;
    int burn_count = 0;
};

// Presets the options dialogs open with: the server's calibrations, encrypted burn and
// the burn-count limit switched on with the web count.
void preset_flash_options(FlashOptions &o, const WebBurnSettings &web);
void preset_otp_options(OtpOptions &o, const WebBurnSettings &web, bool wide_range);

// Code of a frequency accuracy in percent: its place in the chip's accuracy list (from 1 %
// with the wide list, from 3 %, in steps of 0.5 %); 0 for a value the list lacks.
int web_accuracy_code(double accuracy, bool wide_range);

// The OTP record of a web burn file, once the window completed it: byte 163 holds the
// server's accuracy code and byte 169 the chip's frequency-trim flag. Flash records keep
// their bytes.
void put_web_record_bytes(unsigned char *record, const WebBurnSettings &web, const ChipSettings &chip);

// The record of a web download made without the options dialog (the command line): the
// dialog's defaults with the server's presets, then the window's checks and bytes.
// Returns the message key of the first problem, empty when buffers hold a record, its
// user data and the burn-count add flag ready to send.
QString web_download_record(OfflineBuffers &buffers, const ChipSettings &chip, const ImageBuffer &image,
                            const WebBurnSettings &web);
