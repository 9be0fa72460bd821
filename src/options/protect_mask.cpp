/*
 * Computes a write-protect mask, either from ticked blocks, where a cleared bit protects its
 * block, or from the read-protect level.
 */
#include "options/protect_mask.h"

std::uint32_t protect_mask_from_blocks(const ChipFamily &family, std::uint32_t start,
                                       const std::array<bool, 32> &ticked)
{
    const WriteProtect &w = family.write_protect;
    std::uint32_t mask = start;
    // ticked[i] clears bit first_bit + i, and bits not ticked keep their value from start;
    // first_bit 8 allows i up to 23.
    for (int i = 0; i < 32 - w.first_bit; ++i) {
        if (ticked[static_cast<std::size_t>(i)])
            mask &= ~(1u << (w.first_bit + i));
    }
    return mask;
}

std::uint32_t write_mask_for_level(const ChipFamily &family, int level, std::uint32_t previous)
{
    // Level 1 clears every bit; any level other than 0 and 1 keeps previous.
    if (level == 1)
        return 0;
    if (level != 0)
        return previous;
    return family.write_protect.level0_mask.value_or(previous);
}
