#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "platform/usb_ids.h"

// Which D2XX backend serves the programs, chosen once at start-up: "--programmer=NAME"
// or "--programmer NAME" on the command line, else OMBREL_PROGRAMMER, else real
// programmers ("ftdi").
QString programmer_from_arguments(const QStringList &arguments);
QString chosen_programmer(const QString &from_arguments);

// The bridges real programmers are looked for on: the built-in list, then the entries of
// OMBREL_USB_IDS, then those of the configuration's MainSetting/usb_ids (configured).
// False, with the reason, when an entry is malformed.
bool programmer_usb_ids(const QString &configured, std::vector<UsbBridgeId> *ids, QString *problem);

// Installs the backend "sim" (the emulator, configured from OMBREL_SIM) or "ftdi" (on the
// bridges above). False, with the reason, for another name, an unusable emulator
// configuration or a malformed bridge list.
bool install_programmer(const QString &name, const QString &configured_usb_ids, QString *problem);
