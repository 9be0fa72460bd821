/*
 * Reads one chip's settings from ALL_chip_msg.ini beside the test executable; qFatal ends the run
 * when the chip is absent.
 */
#include "support/catalogue_chip.h"

#include <QCoreApplication>

#include "config/ini_file.h"

ChipSettings catalogue_chip(const QString &name)
{
    auto catalogue = open_ini(QCoreApplication::applicationDirPath() + QStringLiteral("/ALL_chip_msg.ini"));
    ChipSettings chip;
    if (!load_chip_settings(*catalogue, name, chip))
        qFatal("chip %s missing from the catalogue", qPrintable(name));
    return chip;
}
