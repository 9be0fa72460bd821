/*
 * Turns the text naming one programmer into a DeviceChoice, describes a choice back in words, and
 * filters attached bridges down to the ones a choice names. parse_device_choice writes the choice
 * only when the whole text is valid, so a failed parse leaves the caller's earlier choice as it
 * was.
 */
#include "platform/device_choice.h"

namespace {

// USB string descriptors hold at most 126 characters.
constexpr size_t max_serial = 126;

bool parse_decimal(const std::string &text, int low, int high, int *value)
{
    // At most three digits keeps v far from overflowing; "040" passes as 40, while "1000" fails
    // before its value reaches the range check.
    if (text.empty() || text.size() > 3)
        return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high)
        return false;
    *value = v;
    return true;
}

bool printable_serial(const std::string &serial)
{
    if (serial.empty() || serial.size() > max_serial)
        return false;
    // Space, control bytes, DEL and anything above '~' are refused whether char is signed or not,
    // and so is a comma.
    for (char c : serial)
        if (c <= ' ' || c > '~' || c == ',')
            return false;
    return true;
}

} // namespace

bool parse_device_choice(const std::string &text, DeviceChoice *choice, std::string *problem)
{
    DeviceChoice parsed;
    const std::string serial_prefix = "serial=";
    const std::string bus_prefix = "bus=";
    const std::string address_part = ",address=";
    if (text.compare(0, serial_prefix.size(), serial_prefix) == 0) {
        parsed.by = DeviceChoice::By::serial;
        parsed.serial = text.substr(serial_prefix.size());
        if (!printable_serial(parsed.serial)) {
            *problem = "serial= takes the bridge's serial number (printable, no spaces or commas, at most 126 "
                       "characters)";
            return false;
        }
    } else if (text.compare(0, bus_prefix.size(), bus_prefix) == 0) {
        parsed.by = DeviceChoice::By::location;
        // The bus text lies between "bus=" and ",address="; "bus=3,address=12" gives 3 and 12,
        // while "bus=,address=5" fails on its empty bus text.
        const size_t comma = text.find(address_part);
        // USB numbers buses from 1 and devices from 1 to 127.
        if (comma == std::string::npos ||
            !parse_decimal(text.substr(bus_prefix.size(), comma - bus_prefix.size()), 1, 255, &parsed.bus) ||
            !parse_decimal(text.substr(comma + address_part.size()), 1, 127, &parsed.address)) {
            *problem = "bus=B,address=A takes the bus (1 to 255) and the device address (1 to 127) in decimal";
            return false;
        }
    } else {
        *problem = "a programmer is chosen by serial=SERIAL or bus=B,address=A, not \"" + text + "\"";
        return false;
    }
    *choice = parsed;
    return true;
}

std::string describe_device_choice(const DeviceChoice &choice)
{
    switch (choice.by) {
    case DeviceChoice::By::any:
        break;
    case DeviceChoice::By::serial:
        return "serial " + choice.serial;
    case DeviceChoice::By::location:
        return "bus " + std::to_string(choice.bus) + ", address " + std::to_string(choice.address);
    }
    return std::string();
}

std::vector<AttachedBridge> bridges_chosen(const std::vector<AttachedBridge> &bridges, const DeviceChoice &choice)
{
    std::vector<AttachedBridge> chosen;
    for (const AttachedBridge &b : bridges) {
        const bool match = choice.by == DeviceChoice::By::any ||
                           (choice.by == DeviceChoice::By::serial && b.serial == choice.serial) ||
                           (choice.by == DeviceChoice::By::location && b.bus == choice.bus &&
                            b.address == choice.address);
        // Every match is kept, so a caller sees a shared serial number as several bridges rather
        // than one picked silently.
        if (match)
            chosen.push_back(b);
    }
    return chosen;
}
