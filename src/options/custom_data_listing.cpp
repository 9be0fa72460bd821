/*
 * Turns the programmer's custom-data reply into report lines: the chip name from the first 11
 * bytes, then, unless the count byte is zero, a rule, the start address and one entry for each of
 * the four channels. custom_data_listing checks the reply against the size its kind needs and
 * sends it to the OTP or flash layout; a short reply gives an empty listing. OTP lists n bytes per
 * channel as hex, with a comma between groups of four. Flash lists n values of 4 or 6 bytes per
 * channel, with its address decoded through the family's sector codes. When n is more than a
 * channel slot holds, the listing is cut to fit and an error line names the count.
 */
#include "options/custom_data_listing.h"

#include <QString>
#include <QStringList>

#include <algorithm>

#include "config/chip_family.h"

namespace {

// Message keys of the channel labels, indexed by channel 0 to 3; the key spellings are used as
// they stand.
const char *const channel_keys[] = {"COMMUNICATION_ERROR/firstchip", "COMMUNICATION_ERROR/Seconedchip",
                                    "COMMUNICATION_ERROR/thirdchip", "COMMUNICATION_ERROR/fourchip"};

constexpr int CHANNELS = 4;
// OTP: 8 bytes reserved per channel from byte 14 of the reply.
constexpr int OTP_VALUES_AT = 14;
constexpr int OTP_CHANNEL_BYTES = 8;
// Flash: 32 bytes of values per channel, channels 48 bytes apart from byte 16.
constexpr int FLASH_VALUES_AT = 16;
// Channel c's values start at byte 16 + 48·c, so at 16, 64, 112 and 160; only the first 32 bytes
// of each 48 are read.
constexpr int FLASH_CHANNEL_STRIDE = 48;
constexpr int FLASH_CHANNEL_BYTES = 32;

const QString otp_rule = QStringLiteral("-----------------------------");
const QString flash_rule = QStringLiteral("------------------------------");

// Reads a byte as unsigned without a bounds check; callers rely on custom_data_listing having
// checked the reply size first.
std::uint8_t at(const QByteArray &bytes, int i)
{
    return static_cast<std::uint8_t>(bytes[i]);
}

// Reads a big-endian number: bytes 0x12 and 0x34 give 0x1234. size is at most 4 here, so the
// result fits in 32 bits.
std::uint32_t be(const QByteArray &bytes, int first, int size)
{
    std::uint32_t v = 0;
    for (int i = 0; i < size; ++i)
        v = v << 8 | at(bytes, first + i);
    return v;
}

QString chip_name(const QByteArray &reply)
{
    QByteArray name = reply.left(int(CUSTOM_DATA_NAME_SIZE));
    // A zero byte inside the name ends it early; with no zero, all 11 bytes are kept.
    const int zero = name.indexOf('\0');
    if (zero >= 0)
        name.truncate(zero);
    return QString::fromUtf8(name);
}

ReportLine line(const char *key, const QString &value = QString())
{
    return ReportLine{QLatin1String(key), value, ReportKind::progress};
}

ReportLine literal(const QString &text)
{
    return ReportLine{QString(), text, ReportKind::progress};
}

// Marks the listing and appends an error line that names the programmer's count.
void add_count_too_large(CustomDataListing &listing, int count)
{
    listing.count_too_large = true;
    listing.lines.push_back(ReportLine{QStringLiteral("COMMUNICATION_ERROR/custom_data_count_over"),
                                       QString::number(count), ReportKind::error});
}

CustomDataListing otp_listing(const QByteArray &reply)
{
    CustomDataListing listing;
    ReportLines &out = listing.lines;
    out.push_back(literal(chip_name(reply)));
    // Byte 13 of the OTP reply is n, the count of bytes per chip.
    const int n = at(reply, 13);
    if (n == 0) {
        out.push_back(line("COMMUNICATION_ERROR/disenable_coustom_data"));
        return listing;
    }
    out.push_back(literal(otp_rule));
    out.push_back(line("COMMUNICATION_ERROR/Defined_Data"));
    out.push_back(line("COMMUNICATION_ERROR/custom_data_start_address", QString::asprintf("0x%04x", be(reply, 11, 2))));
    // At most 8 bytes per channel are shown, because each channel's slot holds only 8.
    const int shown = std::min(n, OTP_CHANNEL_BYTES);
    for (int c = 0; c < CHANNELS; ++c) {
        // A comma after every four bytes, so that longer values read in groups.
        QString bytes;
        for (int i = 0; i < shown; ++i) {
            bytes += QString::asprintf("%02xH ", at(reply, OTP_VALUES_AT + OTP_CHANNEL_BYTES * c + i));
            // Puts a comma after the 4th and 8th bytes, but only when more bytes follow. For
            // example, 6 bytes give "01H 02H 03H 04H ,05H 06H ".
            if (i % 4 == 3 && i + 1 < shown)
                bytes += QLatin1Char(',');
        }
        out.push_back(line(channel_keys[c], bytes));
    }
    if (n > shown)
        add_count_too_large(listing, n);
    return listing;
}

CustomDataListing flash_listing(const QByteArray &reply, int chip_type, bool english)
{
    CustomDataListing listing;
    ReportLines &out = listing.lines;
    out.push_back(literal(chip_name(reply)));
    // Byte 15 of the flash reply is n, the count of values per chip.
    const int n = at(reply, 15);
    if (n == 0) {
        out.push_back(line("COMMUNICATION_ERROR/read_custom_data_no"));
        return listing;
    }
    out.push_back(literal(flash_rule));
    out.push_back(line("COMMUNICATION_ERROR/Defined_Data"));
    out.push_back(line("COMMUNICATION_ERROR/custom_data_start_address",
                       QString::asprintf("0x%08x", custom_data_address_shown(be(reply, 11, 4), chip_type))));
    const int value_size = chip_family(chip_type).six_byte_words ? 6 : 4;
    // A channel's 32 bytes hold 8 four-byte values, or 5 six-byte values (32/6 rounds down to 5),
    // so n is cut to that number.
    const int shown = std::min(n, FLASH_CHANNEL_BYTES / value_size);
    // The value label follows the interface language; %1 takes the 1-based value number.
    const QString label = english ? QStringLiteral("Data%1:") : QStringLiteral("数据%1:");
    for (int c = 0; c < CHANNELS; ++c) {
        out.push_back(line(channel_keys[c]));
        const int first = FLASH_VALUES_AT + FLASH_CHANNEL_STRIDE * c;
        for (int v = 0; v < shown; ++v) {
            QStringList bytes;
            for (int i = 0; i < value_size; ++i)
                bytes << QString::asprintf("%02xH", at(reply, first + value_size * v + i));
            // One line per value, e.g. "Data1:01H 02H 03H 04H" for a four-byte value.
            out.push_back(literal(label.arg(v + 1) + bytes.join(QLatin1Char(' '))));
        }
    }
    out.push_back(literal(flash_rule));
    if (n > shown)
        add_count_too_large(listing, n);
    return listing;
}

} // namespace

std::size_t custom_data_reply_size(unsigned char kind)
{
    // Kind 1 is OTP and needs 46 bytes; any other kind is flash and needs 192.
    return kind == OTP_CUSTOM_DATA_KIND ? OTP_CUSTOM_DATA_REPLY : FLASH_CUSTOM_DATA_REPLY;
}

// Takes the top byte as a sector code and uses the first family entry whose range and step contain
// it: base + index × spacing + masked offset. For example, with first 0x10, step 1, spacing 0x200
// and mask 0x1FF, the stored value 0x12000034 gives index 2 and base + 0x400 + 0x34. When no entry
// matches, the stored value is returned unchanged.
std::uint32_t custom_data_address_shown(std::uint32_t stored, int chip_type)
{
    const std::uint32_t top = stored >> 24;
    for (const SectorCodes &codes : chip_family(chip_type).custom_data_sector_codes) {
        if (top < codes.first || top > codes.last || (top - codes.first) % codes.step != 0)
            continue;
        return codes.base + (top - codes.first) / codes.step * codes.spacing + (stored & codes.offset_mask);
    }
    return stored;
}

CustomDataListing custom_data_listing(unsigned char kind, const QByteArray &reply, int chip_type, bool english)
{
    // A reply shorter than its kind needs gives an empty listing: no lines, and count_too_large
    // false.
    if (std::size_t(reply.size()) < custom_data_reply_size(kind))
        return CustomDataListing{};
    return kind == OTP_CUSTOM_DATA_KIND ? otp_listing(reply) : flash_listing(reply, chip_type, english);
}
