#pragma once

// What the last connection learnt about the programmer, shared by the connection report,
// the main window and the firmware update.
extern int firmware_version;        // major * 100 + minor
extern int hardware_version;        // major * 100 + minor, 0xFFFF = not set
extern int firmware_kind;           // 1 = OTP family firmware, 2 = flash families
extern bool firmware_update_needed; // the firmware is too old, or the operator asked for an update
