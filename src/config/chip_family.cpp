/*
 * Builds the chip-family capability table once and answers lookups on it by chip type or by model
 * name. make_families() starts each row from the header's defaults; families() caches the vector
 * in a function-local static. A separate model table maps web-service names to a chip type and an
 * optional quirk function. chip_family(type, model) copies the family row and runs the quirk only
 * when the model belongs to that type. A type no row has gets a default row with chip_type 0. A
 * model name the table lacks gets type 1 from chip_type_for_model().
 */
#include "config/chip_family.h"

#include <algorithm>
#include <vector>

namespace {

// Returns a row with every ChipFamily default and only the chip type set; each block below
// overrides from there.
ChipFamily family(int chip_type)
{
    ChipFamily f;
    f.chip_type = chip_type;
    return f;
}

// One block per chip type; each sets what its family does differently from the defaults
// in chip_family.h.
std::vector<ChipFamily> make_families()
{
    std::vector<ChipFamily> rows;
    {
        // The one-time-programmable family uses status query 0x92 and firmware kind 1. It has no
        // temperature-calibration firmware: temp_firmware is null and its step is off.
        ChipFamily f = family(1);
        f.otp = true;
        f.status_query = 0x92;
        f.firmware_kind = 1;
        f.family_firmware = "Firmware_OTP.ihex";
        f.program_file = ProgramFile::hex;
        // Blank scans of the used area test 2-byte groups here instead of the default 4.
        f.image_group = 2;
        f.encrypted_burn = true;
        // Downloads for this family send no user-data bytes.
        f.user_data_block = 0;
        f.temp_firmware = nullptr;
        f.temp_firmware_step = false;
        rows.push_back(f);
    }
    {
        ChipFamily f = family(2);
        // Image offset 0 maps to 0x08000000 through program_base(). The data area spans 0x400 =
        // 1024 bytes, the same as user_data_block below.
        f.program_area = {0x08000000, 0x0801DFFF};
        f.data_area = {0x1FFF8400, 0x1FFF87FF};
        f.address_tip = "TIP:用户程序区(0x08000000~0x0801DFFF)，用户数据区(0x1FFF8400~0X1FFF87FF)";
        f.chip_encryption = false;
        f.temp_calibration = false;
        f.temp_address_limit = 0x1DFFF;
        f.temp_address_key = "brix5_temp_data";
        f.temp_address_default = 0x0801DF00;
        f.user_bytes = true;
        f.read_level2_warning = true;
        // Thirty blocks use bits 0 to 29, so start_mask 0x3FFFFFFF has every offered block's bit
        // set and protects nothing. That mask equals the default none_mask.
        f.write_protect.blocks = 30;
        f.write_protect.start_mask = 0x3FFFFFFF;
        f.write_protect.level0_mask = 0xFFFF0000;
        f.user_data_block = 1024;
        f.temp_firmware_step = false;
        rows.push_back(f);
    }
    {
        // No data_area is set, so it stays the empty default {1, 0}. The user-data, data-area and
        // protection groups are hidden rather than greyed.
        ChipFamily f = family(3);
        f.swaps_word_bytes = true;
        f.start_in_pages = true;
        f.program_area = {0x0000, 0xFFFF};
        f.address_tip = "TIP:用户程序区(0x0000~0xFFFF)";
        f.blank_check = false;
        f.lower_rank = false;
        f.encrypted_burn = true;
        f.chip_encryption = false;
        f.temp_address_key = "yy_temp_data";
        f.user_data = OptionView::hidden;
        f.data_area_choice = OptionView::hidden;
        f.write_protect.view = OptionView::hidden;
        f.custom_erase.offered = true;
        // nvr {1, 0} has low > high, so no Nvr list is offered. The Flash list offers sectors 0 to
        // 127.
        f.custom_erase.nvr = {1, 0};
        f.custom_erase.flash = {0, 127};
        f.custom_erase.nvr_label_key = "web_dialog/Nvr";
        f.custom_erase.flash_label_key = "web_dialog/Flash_127";
        rows.push_back(f);
    }
    {
        ChipFamily f = family(4);
        f.extra_acks = true;
        f.start_in_pages = true;
        f.program_area = {0x08000000, 0x0800FFFF};
        // 0x1FFF9000 to 0x1FFFA9FF spans 0x1A00 = 6656 bytes, the default user_data_block this
        // family keeps.
        f.data_area = {0x1FFF9000, 0x1FFFA9FF};
        f.address_tip = "TIP:用户程序区(0x08000000~0x0800FFFF)，用户数据区(0x1FFF9000~0X1FFFA9FF)";
        f.temp_address_limit = 0x19FF;
        f.temp_address_key = "brix4_temp_data";
        f.write_protect.blocks = 16;
        f.write_protect.start_mask = 0xFFFF0000;
        // Block i clears bit 16 + i: block 0 is bit 16 and block 15 is bit 31. These are exactly
        // the 16 bits that start_mask 0xFFFF0000 sets.
        f.write_protect.first_bit = 16;
        f.write_protect.level0_mask = 0xFFFF0000;
        f.custom_erase.offered = true;
        f.crc8_check_bytes = true;
        rows.push_back(f);
    }
    {
        ChipFamily f = family(5);
        f.extra_acks = true;
        f.program_file = ProgramFile::hex;
        f.program_area = {0x0000, 0x7FFF};
        // 0x1000 to 0x29FF is again 0x1A00 = 6656 bytes, matching the default user_data_block.
        f.data_area = {0x1000, 0x29FF};
        f.address_tip = "TIP:用户程序区(0x0000~0x7FFF)，用户数据区(0x1000~0X29FF)";
        f.temp_address_limit = 0x1A00;
        f.temp_address_key = "xs01_temp_data";
        f.erase_after_failure = true;
        f.write_protect.blocks = 8;
        // Eight blocks fill bits 0 to 7, so the start, level-0 and nothing-protected masks are all
        // 0xFF.
        f.write_protect.start_mask = 0x000000FF;
        f.write_protect.level0_mask = 0x000000FF;
        f.write_protect.none_mask = 0x000000FF;
        f.custom_erase.offered = true;
        f.temp_firmware = "Temp_demo.hex";
        f.crc8_check_bytes = true;
        rows.push_back(f);
    }
    {
        ChipFamily f = family(6);
        f.extra_acks = true;
        f.program_file = ProgramFile::hex;
        f.program_area = {0x0000, 0x7FFF};
        // 0x8400 to 0x87FF spans 1024 bytes, matching user_data_block 1024 below.
        f.data_area = {0x8400, 0x87FF};
        f.address_tip = "TIP:用户程序区(0x0000~0x7FFF)，用户数据区(0x8400~0X87FF)";
        f.chip_encryption = false;
        f.temp_address_limit = 0x3FF;
        f.temp_address_key = "xs02_temp_data";
        f.temp_address_default = 0x8400;
        f.erase_after_failure = true;
        f.six_byte_words = true;
        f.write_protect.blocks = 8;
        f.write_protect.start_mask = 0x000000FF;
        f.write_protect.level0_mask = 0x000000FF;
        f.write_protect.none_mask = 0x000000FF;
        f.custom_erase.offered = true;
        // The Nvr list offers sectors 0 to 14 (15 entries) and the Flash list 0 to 63 (64
        // entries).
        f.custom_erase.nvr = {0, 14};
        f.custom_erase.flash = {0, 63};
        f.custom_erase.nvr_label_key = "web_dialog/Nvr_13";
        f.custom_erase.flash_label_key = "web_dialog/Flash_63";
        f.custom_erase.flash_kept_english = "Flash sector not erased";
        f.user_data_block = 1024;
        f.temp_firmware = "Temp_demo.hex";
        f.crc8_check_bytes = true;
        rows.push_back(f);
    }
    {
        ChipFamily f = family(7);
        f.extra_acks = true;
        f.program_file = ProgramFile::hex;
        f.program_area = {0x00000, 0x1FFFF};
        f.data_area = {0x1000, 0x29FF};
        f.address_tip = "TIP:用户程序区(0x00000~0x1FFFF)，用户数据区(0x1000~0X29FF)";
        f.chip_encryption = false;
        f.temp_calibration = false;
        f.erase_after_failure = true;
        f.port_and_reset_options = true;
        f.six_byte_words = true;
        f.write_protect.blocks = 4;
        // Level 0 sets every bit, and a set bit leaves its block unprotected. start_mask and
        // none_mask keep their defaults.
        f.write_protect.level0_mask = 0xFFFFFFFF;
        f.custom_erase.offered = true;
        f.temp_firmware = "Temp_demo.hex";
        f.crc8_check_bytes = true;
        f.banked_crc = true;
        rows.push_back(f);
    }
    {
        ChipFamily f = family(8);
        f.extra_acks = true;
        f.program_file = ProgramFile::hex;
        f.program_area = {0x0000, 0x3FFF};
        f.address_tip = "TIP:用户程序区(0x0000~0x3FFF)";
        f.lower_rank = false;
        // With no erase-mode choice the dialog always erases fully. custom_erase keeps its
        // default, not offered.
        f.erase_mode_choice = false;
        // Greyed rather than hidden, unlike family 3: the groups show but cannot be used.
        f.user_data = OptionView::greyed;
        f.data_area_choice = OptionView::greyed;
        f.write_protect.view = OptionView::greyed;
        f.temp_firmware = "Temp_demo.hex";
        f.crc8_check_bytes = true;
        rows.push_back(f);
    }
    {
        ChipFamily f = family(9);
        f.extra_acks = true;
        f.program_file = ProgramFile::hex;
        f.program_area = {0x0000, 0x1FFFF};
        f.data_area = {0x1000, 0x29FF};
        f.address_tip = "TIP:用户程序区(0x0000~0x1FFFF)，用户数据区(0x1000~0X29FF)";
        f.chip_encryption = false;
        f.temp_calibration = false;
        f.temp_address_key = "xs03_temp_data";
        f.temp_address_default = 0x8400;
        f.erase_after_failure = true;
        f.voice = true;
        f.write_protect.blocks = 4;
        f.write_protect.level0_mask = 0xFFFFFFFF;
        f.custom_erase.offered = true;
        f.temp_firmware = "Temp_demo.hex";
        f.crc8_check_bytes = true;
        rows.push_back(f);
    }
    {
        ChipFamily f = family(10);
        f.extra_acks = true;
        f.program_file = ProgramFile::hex;
        f.program_area = {0x0000, 0x3FFF};
        f.data_area = {0x80, 0xBF};
        f.address_tip = "TIP:用户程序区(0x0000~0x3FFF)，用户数据区(0x80~0XBF)";
        f.temp_calibration = false;
        f.erase_after_failure = true;
        f.write_protect.blocks = 4;
        f.write_protect.start_mask = 0x0000000F;
        f.write_protect.level0_mask = 0x0000000F;
        f.write_protect.none_mask = 0x0000000F;
        f.custom_erase.offered = true;
        // nvr {2, 2} offers exactly one sector, 2. flash keeps the default {1, 0}, so the
        // erase-all box stands in for a Flash list.
        f.custom_erase.nvr = {2, 2};
        f.custom_erase.nvr_label_key = "web_dialog/Nvr_2";
        // 0x80 to 0xBF is 0xBF − 0x80 + 1 = 64 bytes, the same as this block size.
        f.user_data_block = 64;
        f.crc8_check_bytes = true;
        rows.push_back(f);
    }
    return rows;
}

// Built on the first call only. The initialization of a local static is thread-safe since C++11,
// and the reference stays valid for the program's life.
const std::vector<ChipFamily> &families()
{
    static const std::vector<ChipFamily> rows = make_families();
    return rows;
}

// The built-in model table: the models the web service names, with the quirks that set a
// model apart from its family.
struct ChipModel {
    const char *name;
    int chip_type;
    // Null when the model behaves exactly as its family row.
    void (*quirks)(ChipFamily &);
};

// The rows need not follow chip-type order; lookups go by name.
const ChipModel models[] = {
    {"ZKA-1001", 2,
     [](ChipFamily &f) {
         // Ends the program area 0x10000 bytes (64 KiB) sooner than the family's 0x0801DFFF and
         // offers 11 protection blocks instead of 30.
         f.program_area.last = 0x0800DFFF;
         f.address_tip = "TIP:用户程序区(0x08000000~0x0800DFFF)，用户数据区(0x1FFF8400~0X1FFF87FF)";
         f.write_protect.blocks = 11;
     }},
    {"ZKA-1002", 2, nullptr},
    {"ZKA-1002B", 2,
     [](ChipFamily &f) {
         // Turns temperature calibration back on, which family 2 switches off, but with no
         // calibration firmware to send.
         f.temp_calibration = true;
         f.temp_firmware = nullptr;
     }},
    {"ZKB-2001", 3, [](ChipFamily &f) { f.record_model_mark = true; }},
    {"ZKB-2002", 3, nullptr},
    {"ZKB-2003", 3, [](ChipFamily &f) { f.record_model_mark = true; }},
    {"ZKA-1003", 4, nullptr},
    {"ZKC-3001", 5, nullptr},
    {"ZKD-4001", 6, nullptr},
    {"ZKD-4002", 6, nullptr},
    {"ZKD-4003", 7, nullptr},
    {"ZKE-5001", 8, nullptr},
    {"ZKE-5002", 8, [](ChipFamily &f) { f.temp_firmware = nullptr; }},
    {"ZKD-4004", 9, nullptr},
    {"ZKD-4005", 10, nullptr},
};

// Linear search in table order; the first entry with that name wins.
const ChipModel *find_model(const QString &name)
{
    for (const ChipModel &m : models) {
        // Exact, case-sensitive comparison; a name differing only in case is not found.
        if (name == QLatin1String(m.name))
            return &m;
    }
    return nullptr;
}

} // namespace

const ChipFamily &chip_family(int chip_type)
{
    // The fallback's chip_type is 0, so the returned row's chip_type may differ from the argument.
    static const ChipFamily unknown;
    for (const ChipFamily &f : families()) {
        if (f.chip_type == chip_type)
            return f;
    }
    return unknown;
}

ChipFamily chip_family(int chip_type, const QString &model)
{
    // A copy, so a quirk changes only this result and never the shared table.
    ChipFamily f = chip_family(chip_type);
    const ChipModel *m = find_model(model);
    // A known model of another type leaves the row untouched. For example, chip_family(3,
    // "ZKA-1001") returns family 3 unchanged because that model's row says type 2.
    if (m && m->chip_type == chip_type && m->quirks)
        m->quirks(f);
    return f;
}

int highest_chip_type()
{
    int highest = 0;
    // With the rows above this gives 10.
    for (const ChipFamily &f : families())
        highest = std::max(highest, f.chip_type);
    return highest;
}

int chip_type_for_model(const QString &model)
{
    // An unknown name becomes type 1, the OTP family. model_chip_type() lets a caller tell
    // "unknown" apart from a real type-1 model.
    return model_chip_type(model).value_or(1);
}

std::optional<int> model_chip_type(const QString &model)
{
    const ChipModel *m = find_model(model);
    if (!m)
        return std::nullopt;
    return m->chip_type;
}
