/*
 * Describes the [flash] section of an options file as keys over FlashFileForm and moves options
 * between FlashOptions and that form. flash_option_keys marks each key offered or not from the
 * family's availability for a local file; flash_file_form renders options as the texts the dialog
 * shows, and take_flash_file_form reads a form back in the dialogs' order: custom-erase sector
 * lists, then the write-protection mask, then check_flash_form. check_flash_file_choices reports
 * combinations of keys that no dialog could produce. opening_flash_options gives the starting
 * options the form is built from.
 */
#include "options/flash_option_keys.h"

#include "options/flash_availability.h"
#include "options/flash_record.h"
#include "options/offline_settings.h"
#include "options/protect_mask.h"
#include "options/sector_list.h"

namespace {

using Key = OptionKey<FlashFileForm>;

// The width is a minimum: zeros pad shorter values, longer ones keep all their digits, in
// lowercase.
QString hex_text(std::uint32_t v, int width)
{
    return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0'));
}

QStringList numbers(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString::number(i);
    return names;
}

// Key names run word1 to word32 and read or write words[word - 1]. The setter accepts any text;
// whether it is hexadecimal and fits is checked later by check_flash_form, and only for words the
// length index puts in use.
Key word_key(int word)
{
    const std::size_t i = static_cast<std::size_t>(word - 1);
    // Only word1 carries this description, so the help text lists it once for all 32 keys.
    static const QString doc = QStringLiteral(
        "custom-data word, hexadecimal; word n belongs to channel (n - 1) / 8 + 1 and is used when (n - 1) % 8 is "
        "below custom_length (six-byte entry: up to 12 digits in words 1, 9, 17, 25)");
    return {QStringLiteral("word%1").arg(word), word == 1 ? doc : QString(),
            [i](const FlashFileForm &f) { return f.words[i]; },
            [i](FlashFileForm &f, const QString &v) {
                f.words[i] = v;
                return true;
            }};
}

// Only the texts "program" and "data" are accepted; anything else is refused and leaves
// custom_data_area as it was.
Key area_key(bool offered)
{
    return {QStringLiteral("custom_area"), QStringLiteral("where the custom data goes: program or data"),
            [](const FlashFileForm &f) { return f.custom_data_area ? QStringLiteral("data") : QStringLiteral("program"); },
            [](FlashFileForm &f, const QString &v) {
                if (v != QLatin1String("program") && v != QLatin1String("data"))
                    return false;
                f.custom_data_area = v == QLatin1String("data");
                return true;
            },
            offered};
}

// Blocks run from 0 to one less than the family's write-protect block count.
SectorRange block_range(const ChipFamily &family)
{
    return {0, family.write_protect.blocks - 1};
}

} // namespace

std::vector<Key> flash_option_keys(const ChipFamily &family)
{
    // Availability is always computed for a local file, so the keys offered depend on the family
    // alone and not on where the file came from.
    const FlashAvailability a = flash_availability(family, FileSource::local);
    const CustomErase &erase = family.custom_erase;
    const bool user_data = a.user_data == OptionView::usable;
    const bool protection = a.protection == OptionView::usable;
    const bool ports = a.port_and_reset_options;
    const QStringList port_names{QStringLiteral("none"), QStringLiteral("close"), QStringLiteral("open")};
    QStringList erase_names{QStringLiteral("full"), QStringLiteral("none"), QStringLiteral("custom")};
    // The list is cut to the number of erase modes offered: with 2, "custom" is not a valid value,
    // so the sector keys have no mode to belong to.
    erase_names = erase_names.mid(0, a.erase_modes);

    // The key order follows the dialog's layout; a key given false as its last argument is kept
    // but marked as not offered for this family.
    std::vector<Key> keys{
        choice_key<FlashFileForm>("erase_mode", "erase mode: full, none or custom (custom: the sector lists below)",
                                  &FlashFileForm::erase_mode, erase_names, a.erase_mode_choice),
        text_key<FlashFileForm>("nvr_sectors", "custom erase: Nvr sectors, such as 2,3,(5,8)",
                                &FlashFileForm::nvr_sectors, erase.offered && erase.nvr.offered()),
        text_key<FlashFileForm>("flash_sectors", "custom erase: Flash sectors, such as 0,(4,7)",
                                &FlashFileForm::flash_sectors, erase.offered && erase.flash.offered()),
        flag_key<FlashFileForm>("flash_erase_all", "custom erase: erase the whole Flash, 0 or 1",
                                &FlashFileForm::flash_erase_all, erase.offered && !erase.flash.offered()),
        flag_key<FlashFileForm>("burn", "burn the program, 0 or 1", &FlashFileForm::burn),
        flag_key<FlashFileForm>("verify", "verify after burning, 0 or 1", &FlashFileForm::verify),
        flag_key<FlashFileForm>("blank_check", "blank check before burning, 0 or 1", &FlashFileForm::blank_check,
                                a.blank_check),
        flag_key<FlashFileForm>("auto_burn", "burn when a chip is put in, 0 or 1", &FlashFileForm::auto_burn),
        flag_key<FlashFileForm>("lower_rank", "lower the protection rank (WRP/RDP), 0 or 1", &FlashFileForm::lower_rank,
                                a.lower_rank),
        flag_key<FlashFileForm>("encrypt_burn", "encrypted burning, 0 or 1", &FlashFileForm::encrypt_burn,
                                a.encrypted_burn),
        flag_key<FlashFileForm>("chip_encrypt", "encrypt the chip, 0 or 1", &FlashFileForm::chip_encrypt,
                                a.chip_encryption),
        choice_key<FlashFileForm>("chip_encrypt_mode", "chip encryption mode: none, encrypt, decrypt or decrypt_encrypt",
                                  &FlashFileForm::chip_encrypt_mode,
                                  {QStringLiteral("none"), QStringLiteral("encrypt"), QStringLiteral("decrypt"),
                                   QStringLiteral("decrypt_encrypt")},
                                  ports),
        text_key<FlashFileForm>("chip_password", "chip encryption password, 8 hexadecimal digits",
                                &FlashFileForm::password, ports),
        flag_key<FlashFileForm>("temp_calibration", "temperature calibration, 0 or 1", &FlashFileForm::temp_calibration,
                                a.temp_calibration),
        text_key<FlashFileForm>("temp_address",
                                "temperature-calibration address, hexadecimal, a multiple of 4 (offset into the flash)",
                                &FlashFileForm::temp_address, a.temp_calibration),
        flag_key<FlashFileForm>("erase_error", "erase the Flash sectors after a failed burn, 0 or 1",
                                &FlashFileForm::erase_error, a.erase_after_failure),
        choice_key<FlashFileForm>("debug_port", "debug port: none, close or open", &FlashFileForm::debug_port,
                                  port_names, ports),
        choice_key<FlashFileForm>("bor", "brown-out reset: none, close or open", &FlashFileForm::bor, port_names, ports),
        choice_key<FlashFileForm>("hardware_reset", "hardware reset: none, close or open",
                                  &FlashFileForm::hardware_reset, port_names, ports),
        choice_key<FlashFileForm>("sram", "SRAM check: none, descending, ascending or full", &FlashFileForm::sram,
                                  {QStringLiteral("none"), QStringLiteral("descending"), QStringLiteral("ascending"),
                                   QStringLiteral("full")},
                                  ports),
        flag_key<FlashFileForm>("user_data_erase", "erase the user-data area, 0 or 1", &FlashFileForm::user_data_erase,
                                user_data),
        flag_key<FlashFileForm>("user_data_burn", "burn the user-data area from user_data_file, 0 or 1",
                                &FlashFileForm::user_data_burn, user_data),
        text_key<FlashFileForm>("user_data_file",
                                "user-data text file (lines such as 8400:0001...0F), relative to this file",
                                &FlashFileForm::user_data_file, user_data),
        flag_key<FlashFileForm>("burn_limit", "limit the burn count, 0 or 1", &FlashFileForm::burn_limit),
        text_key<FlashFileForm>("burn_count", "burn-count limit per channel, decimal", &FlashFileForm::burn_count),
        flag_key<FlashFileForm>("burn_add", "add the counts left in the programmer, 0 or 1", &FlashFileForm::burn_add),
        flag_key<FlashFileForm>("protect", "set the protection levels, 0 or 1", &FlashFileForm::protect, protection),
        choice_key<FlashFileForm>("read_level", "read-protection level, 0 to 2", &FlashFileForm::read_level, numbers(3),
                                  protection),
        choice_key<FlashFileForm>("write_level", "write-protection level, 0 to 2 (2: the blocks of write_blocks)",
                                  &FlashFileForm::write_level, numbers(3), protection),
        text_key<FlashFileForm>("write_blocks", "write-protection level 2: the protected blocks, such as 0,1,(4,7)",
                                &FlashFileForm::write_blocks, protection && family.write_protect.blocks > 0),
        text_key<FlashFileForm>("user_bytes", "user bytes, hexadecimal", &FlashFileForm::user_bytes,
                                protection && a.user_bytes),
        flag_key<FlashFileForm>("custom_data", "burn custom data (serial numbers), 0 or 1", &FlashFileForm::custom_data),
        choice_key<FlashFileForm>("custom_length",
                                  "custom-data words per channel, 0 to 8 (1 is the six-byte entry where the chip has one)",
                                  &FlashFileForm::custom_length_index, numbers(9)),
        text_key<FlashFileForm>("custom_address", "custom-data start address, hexadecimal",
                                &FlashFileForm::custom_address),
        area_key(a.data_area_choice == OptionView::usable),
        text_key<FlashFileForm>("step", "custom-data step increment, hexadecimal", &FlashFileForm::step),
    };
    // The 32 word keys come after step, and the voice keys are appended after them, so voice keys
    // always come last.
    for (int word = 1; word <= CUSTOM_WORDS; ++word)
        keys.push_back(word_key(word));
    const std::vector<Key> voice{
        flag_key<FlashFileForm>("voice", "voice data (the file of --voice), 0 or 1", &FlashFileForm::voice, a.voice),
        choice_key<FlashFileForm>("voice_erase", "voice erase: full or none", &FlashFileForm::voice_erase_type,
                                  {QStringLiteral("full"), QStringLiteral("none")}, a.voice),
        flag_key<FlashFileForm>("voice_blank_check", "voice blank check, 0 or 1", &FlashFileForm::voice_blank_check,
                                a.voice),
        flag_key<FlashFileForm>("voice_burn", "burn the voice data, 0 or 1", &FlashFileForm::voice_burn, a.voice),
        flag_key<FlashFileForm>("voice_verify", "verify the voice data, 0 or 1", &FlashFileForm::voice_verify, a.voice),
    };
    keys.insert(keys.end(), voice.begin(), voice.end());
    return keys;
}

FlashOptions opening_flash_options(QSettings &conf, const ChipFamily &family)
{
    FlashOptions o;
    // The family's temperature address is set before the remembered settings are loaded and before
    // the options are fitted; fit_flash_options then switches off what this chip lacks and starts
    // the one-download settings off.
    o.temp_address = flash_temp_default(conf, family, o.temp_address);
    load_flash_settings(conf, o);
    fit_flash_options(o, flash_availability(family, FileSource::local), FileSource::local);
    return o;
}

// Fields absent from the options stay empty: password, key, voice file and length, and the sector
// and block lists. A chip password remembered in o is therefore not shown, and modes 1 to 3 need
// it typed again to pass check_flash_form.
FlashFileForm flash_file_form(const FlashOptions &o, const ChipFamily &family)
{
    FlashFileForm f;
    f.source = FileSource::local;
    f.erase_mode = o.erase_mode;
    f.burn = o.burn;
    f.verify = o.verify;
    f.blank_check = o.blank_check;
    f.auto_burn = o.auto_burn;
    f.lower_rank = o.lower_rank;
    f.encrypt_burn = o.encrypt_burn;
    f.chip_encrypt = o.chip_encrypt;
    f.temp_calibration = o.temp_calibration;
    // Widths are minimums: temperature address 4 digits, user bytes 2, addresses, step and words
    // 8.
    f.temp_address = hex_text(o.temp_address, 4);
    f.erase_error = o.erase_error;
    f.debug_port = o.debug_port;
    f.bor = o.bor;
    f.hardware_reset = o.hardware_reset;
    f.sram = o.sram;
    f.chip_encrypt_mode = o.chip_encrypt_mode;
    f.user_data_erase = o.user_data_erase;
    f.user_data_burn = o.user_data_burn;
    f.user_data_file = o.user_data_file;
    f.burn_limit = o.burn_limit;
    f.burn_count = QString::number(o.burn_count);
    f.burn_add = o.burn_add;
    f.protect = o.protect;
    f.read_level = o.read_level;
    f.write_level = o.write_level;
    f.user_bytes = hex_text(o.user_bytes, 2);
    f.custom_data = o.custom_data;
    f.custom_length_index = o.custom_length_index;
    f.custom_data_area = o.custom_data_area;
    f.custom_address = hex_text(o.custom_address, 8);
    f.step = hex_text(o.step, 8);
    for (std::size_t i = 0; i < f.words.size(); ++i)
        f.words[i] = hex_text(o.words[i], 8);
    // Overwrites the first field of each channel (0, 8, 16, 24) with a 12-digit entry, the same
    // layout as custom_word_texts. Example: words[8] = 0x00000001 and words[9] = 0x00001234 show
    // field 9 as "123400000001".
    if (six_byte_entry(family, o.custom_length_index)) {
        // The six-byte entry shows a channel's first word with the low half of its second.
        for (std::size_t first = 0; first < f.words.size(); first += 8)
            f.words[first] = hex_text(o.words[first + 1] & 0xFFFF, 4) + hex_text(o.words[first], 8);
    }
    f.voice = o.voice;
    f.voice_erase_type = o.voice_erase_type;
    f.voice_blank_check = o.voice_blank_check;
    f.voice_burn = o.voice_burn;
    f.voice_verify = o.voice_verify;
    return f;
}

// Adds one line per problem and returns true when this call added none; lines already in problems
// do not count against it.
bool check_flash_file_choices(const FlashFileForm &form, const ChipFamily &family, QStringList &problems)
{
    const int before = problems.size();
    // A sector list counts as given when it has text other than blanks, or when flash_erase_all is
    // set.
    const bool sectors = !form.nvr_sectors.trimmed().isEmpty() || !form.flash_sectors.trimmed().isEmpty() ||
                         form.flash_erase_all;
    if (sectors && form.erase_mode != ERASE_CUSTOM)
        problems << QStringLiteral("nvr_sectors, flash_sectors and flash_erase_all belong to erase_mode=custom");
    // Blocks are checked only when write_blocks has text: first that level 2 is chosen, then that
    // every entry lies in the family's block range. Example: with 8 blocks the message names
    // blocks 0 to 7.
    if (!form.write_blocks.trimmed().isEmpty()) {
        std::vector<int> blocks;
        if (form.write_level != 2)
            problems << QStringLiteral("write_blocks belongs to write_level=2");
        else if (!parse_sector_list(form.write_blocks, block_range(family), blocks))
            problems << QStringLiteral("write_blocks: \"%1\" is not a list of blocks 0 to %2")
                            .arg(form.write_blocks)
                            .arg(family.write_protect.blocks - 1);
    }
    return problems.size() == before;
}

// o is changed before check_flash_form runs; if a message key is returned, o holds part of the
// form and is to be dropped.
const char *take_flash_file_form(const FlashFileForm &form, const ChipFamily &family, FlashOptions &o)
{
    if (form.erase_mode == ERASE_CUSTOM) {
        const CustomErase &erase = family.custom_erase;
        std::vector<int> nvr;
        std::vector<int> flash;
        // Only the lists the chip offers are parsed; a list not offered leaves its vector empty,
        // so its word, bitmap and count come out as for no sectors.
        if ((erase.nvr.offered() && !parse_sector_list(form.nvr_sectors, erase.nvr, nvr)) ||
            (erase.flash.offered() && !parse_sector_list(form.flash_sectors, erase.flash, flash)))
            return "OFFLINEWRITERDIALOG/offline_custom_erase";
        o.nvr_word = nvr_sector_word(nvr);
        o.flash_bitmap = flash_sector_bitmap(flash);
        o.nvr_count = static_cast<int>(nvr.size());
        o.flash_count = static_cast<int>(flash.size());
        // The erase-all box is kept only when the chip has no Flash sector list to take its place.
        o.flash_erase_all = !erase.flash.offered() && form.flash_erase_all;
    }
    // The write-protection list sets its mask as soon as a level is chosen.
    if (form.write_level == 2) {
        std::vector<int> blocks;
        std::array<bool, 32> ticked{};
        // A list that does not parse ticks no block, so the mask is built from the family's start
        // mask alone; check_flash_file_choices is where such a list gets reported.
        if (parse_sector_list(form.write_blocks, block_range(family), blocks))
            for (int block : blocks)
                ticked[static_cast<std::size_t>(block)] = true;
        o.write_mask = protect_mask_from_blocks(family, family.write_protect.start_mask, ticked);
    } else if (form.write_level != o.write_level) {
        o.write_mask = write_mask_for_level(family, form.write_level, o.write_mask);
    }
    o.write_level = form.write_level;
    // The level is stored before check_flash_form, which writes it again only when protection is
    // on.
    return check_flash_form(form, family, o);
}
