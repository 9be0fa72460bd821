#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The USB bridges a programmer may be built on: vendor and product id, and how many
// channels the bridge has. Like the D2XX numbering, every channel counts as a device
// index of its own.
struct UsbBridgeId {
    uint16_t vendor = 0;
    uint16_t product = 0;
    int channels = 1;
    bool operator==(const UsbBridgeId &o) const
    {
        return vendor == o.vendor && product == o.product && channels == o.channels;
    }
};

// The FTDI bridges of the programmers (one, two and four channels). The udev rule in the
// build's packaging output is made from this list too.
const std::vector<UsbBridgeId> &default_usb_bridge_ids();

// Entries "VVVV:PPPP" or "VVVV:PPPP:CHANNELS" (hexadecimal ids, 1 to 4 channels),
// separated by commas or spaces, appended to out unless already there. False, with the
// entry named in problem, when one is not of that form (out is then left as it was).
bool add_usb_bridge_ids(const std::string &text, std::vector<UsbBridgeId> *out, std::string *problem);

// Which bridge and channel a device index names: indices run over every channel of every
// bridge found, bridges in the order of the list and, for one id, in the bus's order.
// found[i] is the number of bridges of ids[i] attached.
struct BridgeChannel {
    size_t id = 0;   // entry of ids
    int bridge = 0;  // among the bridges found for that entry
    int channel = 0; // 0 = the first channel (interface A)
};
bool bridge_channel_of_index(const std::vector<UsbBridgeId> &ids, const std::vector<int> &found, int index,
                             BridgeChannel *out);

// A udev rule that lets the logged-in user and members of plugdev open these bridges.
std::string udev_rule(const std::vector<UsbBridgeId> &ids);
