#pragma once

// Host byte streams of a firmware update, built here from the protocol's description, with
// the replies a programmer owes them. Nothing here comes from the host code.

#include "sim_host_streams.h"

struct HostFirmware {
    QByteArray family;        // the family firmware's bytes
    uint32_t start = 0;       // its first byte's offset in the firmware buffer
    int header_size = 512;    // 300 for a programmer of firmware version 3 or lower
    uint8_t family_byte = 2;  // 1 OTP, 2 flash
    QByteArray main;          // the main firmware's bytes, whole 4-byte groups; empty: file loading only
};

// The header of the family firmware, sealed with both CRCs.
QByteArray firmware_header_of(const HostFirmware &f);
// The frames of words 16-bit words of the main firmware, cut to the programmer's byte total;
// groups holds every 4-byte group they touch.
QByteArray main_frames_of(const QByteArray &groups, int words);

// The opening, the header after byte 8, the family firmware and its end byte, the
// switch-over, and the main firmware when there is one.
WireScript firmware_update(const HostFirmware &f);
