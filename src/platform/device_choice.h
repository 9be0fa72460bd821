#pragma once

#include <string>
#include <vector>

// Which of several attached programmers a program drives: any (the index scan over every
// bridge), or one bridge picked by its serial number or by its place on the bus, so that
// identical programmers on one PC each get their own process.
struct DeviceChoice {
    enum class By { any, serial, location };
    By by = By::any;
    std::string serial;
    int bus = 0;
    int address = 0;
};

// "serial=SERIAL" or "bus=B,address=A" (decimal, as lsusb shows them). False, with the
// reason, for anything else.
bool parse_device_choice(const std::string &text, DeviceChoice *choice, std::string *problem);
// "serial SERIAL" or "bus B, address A"; empty for any.
std::string describe_device_choice(const DeviceChoice &choice);

// A USB bridge found on the bus: the device index of its first channel (every channel counts,
// as in the D2XX numbering), its channels, serial number, product text and place on the bus.
struct AttachedBridge {
    int index = 0;
    int channels = 1;
    std::string serial;
    std::string description;
    int bus = 0;
    int address = 0;
};

// The bridges the choice names, in the order given; every bridge for any. A serial number
// may be shared by careless manufacturing, so more than one can match.
std::vector<AttachedBridge> bridges_chosen(const std::vector<AttachedBridge> &bridges, const DeviceChoice &choice);
