#pragma once

#include "config/chip_family.h"
#include "options/file_source.h"
#include "options/flash_options.h"

// What the flash options dialog offers for one chip and file source. A widget the chip
// lacks is greyed out, or hidden where the family's view says so.
struct FlashAvailability {
    int erase_modes = 2;            // items of the erase-mode list: full, none (, custom)
    bool erase_mode_choice = true;  // false: fixed at full erase
    bool blank_check = true;
    bool lower_rank = true;
    bool encrypted_burn = false;
    bool chip_encryption = true;
    bool temp_calibration = true;
    bool erase_after_failure = false;
    bool port_and_reset_options = false; // SRAM, chip encryption mode, debug port, resets
    OptionView user_data = OptionView::usable;
    OptionView data_area_choice = OptionView::usable;
    OptionView protection = OptionView::usable;
    bool user_bytes = false;        // with protection on
    bool voice = false;
    bool key = false;               // the key group of a file being encrypted
    bool burn_limit_forced = false; // the limit is on and cannot be changed
};

// family: the chip's row with its model's quirks.
FlashAvailability flash_availability(const ChipFamily &family, FileSource source);

// Brings the options an opening starts from in line with what is offered: what the chip
// lacks is switched off, so that a choice made for another chip never reaches this chip's
// record; the settings that apply to one download only start off; the burn-count limit
// is on exactly when the source forces it. A web burn file keeps the encrypted burning it
// brought, which the operator cannot change.
void fit_flash_options(FlashOptions &o, const FlashAvailability &a, FileSource source);

// An opening that keeps the previous choices (any source but a freshly opened local file)
// for another chip than the last opening: what was chosen for the other chip's memory does
// not carry over. A custom erase falls back to no erase and forgets its sectors, write
// protection returns to this family's level 0 and its mask, and the temperature address to
// this family's default.
void restart_for_chip(FlashOptions &o, const ChipFamily &family, std::uint32_t temp_default);
