#pragma once

#include "options/chosen_options.h"

struct ChipSettings;

// The options of a download that follows a decryption, chosen without the dialog: the
// options the chip's dialog opens on for a decrypted file (those the file's header carries,
// the burn limit forced on, no settings of this host), accepted as they stand and checked
// as the dialog's OK button checks them. header: the decoded header (keyed layout).
OptionsRefusal decrypted_options(const ChipSettings &chip, const unsigned char *header, ChosenOptions &out);
