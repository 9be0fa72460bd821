/*
 * Keeps the USB vendor and product ids that count as programmer bridges: the default list, extra
 * entries parsed from text, the mapping from a device index to its bridge and channel, and a udev
 * rule for the listed ids. Device indices count every channel of every bridge found, id by id in
 * list order.
 */
#include "platform/usb_ids.h"

#include <cstdio>
#include <map>

namespace {

constexpr int max_channels = 4;

bool parse_hex16(const std::string &text, uint16_t *value)
{
    // Up to four hex digits, so the value always fits 16 bits; an empty or longer text fails.
    if (text.empty() || text.size() > 4)
        return false;
    unsigned v = 0;
    for (char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            return false;
        v = v * 16 + unsigned(d);
    }
    *value = uint16_t(v);
    return true;
}

bool parse_entry(const std::string &entry, UsbBridgeId *id)
{
    const size_t first = entry.find(':');
    if (first == std::string::npos)
        return false;
    const size_t second = entry.find(':', first + 1);
    // The product runs to the second colon or, without one, to the end: "0403:6010:2" gives
    // product 6010 with two channels, "0403:6001" one channel.
    const std::string product = entry.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (!parse_hex16(entry.substr(0, first), &id->vendor) || !parse_hex16(product, &id->product) || id->vendor == 0 ||
        id->product == 0)
        return false;
    id->channels = 1;
    if (second != std::string::npos) {
        const std::string channels = entry.substr(second + 1);
        // One digit from 1 to max_channels; "0" and "12" both fail.
        if (channels.size() != 1 || channels[0] < '1' || channels[0] > '0' + max_channels)
            return false;
        id->channels = channels[0] - '0';
    }
    return true;
}

std::string hex4(uint16_t v)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", v);
    return text;
}

} // namespace

const std::vector<UsbBridgeId> &default_usb_bridge_ids()
{
    static const std::vector<UsbBridgeId> ids = {
        {0x0403, 0x6001, 1}, {0x0403, 0x6010, 2}, {0x0403, 0x6011, 4}, {0x0403, 0x6014, 1}, {0x0403, 0x6015, 1},
    };
    return ids;
}

bool add_usb_bridge_ids(const std::string &text, std::vector<UsbBridgeId> *out, std::string *problem)
{
    // Works on a copy, so a bad entry leaves out unchanged, including the entries before it that
    // parsed.
    std::vector<UsbBridgeId> result = *out;
    std::string entry;
    for (size_t i = 0; i <= text.size(); ++i) {
        // A comma stands in past the end so the last entry is handled like the others; commas,
        // spaces and tabs all separate, and runs of them give empty entries that are skipped.
        const char c = i < text.size() ? text[i] : ',';
        if (c != ',' && c != ' ' && c != '\t') {
            entry += c;
            continue;
        }
        if (entry.empty())
            continue;
        UsbBridgeId id;
        if (!parse_entry(entry, &id)) {
            *problem = "\"" + entry + "\" is no USB id VVVV:PPPP or VVVV:PPPP:CHANNELS (1 to 4)";
            return false;
        }
        // An id equal to one already present is not added again.
        bool known = false;
        for (const UsbBridgeId &have : result)
            known = known || have == id;
        if (!known)
            result.push_back(id);
        entry.clear();
    }
    *out = result;
    return true;
}

bool bridge_channel_of_index(const std::vector<UsbBridgeId> &ids, const std::vector<int> &found, int index,
                             BridgeChannel *out)
{
    if (index < 0)
        return false;
    int first = 0;
    for (size_t i = 0; i < ids.size() && i < found.size(); ++i) {
        // With ids 6001 (1 channel) and 6010 (2 channels) found 2 and 1 times, indices 0 and 1 are
        // the two 6001 bridges, 2 and 3 are channels 0 and 1 of the 6010, and 4 gives false.
        const int count = found[i] * ids[i].channels;
        if (index < first + count) {
            out->id = i;
            out->bridge = (index - first) / ids[i].channels;
            out->channel = (index - first) % ids[i].channels;
            return true;
        }
        first += count;
    }
    return false;
}

std::string udev_rule(const std::vector<UsbBridgeId> &ids)
{
    std::map<uint16_t, std::string> products;
    for (const UsbBridgeId &id : ids) {
        // Products are grouped per vendor, so each vendor gets one rule line whose product match
        // joins its ids with |, and a product listed twice appears once.
        std::string &list = products[id.vendor];
        const std::string product = hex4(id.product);
        if (list.find(product) == std::string::npos)
            list += (list.empty() ? "" : "|") + product;
    }
    std::string rule = "# The programmer's USB bridges: lets the logged-in user and members of plugdev open them\n"
                       "# without root. Made by the build from the bridge list of the program.\n";
    for (const auto &[vendor, list] : products)
        rule += "SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTRS{idVendor}==\"" + hex4(vendor) +
                "\", ATTRS{idProduct}==\"" + list + "\", MODE=\"0660\", GROUP=\"plugdev\", TAG+=\"uaccess\"\n";
    return rule;
}
