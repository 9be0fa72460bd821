#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "platform/device_choice.h"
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

// What a --programmer value asks for: the backend, and which of the attached programmers
// ("sim" and "ftdi": any, by the index scan; "ftdi:serial=SERIAL", "ftdi:bus=B,address=A"
// and the same after "sim": the one bridge named).
struct ProgrammerChoice {
    QString backend;
    DeviceChoice device;
};
bool parse_programmer_choice(const QString &text, ProgrammerChoice *choice, QString *problem);

enum class InstallProblem {
    none,
    setup,        // another backend name, an unusable emulator configuration, a malformed bridge list
    no_match,     // no attached bridge is the one named
    several_match // more than one bridge has the serial number named
};

struct InstallOutcome {
    InstallProblem problem = InstallProblem::none;
    QString text;   // the reason, in English, for setup; the bridge named otherwise
    QString found;  // no_match: the bridges attached, "SERIAL (bus B, address A)" each
    std::optional<AttachedBridge> bridge; // the one bridge chosen, when one was
    bool ok() const { return problem == InstallProblem::none; }
};

// Installs the backend "sim" (the emulator, configured from OMBREL_SIM) or "ftdi" (on the
// bridges above), showing only the bridge a choice names. False, with the reason, for
// another name, an unusable emulator configuration or a malformed bridge list, and when
// the named bridge is not attached or not the only one with its serial number.
InstallOutcome install_programmer_choice(const QString &programmer, const QString &configured_usb_ids);
bool install_programmer(const QString &programmer, const QString &configured_usb_ids, QString *problem);

// The bridges the installed backend finds now, chosen or not.
std::vector<AttachedBridge> attached_bridges();
