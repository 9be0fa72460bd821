/*
 * Holds the OTP dialog's options as plain values with the defaults a fresh source starts from, and
 * the per-channel byte limit shared by the typed-list parser and both record encoders.
 */
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The OTP options dialog's state, as plain values.
struct OtpOptions {
    bool blank_check = false;
    bool burn = true;
    bool verify = true;
    bool auto_burn = false;
    bool encrypt_burn = false;
    bool vpp_calibration = false;
    bool temp_calibration = false;
    std::uint32_t temp_address = 0x3F16;
    bool fre_calibration = false;
    std::uint32_t fre_address = 0x20;
    bool accuracy = false;
    int accuracy_index = 0;
    bool burn_limit = false;
    std::uint32_t burn_count = 0;
    bool burn_add = false;
    bool custom_temp = false;
    int custom_temp_integer = 0;
    int custom_temp_hundredths = 0;
    bool custom_data = false;
    std::uint32_t custom_address = 0;
    std::array<std::vector<std::uint8_t>, 4> channels; // at most OTP_CHANNEL_BYTES each
    bool step = false;
    bool crc_burn = false;
    bool band_gap = false;
    std::uint32_t band_gap_address = 0;
    std::uint32_t key = 0;
};

// The keyed record reserves eight four-byte words per channel and the standard record eight bytes
// spaced four apart, so longer lists have no room.
constexpr int OTP_CHANNEL_BYTES = 8;
