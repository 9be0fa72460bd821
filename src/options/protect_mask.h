#pragma once

#include <QString>

#include <array>
#include <cstdint>

// Write-protection block mask: bit i = block i, a cleared bit protects the block.

// Blocks the block dialog offers for a chip, and the mask it starts from.
int protect_block_count(int chip_type, const QString &chip_name);
std::uint32_t protect_start_mask(int chip_type);

// The mask after the block dialog: every ticked block clears its bit (chip type 4:
// blocks 0..15 clear bits 16..31).
std::uint32_t protect_mask_from_blocks(int chip_type, std::uint32_t start, const std::array<bool, 32> &ticked);

// The mask the write-protection levels 0 and 1 give; other chips and levels keep
// previous.
std::uint32_t write_mask_for_level(int chip_type, int level, std::uint32_t previous);
