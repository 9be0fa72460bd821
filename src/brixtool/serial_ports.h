#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One value of the registry key that lists a Windows machine's serial ports: its name (the
// driver's device, "\Device\Serial0") and its data (the port, "COM3").
struct RegistryPort {
    QString value_name;
    QString data;
};

constexpr int max_listed_ports = 500;

// The port numbers of the values whose name contains "Serial", "VCom" or "VCP0": the
// decimal number after the data's first three characters, in registry order, at most
// max_listed_ports; values without such a number are passed over.
QList<int> registry_port_numbers(const QList<RegistryPort> &values);

// The entries for the port list: "COM%d" from the registry on Windows; elsewhere, where the
// system names no drivers, the device path of every serial port it lists (/dev/ttyUSB0).
QStringList system_port_entries();
