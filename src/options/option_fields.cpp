#include "options/option_fields.h"

bool parse_hex_text(const QString &text, int max_digits, std::uint64_t &value)
{
    if (text.isEmpty() || text.size() > max_digits)
        return false;
    std::uint64_t v = 0;
    for (QChar c : text) {
        const ushort u = c.unicode();
        int digit = 0;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            return false;
        v = v * 16 + static_cast<std::uint64_t>(digit);
    }
    value = v;
    return true;
}

bool parse_hex32(const QString &text, std::uint32_t &value)
{
    std::uint64_t v = 0;
    if (!parse_hex_text(text, 8, v))
        return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool parse_decimal(const QString &text, std::uint64_t max, std::uint64_t &value)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    std::uint64_t v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + static_cast<std::uint64_t>(c.unicode() - '0');
    }
    if (v > max)
        return false;
    value = v;
    return true;
}

bool valid_flash_temp_address(int chip_type, const QString &text, std::uint32_t &address)
{
    std::uint32_t v = 0;
    if (!parse_hex32(text, v) || v % 4 != 0)
        return false;
    std::uint32_t limit = 0xFFFFFFFF;
    switch (chip_type) {
    case 2:
        limit = 0x1DFFF;
        break;
    case 4:
        limit = 0x19FF;
        break;
    case 5:
        limit = 0x1A00;
        break;
    case 6:
        limit = 0x3FF;
        break;
    default:
        break;
    }
    if (v > limit)
        return false;
    address = v;
    return true;
}

bool parse_burn_count(const QString &text, std::uint32_t &count)
{
    std::uint64_t v = 0;
    if (!parse_decimal(text, 0xFFFFFFFFu, v))
        return false;
    count = static_cast<std::uint32_t>(v);
    return true;
}

bool parse_file_key(const QString &text, std::uint32_t &key)
{
    std::uint64_t v = 0;
    if (!parse_decimal(text, 65535, v) || v < 10000)
        return false;
    key = static_cast<std::uint32_t>(v);
    return true;
}

namespace {

struct Area {
    std::uint32_t first;
    std::uint32_t last;
};

bool chip_area(int chip_type, const QString &chip_name, bool data_area, Area &area)
{
    struct Row {
        int chip_type;
        Area program;
        Area data; // first > last: no data area
    };
    static const Row rows[] = {
        {2, {0x08000000, 0x0801DFFF}, {0x1FFF8400, 0x1FFF87FF}},
        {3, {0x0000, 0xFFFF}, {1, 0}},
        {4, {0x08000000, 0x0800FFFF}, {0x1FFF9000, 0x1FFFA9FF}},
        {5, {0x0000, 0x7FFF}, {0x1000, 0x29FF}},
        {6, {0x0000, 0x7FFF}, {0x8400, 0x87FF}},
        {7, {0x00000, 0x1FFFF}, {0x1000, 0x29FF}},
        {8, {0x0000, 0x3FFF}, {1, 0}},
        {9, {0x0000, 0x1FFFF}, {0x1000, 0x29FF}},
        {10, {0x0000, 0x3FFF}, {0x80, 0xBF}},
    };
    for (const Row &row : rows) {
        if (row.chip_type != chip_type)
            continue;
        area = data_area ? row.data : row.program;
        if (!data_area && chip_type == 2 && chip_name == QLatin1String("ZKA-1001"))
            area.last = 0x0800DFFF;
        return area.first <= area.last;
    }
    return false;
}

} // namespace

bool custom_address_in_area(int chip_type, const QString &chip_name, bool data_area, std::uint32_t address,
                            int length)
{
    Area area{};
    if (!chip_area(chip_type, chip_name, data_area, area))
        return false;
    const std::uint64_t end = static_cast<std::uint64_t>(address) + static_cast<std::uint64_t>(length > 0 ? length : 1) - 1;
    return address >= area.first && end <= area.last;
}

QString address_tip(int chip_type, const QString &chip_name)
{
    const char *tip = "";
    switch (chip_type) {
    case 2:
        tip = chip_name == QLatin1String("ZKA-1001")
                  ? "TIP:用户程序区(0x08000000~0x0800DFFF)，用户数据区(0x1FFF8400~0X1FFF87FF)"
                  : "TIP:用户程序区(0x08000000~0x0801DFFF)，用户数据区(0x1FFF8400~0X1FFF87FF)";
        break;
    case 3:
        tip = "TIP:用户程序区(0x0000~0xFFFF)";
        break;
    case 4:
        tip = "TIP:用户程序区(0x08000000~0x0800FFFF)，用户数据区(0x1FFF9000~0X1FFFA9FF)";
        break;
    case 5:
        tip = "TIP:用户程序区(0x0000~0x7FFF)，用户数据区(0x1000~0X29FF)";
        break;
    case 6:
        tip = "TIP:用户程序区(0x0000~0x7FFF)，用户数据区(0x8400~0X87FF)";
        break;
    case 7:
        tip = "TIP:用户程序区(0x00000~0x1FFFF)，用户数据区(0x1000~0X29FF)";
        break;
    case 8:
        tip = "TIP:用户程序区(0x0000~0x3FFF)";
        break;
    case 9:
        tip = "TIP:用户程序区(0x0000~0x1FFFF)，用户数据区(0x1000~0X29FF)";
        break;
    case 10:
        tip = "TIP:用户程序区(0x0000~0x3FFF)，用户数据区(0x80~0XBF)";
        break;
    default:
        break;
    }
    return QString::fromUtf8(tip);
}
