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

// The program of a project travels as 16-bit words for the flash families 2 and 4 (the
// 16-bit chips of the catalogue); an OTP project says so in its option byte (bit 5 set:
// byte-wide memory).
inline bool sim_program_is_word_wide(int family, uint8_t options)
{
    return sim_family_is_otp(family) ? !(options & 0x20) : family == 2 || family == 4;
}

// The user-data block a flash download may carry.
inline int sim_user_data_size(int family)
{
    if (family == 10)
        return 64;
    return family == 2 || family == 6 ? 1024 : 6656;
}

// A flash download of a family other than 2 ends with its temperature-calibration phase:
// the firmware, or a byte that says there is none.
inline bool sim_family_has_firmware_phase(int family)
{
    return !sim_family_is_otp(family) && family != 2;
}

// The family firmware byte of the status record that suits the family.
inline uint8_t sim_firmware_kind_of(int family)
{
    return sim_family_is_otp(family) ? 1 : 2;
}
