#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "options/flash_options.h"
#include "options/options_file.h"
#include "options/otp_options.h"
#include "platform/regular_file.h"

class QSettings;
struct ChipSettings;

// The offline options of a download or a verification chosen without the dialogs (the
// command line): the options the chip's dialog opens with (its defaults and the OFFLINE
// settings), changed by what an options file sets, then checked exactly as the dialog's
// OK button checks them.

struct ChosenOptions {
    FlashOptions flash;
    OtpOptions otp;
    std::vector<unsigned char> user_data; // USER_DATA_SIZE bytes, 0xFF where the file sets none
};

// A voice file already read into the voice store, as the dialog's voice button leaves it:
// the voice operation is switched on with burning and verifying, unless the options file
// says otherwise.
struct ChosenVoice {
    QString path;
    std::uint32_t length = 0;
};

// Why the options were refused: the message key of the dialogs' check that failed, or
// problems with the file itself that no dialog could have (each names its key).
struct OptionsRefusal {
    QString key;
    QStringList problems;
    // A file the options name that could not be read (the user-data file): what went
    // wrong, to be told after the key's text.
    FileRead file;
    QString file_path;
    qint64 file_limit = 0;
    bool refused() const { return !key.isEmpty() || !problems.isEmpty(); }
};

// The sections and keys an options file may hold.
OptionKeyNames option_file_keys(const ChipSettings &chip);

// file may be null (the opening options as they are), voice too.
OptionsRefusal choose_options(QSettings &conf, const ChipSettings &chip, const OptionsFile *file,
                              const ChosenVoice *voice, ChosenOptions &out);

// The burn-count "add" choice of the chip's dialog.
bool chosen_burn_add(const ChipSettings &chip, const ChosenOptions &options);

// An options file to start from: the options the chip's dialog opens with, with every key
// the chip offers and what it means.
QString opening_options_text(QSettings &conf, const ChipSettings &chip);
