#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "config/chip_family.h"
#include "options/flash_form.h"
#include "options/flash_options.h"
#include "options/options_file.h"

class QSettings;

// The flash options dialog as the [flash] section of an options file: its form, and the
// choices of its custom-erase and write-protect dialogs, as typed there.
struct FlashFileForm : FlashForm {
    QString nvr_sectors;   // custom erase: Nvr sectors, a sector list such as 2,3,(5,8)
    QString flash_sectors; // custom erase: Flash sectors
    bool flash_erase_all = false;
    QString write_blocks;  // write-protection level 2: the protected blocks, a list as above
};

// One key per field; a key of an option the family lacks is marked as not offered.
std::vector<OptionKey<FlashFileForm>> flash_option_keys(const ChipFamily &family);

// The options the dialog opens with on a freshly loaded program: its defaults, the
// family's temperature address and the OFFLINE settings, fitted to what the chip offers.
FlashOptions opening_flash_options(QSettings &conf, const ChipFamily &family);

// The form as the dialog shows options o on opening.
FlashFileForm flash_file_form(const FlashOptions &o, const ChipFamily &family);

// What a file asks that none of the dialogs could: sector lists without a custom erase,
// protected blocks without write-protection level 2, blocks the chip does not have.
bool check_flash_file_choices(const FlashFileForm &form, const ChipFamily &family, QStringList &problems);

// What the dialogs do with the form, in their order: the custom erase's sector lists (the
// custom-erase dialog's message key when one does not read), the write-protection mask of
// the chosen level, then the OK button's checks (check_flash_form). o starts as the
// options the dialog opened with; nullptr: accepted, o holds the options.
const char *take_flash_file_form(const FlashFileForm &form, const ChipFamily &family, FlashOptions &o);
