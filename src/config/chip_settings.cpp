/*
 * Turns catalogue groups into chip names and one group into a ChipSettings. Names are compared
 * with the two-character prefix removed, and voltages are converted to tenth-volt codes.
 */
#include "config/chip_settings.h"

#include <QSettings>

#include <cmath>

// Default-constructed, chip_type 0, until a chip is loaded.
ChipSettings current_chip;

int volt_code(double volts)
{
    // Non-finite or absurd voltages give 0. The bound keeps the scaled products finite and the int
    // cast in range.
    if (!std::isfinite(volts) || std::fabs(volts) > 1.0e6)
        return 0;
    // Snap to a micro-tenth first: 12.45 is stored as 12.4499999..., which must still round up,
    // while a genuine 6.849 must not be pulled over the half.
    const double tenths = std::round(volts * 10.0 * 1.0e6) / 1.0e6;
    return static_cast<int>(std::round(tenths));
}

QStringList catalogue_chip_names(QSettings &catalogue)
{
    QStringList names;
    const QStringList groups = catalogue.childGroups();
    // A group name of two characters or fewer yields an empty chip name.
    for (const QString &group : groups)
        names << group.mid(2);
    return names;
}

namespace {

int int_value(QSettings &s, const char *key)
{
    return s.value(QLatin1String(key)).toInt();
}

} // namespace

bool load_chip_settings(QSettings &catalogue, const QString &name, ChipSettings &out)
{
    const QStringList groups = catalogue.childGroups();
    for (const QString &group : groups) {
        // Duplicate names after the prefix: only the first such group is ever loaded.
        if (group.mid(2) != name)
            continue;
        catalogue.beginGroup(group);
        ChipSettings c;
        c.chip_type = int_value(catalogue, "chip_type");
        c.code_size = catalogue.value(QStringLiteral("code_size")).toUInt();
        c.memory_width = int_value(catalogue, "memory_width");
        c.vpp_code = volt_code(catalogue.value(QStringLiteral("ProVPP")).toDouble());
        c.vdd_code = volt_code(catalogue.value(QStringLiteral("ProVDD")).toDouble());
        c.description = catalogue.value(QStringLiteral("description")).toString();
        c.Edescription = catalogue.value(QStringLiteral("Edescription")).toString();
        c.FreTrim = int_value(catalogue, "FreTrim") != 0;
        c.FreTrimDif = int_value(catalogue, "FreTrimDif");
        c.FreCommendData = int_value(catalogue, "FreCommendData");
        c.Crcsign = int_value(catalogue, "Crcsign") != 0;
        c.IDEnable = int_value(catalogue, "IDEnable") != 0;
        c.IDCode = int_value(catalogue, "IDCode");
        c.OnOffDelay480 = int_value(catalogue, "OnOffDelay480") != 0;
        c.chip_name = name;
        catalogue.endGroup();
        // out is assigned only here, so on failure the caller's value is untouched.
        out = c;
        return true;
    }
    return false;
}
