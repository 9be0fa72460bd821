#pragma once

#include <QString>
#include <QStringList>

#include "config/chip_family.h"

class QSettings;

// Settings of the chip chosen in the chip list. Written only by the chip-selection
// handler in the GUI thread, before it emits the signal that starts an operation.
struct ChipSettings {
    int chip_type = 0;          // 1 = OTP family, 2 to 10 = flash families
    unsigned code_size = 0;     // bytes of program memory
    int memory_width = 0;       // bits, 8 or 16
    int vpp_code = 0;           // tenths of a volt
    int vdd_code = 0;           // tenths of a volt
    QString description;        // Chinese
    QString Edescription;       // English
    bool FreTrim = false;
    int FreTrimDif = 0;
    int FreCommendData = 0;
    bool Crcsign = false;
    bool IDEnable = false;
    int IDCode = 0;
    bool OnOffDelay480 = false;
    QString chip_name;

    // What this chip can do: its family's row with the model's quirks.
    ChipFamily family() const { return chip_family(chip_type, chip_name); }
};

extern ChipSettings current_chip;

// A voltage in volts as a code in tenths of a volt, rounded half away from zero on the
// decimal value, so that 12.45 gives 125 despite its binary representation.
int volt_code(double volts);

// The chip list: every catalogue group without its two-character ordering prefix,
// in the order QSettings gives the groups.
QStringList catalogue_chip_names(QSettings &catalogue);

// Loads the first group whose name without the prefix equals name. Missing keys and
// non-numeric values read as 0 or empty. False when no group has that name.
bool load_chip_settings(QSettings &catalogue, const QString &name, ChipSettings &out);
