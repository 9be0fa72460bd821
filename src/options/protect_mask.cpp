#include "options/protect_mask.h"

int protect_block_count(int chip_type, const QString &chip_name)
{
    switch (chip_type) {
    case 2:
        return chip_name == QLatin1String("ZKA-1001") ? 11 : 30;
    case 4:
        return 16;
    case 5:
    case 6:
        return 8;
    case 7:
    case 9:
    case 10:
        return 4;
    default:
        return 0;
    }
}

std::uint32_t protect_start_mask(int chip_type)
{
    switch (chip_type) {
    case 2:
        return 0x3FFFFFFF;
    case 4:
        return 0xFFFF0000;
    case 5:
    case 6:
        return 0x000000FF;
    case 10:
        return 0x0000000F;
    default:
        return 0xFFFFFFFF;
    }
}

std::uint32_t protect_mask_from_blocks(int chip_type, std::uint32_t start, const std::array<bool, 32> &ticked)
{
    std::uint32_t mask = start;
    for (unsigned i = 0; i < 32; ++i) {
        if (!ticked[i])
            continue;
        if (chip_type == 4) {
            if (i < 16)
                mask &= ~(1u << (16 + i));
        } else {
            mask &= ~(1u << i);
        }
    }
    return mask;
}

std::uint32_t write_mask_for_level(int chip_type, int level, std::uint32_t previous)
{
    if (level == 1)
        return 0;
    if (level != 0)
        return previous;
    switch (chip_type) {
    case 2:
    case 4:
        return 0xFFFF0000;
    case 5:
    case 6:
        return 0x000000FF;
    case 7:
    case 9:
        return 0xFFFFFFFF;
    case 10:
        return 0x0000000F;
    default:
        return previous;
    }
}
