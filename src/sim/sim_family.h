#pragma once

#include <cstdint>

// The chip-family facts the emulated programmer acts on, in one place. The host side asks
// its own family table; the emulator keeps these few so that it never borrows the host's
// idea of the protocol.

constexpr int SIM_OTP_FAMILY = 1;
constexpr int SIM_FIRST_FLASH_FAMILY = 2;

// The OTP family names its chip and sends two-byte header fields on online targets.
inline bool sim_family_is_otp(int family)
{
    return family == SIM_OTP_FAMILY;
}

// Families 4 to 10 acknowledge an online target select, and the operate codes 0x2C and
// 0x80, once more.
inline bool sim_family_sends_extra_acks(int family)
{
    return family >= 4 && family <= 10;
}

// The family firmware byte of the status record that suits the family.
inline uint8_t sim_firmware_kind_of(int family)
{
    return sim_family_is_otp(family) ? 1 : 2;
}
