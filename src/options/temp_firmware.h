#pragma once

#include <QString>

#include <cstdint>

struct ImageBuffer;

// The temperature-calibration firmware that a download sends after the program, for the
// chips that calibrate with it.

// Bytes the programmer keeps for the firmware.
constexpr std::uint32_t TEMP_FIRMWARE_SIZE = 26000;

// Path of the chip's firmware file in the firmware folder ("Firmware" beside the program),
// in the chip's own subfolder; empty when the chip calibrates without one.
QString temp_firmware_path(const QString &firmware_dir, int chip_type, const QString &chip_name);

// Takes the freshly loaded firmware: puts its bytes in the order the family takes and
// gives its length (last used byte - first used byte + 1). False for a firmware that did
// not load, is empty or does not fit the programmer's space.
bool prepare_temp_firmware(ImageBuffer &firmware, int chip_type, std::uint32_t &length);
