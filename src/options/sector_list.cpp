/*
 * Turns typed sector lists into sorted sector numbers without duplicates, and converts them to and
 * from the Nvr word and the 16-byte Flash bitmap. It also writes the lines that tell the operator
 * what a custom erase will do. parse_sector_list makes every separator a comma, refuses a number
 * glued to a bracket group and expands each "(a,b)" group in place. It then checks every number
 * against the family's range. The encoders drop sectors outside 0..14 and 0..127, and the decoders
 * return ascending lists, so decoding an encoded list gives it back only for sectors inside those
 * bounds.
 */
#include "options/sector_list.h"

#include <algorithm>

namespace {

// A decimal sector number without sign; anything else, or a number too large for an
// int, does not parse.
bool read_number(const QString &part, int &value)
{
    // Nine digits at most keeps toInt inside int: 999999999 fits, while a tenth digit could
    // overflow.
    if (part.isEmpty() || part.size() > 9)
        return false;
    // Only ASCII digits pass: a sign, a dot or a full-width digit makes the part fail.
    for (QChar c : part)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    value = part.toInt();
    return true;
}

bool in_range(int value, SectorRange range)
{
    return value >= range.low && value <= range.high;
}

} // namespace

bool parse_sector_list(const QString &text, SectorRange range, std::vector<int> &sectors)
{
    // Cleared first, so after a refusal sectors may still hold numbers read before it; an empty or
    // separator-only text returns true with no sectors.
    sectors.clear();
    // Full-width brackets and commas become ASCII, and spaces, tabs and newlines become commas, so
    // one comma split handles every separator.
    QString s = text;
    s.replace(QChar(0xFF08), QLatin1Char('('));
    s.replace(QChar(0xFF09), QLatin1Char(')'));
    s.replace(QChar(0xFF0C), QLatin1Char(','));
    s.replace(QLatin1Char(' '), QLatin1Char(','));
    s.replace(QLatin1Char('\t'), QLatin1Char(','));
    s.replace(QLatin1Char('\n'), QLatin1Char(','));
    // "1(2,5)" has no separator between 1 and the group: reading one in would erase other
    // sectors than a replacement of the group in place gives, so it is refused.
    for (int i = 1; i < s.size(); ++i) {
        if ((s[i] == QLatin1Char('(') && s[i - 1].isDigit()) || (s[i - 1] == QLatin1Char(')') && s[i].isDigit()))
            return false;
    }

    // Expand every "(a,b)" into a, a+1, ..., b.
    QString flat;
    int pos = 0;
    // Each pass copies the text before the next '(' and appends the group's expansion, then pos
    // jumps past its ')'. Example: "3,(5,7),9" becomes "3,,5,6,7,,9", and the empty parts are
    // skipped later.
    while (pos < s.size()) {
        const int open = s.indexOf(QLatin1Char('('), pos);
        const int stray_close = s.indexOf(QLatin1Char(')'), pos);
        if (open < 0) {
            // A ')' with no '(' after pos has nothing to close.
            if (stray_close >= 0)
                return false;
            flat += s.mid(pos);
            break;
        }
        // A ')' that comes before the next '(' closes nothing.
        if (stray_close >= 0 && stray_close < open)
            return false;
        const int close = s.indexOf(QLatin1Char(')'), open);
        // An unclosed '(' is refused; a nested '(' ends up inside the group text and makes the
        // group fail to parse.
        if (close < 0)
            return false;
        flat += s.mid(pos, open - pos);
        flat += QLatin1Char(',');
        const QStringList ends = s.mid(open + 1, close - open - 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        int a = 0;
        int b = 0;
        // A group needs exactly two non-empty numbers. "(5)" and "(1,2,3)" are refused, while
        // "(,5,7)" passes because empty parts are skipped.
        if (ends.size() != 2 || !read_number(ends[0], a) || !read_number(ends[1], b))
            return false;
        // Only numbers inside the range can be expanded; this also bounds the work.
        if (a <= b && (!in_range(a, range) || !in_range(b, range)))
            return false;
        // When a > b this loop adds nothing, so a reversed group such as "(9,2)" contributes no
        // sectors.
        for (int n = a; n <= b; ++n)
            flat += QString::number(n) + QLatin1Char(',');
        pos = close + 1;
    }

    // Every number, typed or expanded, is checked against the range again. Duplicates are dropped
    // before the sort, so "5,(4,6)" yields 4,5,6.
    const QStringList parts = flat.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        int n = 0;
        if (!read_number(part, n) || !in_range(n, range))
            return false;
        if (std::find(sectors.begin(), sectors.end(), n) == sectors.end())
            sectors.push_back(n);
    }
    std::sort(sectors.begin(), sectors.end());
    return true;
}

std::uint16_t nvr_sector_word(const std::vector<int> &sectors)
{
    // Example: sectors {0, 9} set bits 0 and 9, giving 0x0201; sector 15 and above have no bit and
    // are ignored.
    std::uint16_t word = 0;
    for (int s : sectors)
        if (s >= 0 && s <= 14)
            word = static_cast<std::uint16_t>(word | (1u << s));
    return word;
}

std::array<unsigned char, 16> flash_sector_bitmap(const std::vector<int> &sectors)
{
    // Example: sector 10 sets bit 2 of byte 1; sectors outside 0..127 are ignored.
    std::array<unsigned char, 16> bitmap{};
    for (int s : sectors)
        if (s >= 0 && s < 128)
            bitmap[static_cast<std::size_t>(s / 8)] |= static_cast<unsigned char>(1u << (s % 8));
    return bitmap;
}

std::vector<int> nvr_sectors_of(std::uint16_t word)
{
    std::vector<int> sectors;
    // Bit 15 is never read, just as nvr_sector_word never sets it.
    for (int s = 0; s <= 14; ++s)
        if (word & (1u << s))
            sectors.push_back(s);
    return sectors;
}

std::vector<int> flash_sectors_of(const std::array<unsigned char, 16> &bitmap)
{
    std::vector<int> sectors;
    for (int s = 0; s < 128; ++s)
        if (bitmap[static_cast<std::size_t>(s / 8)] & (1u << (s % 8)))
            sectors.push_back(s);
    return sectors;
}

namespace {

QString numbers(const std::vector<int> &sectors)
{
    QStringList list;
    for (int s : sectors)
        list << QString::number(s);
    return list.join(QLatin1Char(','));
}

// Picks one of the two texts given; no translation lookup takes place.
QString pick(bool english, const char *chinese, const char *english_text)
{
    return english ? QString::fromUtf8(english_text) : QString::fromUtf8(chinese);
}

} // namespace

QStringList erase_summary(const ChipFamily &family, const std::vector<int> &nvr, const std::vector<int> &flash,
                          bool flash_erase_all, bool english)
{
    QStringList lines;
    if (nvr.empty())
        lines << pick(english, "Nvr扇区不擦除", "Nvr sector not erased");
    else
        lines << pick(english, "擦除Nvr扇区:", "Erase Nvr sector:") + numbers(nvr);
    // Full erase takes precedence over any listed Flash sectors.
    if (flash_erase_all)
        lines << pick(english, "Flash扇区全擦", "Flash sector full erase");
    else if (flash.empty())
        lines << pick(english, "Flash扇区不擦除", family.custom_erase.flash_kept_english);
    else
        lines << pick(english, "擦除Flash扇区:", "Erase Flash sectors:") + numbers(flash);
    return lines;
}

QString erase_cancelled_summary(const ChipFamily &family, bool english)
{
    // Families whose custom-erase row offers no Nvr sectors get a Flash-only line.
    if (!family.custom_erase.nvr.offered())
        return pick(english, "不擦除Flash扇区", "Do not erase Flash sectors");
    return pick(english, "不擦除Nvr扇区，不擦除Flash扇区", "Do not erase Nvr sectors，Do not erase Flash sectors");
}
