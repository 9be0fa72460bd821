#pragma once

#include <array>
#include <cstdint>

#include "config/chip_family.h"

// Write-protection block mask: bit i = block i, a cleared bit protects the block. How
// many blocks a family offers and the mask they start from are in its WriteProtect row.

// The mask after the block dialog: ticked block i clears bit first_bit + i of start;
// blocks that would lie beyond bit 31 change nothing.
std::uint32_t protect_mask_from_blocks(const ChipFamily &family, std::uint32_t start,
                                       const std::array<bool, 32> &ticked);

// The mask the write-protection levels 0 and 1 give; level 2 and families without a
// level-0 mask keep previous.
std::uint32_t write_mask_for_level(const ChipFamily &family, int level, std::uint32_t previous);
