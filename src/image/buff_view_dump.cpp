/*
 * Makes the text of the buffer view's two hex dumps and computes the per-unit difference flags
 * they highlight. difference_flags marks each unit whose bytes differ, and build_dump walks both
 * images in step, unit by unit, feeding each pane's text to its own PaneText. A PaneText gathers
 * text until the highlight changes or a piece boundary is reached, then hands it to the caller's
 * piece function. The caller must compute the flags with the same unit it then passes to
 * build_dump.
 */
#include "image/buff_view_dump.h"

#include "config/chip_family.h"

#include <algorithm>
#include <array>

namespace {

// Each line holds 16 bytes, and each block of 8 lines is one progress step.
constexpr std::size_t LINE_BYTES = 16;
constexpr std::size_t BLOCK_BYTES = 128;
// Image bytes between two pieces even when the format does not change: a 128 KiB dump
// then arrives in 16 pieces a pane.
constexpr std::size_t PIECE_BYTES = 8192;

const char hex_digits[] = "0123456789abcdef";

// The text of one pane, gathered until its format changes or a piece is due.
class PaneText {
public:
    PaneText(DumpPane pane, const DumpPiece &piece) : m_pane(pane), m_piece(piece) {}

    // A change of highlight ends the gathered text first, so every piece has a single format.
    void add(bool highlight, const QChar *text, int size)
    {
        if (!m_text.isEmpty() && highlight != m_highlight)
            flush();
        m_highlight = highlight;
        m_text.append(text, size);
    }

    void flush()
    {
        if (m_text.isEmpty())
            return;
        // m_piece refers to the caller's function, so a PaneText must not outlive it.
        m_piece(m_pane, m_highlight, m_text);
        m_text.clear();
    }

private:
    DumpPane m_pane;
    const DumpPiece &m_piece;
    bool m_highlight = false;
    QString m_text;
};

// The unit at data[k .. k + unit) as its hex text, highest address first, with the
// spaces that follow it.
int unit_text(const unsigned char *data, std::size_t k, int unit, QChar *out)
{
    int n = 0;
    // Bytes go out from the highest address down: 0x34 at k and 0x12 at k+1 with unit 2 give "1234
    // ".
    for (int i = unit - 1; i >= 0; --i) {
        const unsigned char b = data[k + static_cast<std::size_t>(i)];
        out[n++] = QLatin1Char(hex_digits[b >> 4]);
        out[n++] = QLatin1Char(hex_digits[b & 0xF]);
    }
    out[n++] = QLatin1Char(' ');
    // Units of 4 bytes get a second space. At most 10 characters are written, which fits the
    // 16-character buffer.
    if (unit == 4)
        out[n++] = QLatin1Char(' ');
    return n;
}

int address_text(std::size_t address, bool first_line, QChar *out)
{
    int n = 0;
    // Every line but the first starts with a newline, so the dump never ends with one.
    if (!first_line)
        out[n++] = QLatin1Char('\n');
    // Six hex digits from shift 20 down to 0, so only the low 24 bits of the address appear.
    for (int shift = 20; shift >= 0; shift -= 4)
        out[n++] = QLatin1Char(hex_digits[(address >> shift) & 0xF]);
    out[n++] = QLatin1Char(':');
    out[n++] = QLatin1Char(' ');
    return n;
}

} // namespace

int dump_unit_size(int chip_type, int arrangement)
{
    if (arrangement == DUMP_BYTE)
        return 1;
    return static_cast<int>(chip_family(chip_type).image_group);
}

void difference_flags(const unsigned char *a, const unsigned char *b, std::size_t size, int unit, bool *flags)
{
    const auto step = static_cast<std::size_t>(unit);
    for (std::size_t k = 0; k < size; k += step) {
        bool differs = false;
        for (std::size_t i = 0; i < step && k + i < size; ++i) {
            // All flags of the unit are cleared, then only the first is set: unit 4 with a
            // difference at k+2 gives flags[k] true and k+1 to k+3 false.
            flags[k + i] = false;
            differs = differs || a[k + i] != b[k + i];
        }
        flags[k] = differs;
    }
}

void build_dump(const unsigned char *imported, const unsigned char *received, std::size_t size, int unit,
                const bool *flags, const DumpPiece &piece, const DumpProgress &progress)
{
    PaneText in(DumpPane::imported, piece);
    PaneText out(DumpPane::received, piece);
    const auto step = static_cast<std::size_t>(unit);
    // Rounded up: 200 bytes make 2 blocks, the second ending at byte 200.
    const std::size_t blocks = (size + BLOCK_BYTES - 1) / BLOCK_BYTES;
    std::array<QChar, 16> text;
    int shown = 0;
    for (std::size_t block = 0; block < blocks; ++block) {
        const std::size_t block_end = std::min(size, (block + 1) * BLOCK_BYTES);
        // A unit that would run past the block end is not dumped.
        for (std::size_t k = block * BLOCK_BYTES; k + step <= block_end; k += step) {
            // The address goes to both panes, unhighlighted, at every 16-byte boundary.
            if (k % LINE_BYTES == 0) {
                const int n = address_text(k, k == 0, text.data());
                in.add(false, text.data(), n);
                out.add(false, text.data(), n);
            }
            // The text buffer is reused, since add copies the characters before the next unit is
            // written.
            in.add(flags[k], text.data(), unit_text(imported, k, unit, text.data()));
            out.add(flags[k], text.data(), unit_text(received, k, unit, text.data()));
        }
        // 8192 bytes is 64 blocks, so pieces go out every 64 blocks and after the last one.
        if (block_end % PIECE_BYTES == 0 || block + 1 == blocks) {
            in.flush();
            out.flush();
        }
        // Only changed values are reported: with 1024 blocks, block 0 gives 0 and is skipped, and
        // block 10 gives 1. With 2 blocks only 50 and 100 are sent.
        const int percent = static_cast<int>((block + 1) * 100 / blocks);
        if (percent != shown) {
            shown = percent;
            progress(percent);
        }
    }
}

QString memory_share(std::uint32_t length, std::uint32_t code_size)
{
    // A zero code size gives "0.00"; a length of 4096 of 16384 gives "25.00".
    const double share = code_size == 0 ? 0.0 : double(length) / double(code_size) * 100.0;
    return QString::asprintf("%.2f", share);
}
