/*
 * Derives what the flash options dialog may offer from the family row and the file source, then
 * forces stored options into that range. flash_availability mostly copies family fields; only the
 * source decides the key field and whether the burn limit is forced. fit_flash_options clears
 * options the chip cannot use and resets the per-session ones. restart_for_chip resets the
 * chip-specific erase, selection and protection state when another chip is chosen.
 */
#include "options/flash_availability.h"

FlashAvailability flash_availability(const ChipFamily &family, FileSource source)
{
    FlashAvailability a;
    // There are two erase modes, or three when the family offers a custom erase; fit_flash_options
    // uses this count to bound erase_mode.
    a.erase_modes = family.custom_erase.offered ? 3 : 2;
    a.erase_mode_choice = family.erase_mode_choice;
    a.blank_check = family.blank_check;
    a.lower_rank = family.lower_rank;
    a.encrypted_burn = family.encrypted_burn;
    a.chip_encryption = family.chip_encryption;
    a.temp_calibration = family.temp_calibration;
    a.erase_after_failure = family.erase_after_failure;
    a.port_and_reset_options = family.port_and_reset_options;
    a.user_data = family.user_data;
    a.data_area_choice = family.data_area_choice;
    a.protection = family.write_protect.view;
    a.user_bytes = family.user_bytes;
    a.voice = family.voice;
    a.key = source == FileSource::encrypting;
    a.burn_limit_forced = source == FileSource::web || source == FileSource::decrypted;
    return a;
}

void fit_flash_options(FlashOptions &o, const FlashAvailability &a, FileSource source)
{
    o.erase_error = false;
    // These per-session fields start at zero on every fit, whatever was stored.
    o.sram = o.chip_encrypt_mode = o.debug_port = o.hardware_reset = o.bor = 0;
    if (!a.temp_calibration) {
        o.temp_calibration = false;
        o.temp_address = 0;
    }
    if (!a.voice)
        o.voice = o.voice_blank_check = o.voice_burn = o.voice_verify = false;
    // A web source keeps its encrypted-burn choice even where the family has no encrypted burn.
    if (!a.encrypted_burn && source != FileSource::web)
        o.encrypt_burn = false;
    if (!a.chip_encryption)
        o.chip_encrypt = false;
    if (!a.blank_check)
        o.blank_check = false;
    if (!a.lower_rank)
        o.lower_rank = false;
    if (a.user_data != OptionView::usable)
        o.user_data_erase = o.user_data_burn = false;
    if (a.data_area_choice != OptionView::usable)
        o.custom_data_area = false;
    if (a.protection != OptionView::usable)
        o.protect = false;
    // An erase mode the chip does not offer never turns into a full erase by itself.
    if (!a.erase_mode_choice)
        o.erase_mode = ERASE_FULL;
    else if (o.erase_mode >= a.erase_modes)
        o.erase_mode = ERASE_NONE;
    // The value is assigned, not combined, so the limit is on exactly for web and decrypted
    // sources.
    o.burn_limit = a.burn_limit_forced;
}

void restart_for_chip(FlashOptions &o, const ChipFamily &family, std::uint32_t temp_default)
{
    // A custom erase range belongs to the previous chip, so it falls back to no erase, and the NVR
    // and flash selections are emptied as well.
    if (o.erase_mode == ERASE_CUSTOM)
        o.erase_mode = ERASE_NONE;
    o.nvr_word = 0;
    o.flash_bitmap.fill(0);
    o.nvr_count = o.flash_count = 0;
    o.flash_erase_all = false;
    o.write_level = 0;
    // Families without a level-0 mask get the write mask of a default-constructed FlashOptions.
    o.write_mask = family.write_protect.level0_mask.value_or(FlashOptions().write_mask);
    o.temp_address = temp_default;
}
