/*
 * Reads a user-data text file line by line into the user-data image. Each valid 16-byte line is
 * stored at its address minus a base. The base is fixed by the first valid line whose address is
 * an accepted base.
 */
#include "options/user_data_file.h"

#include "options/option_fields.h"
#include "options/record_bytes.h"

#include <QStringList>

namespace {

bool is_base(std::uint32_t address)
{
    // Accepts 0x8400, 0x80, 0x1000 and 0x9000; clearing bit 15 maps 0x9000 onto 0x1000.
    return address == 0x8400 || address == 0x80 || (address & ~0x8000u) == 0x1000;
}

} // namespace

int read_user_data_text(const QString &text, unsigned char *user_data)
{
    QString cleaned = text;
    cleaned.replace(QChar(0xFF1A), QLatin1Char(':'));
    cleaned.remove(QLatin1Char(' '));
    cleaned.remove(QLatin1Char('\t'));
    // CR LF, LF and a lone CR all end a line.
    cleaned.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    cleaned.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    bool have_base = false;
    std::uint32_t base = 0;
    int stored = 0;
    const QStringList lines = cleaned.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Exactly 37 characters once spaces and tabs are removed: four address digits, the colon
        // and 32 data digits.
        if (line.size() != 4 + 1 + 32 || line[4] != QLatin1Char(':'))
            continue;
        std::uint64_t address = 0;
        if (!parse_hex_text(line.left(4), 4, address))
            continue;
        unsigned char bytes[16];
        bool ok = true;
        // Stops at the first bad pair, and the whole line is then skipped, leaving the image
        // untouched.
        for (int i = 0; i < 16 && ok; ++i) {
            std::uint64_t b = 0;
            ok = parse_hex_text(line.mid(5 + 2 * i, 2), 2, b);
            bytes[i] = static_cast<unsigned char>(b);
        }
        if (!ok)
            continue;
        if (!have_base) {
            if (!is_base(static_cast<std::uint32_t>(address)))
                continue;
            have_base = true;
            base = static_cast<std::uint32_t>(address);
        }
        // With base 0x8400, a line at 0x8410 lands at offset 0x10. An address below the base, or
        // one whose 16 bytes would pass USER_DATA_SIZE, is skipped. A repeated address overwrites
        // the earlier bytes and is counted again.
        if (address < base || address - base + 16 > USER_DATA_SIZE)
            continue;
        for (int i = 0; i < 16; ++i)
            user_data[address - base + static_cast<std::uint64_t>(i)] = bytes[i];
        ++stored;
    }
    return stored;
}
