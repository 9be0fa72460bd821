// Writes the udev rule for the bridges the program looks for to the file named first.
#include <cstdio>

#include "platform/usb_ids.h"

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_udev_rule FILE\n");
        return 2;
    }
    std::FILE *out = std::fopen(argv[1], "w");
    if (!out)
        return 1;
    const std::string rule = udev_rule(default_usb_bridge_ids());
    const bool ok = std::fputs(rule.c_str(), out) >= 0;
    return std::fclose(out) == 0 && ok ? 0 : 1;
}
