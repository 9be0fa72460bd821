#pragma once

#include <QString>
#include <QStringList>

// Which D2XX backend serves the programs, chosen once at start-up: "--programmer=NAME"
// or "--programmer NAME" on the command line, else OMBREL_PROGRAMMER, else real
// programmers ("ftdi").
QString programmer_from_arguments(const QStringList &arguments);
QString chosen_programmer(const QString &from_arguments);

// Installs the backend "sim" (the emulator, configured from OMBREL_SIM) or "ftdi".
// False, with the reason, for another name or an unusable emulator configuration.
bool install_programmer(const QString &name, QString *problem);
