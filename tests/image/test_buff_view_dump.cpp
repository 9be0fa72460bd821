// The buffer view's dumps: the unit texts of each arrangement, the highlighted units, a
// full chip in few pieces with nothing lost or reordered, and the memory share.
#include <QtTest>

#include <memory>
#include <vector>

#include "image/buff_view_dump.h"
#include "support/test_home.h"

namespace {

// One callback from build_dump: a run of text and whether it is drawn highlighted.
struct Piece {
    bool highlight;
    QString text;
};

// Collects, in call order, the pieces build_dump sends to each pane, and the progress percentages
// it reports.
struct Dump {
    QList<Piece> imported;
    QList<Piece> received;
    QList<int> progress;

    static QString text_of(const QList<Piece> &pieces)
    {
        QString all;
        for (const Piece &p : pieces)
            all += p.text;
        return all;
    }
    // The highlighted text of a pane, runs separated by '|'.
    static QString highlighted(const QList<Piece> &pieces)
    {
        QStringList runs;
        for (const Piece &p : pieces) {
            if (p.highlight)
                runs << p.text;
        }
        return runs.join(QLatin1Char('|'));
    }
};

// Runs the view's two steps. difference_flags marks, per byte, whether its unit differs between
// the images; build_dump then turns both images into pane pieces using those flags. Both vectors
// must be the same size, since only imported's size is passed.
Dump dump(const std::vector<unsigned char> &imported, const std::vector<unsigned char> &received, int chip_type,
          int arrangement)
{
    const int unit = dump_unit_size(chip_type, arrangement);
    std::unique_ptr<bool[]> flags(new bool[imported.size()]);
    difference_flags(imported.data(), received.data(), imported.size(), unit, flags.get());
    Dump d;
    build_dump(
        imported.data(), received.data(), imported.size(), unit, flags.get(),
        [&d](DumpPane pane, bool highlight, const QString &text) {
            (pane == DumpPane::imported ? d.imported : d.received) << Piece{highlight, text};
        },
        [&d](int percent) { d.progress << percent; });
    return d;
}

// Decodes hex into the start of a vector of size bytes and leaves the rest 0xFF, like blank
// memory. The hex must not decode to more than size bytes.
std::vector<unsigned char> bytes_from_hex(const char *hex, std::size_t size)
{
    const QByteArray b = QByteArray::fromHex(hex);
    std::vector<unsigned char> v(size, 0xFF);
    std::copy(b.begin(), b.end(), v.begin());
    return v;
}

} // namespace

class TestBuffViewDump : public QObject {
    Q_OBJECT
private slots:
    void arrangements_data();
    void arrangements();
    void differing_units_are_highlighted_in_both_panes_data();
    void differing_units_are_highlighted_in_both_panes();
    void blank_read_back_highlights_every_programmed_unit();
    void full_chip_in_few_pieces();
    void memory_share_data();
    void memory_share();
};

void TestBuffViewDump::arrangements_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<int>("arrangement");
    QTest::addColumn<QString>("first_line");
    // Bytes print in stored order, sixteen to a line, after a six-digit hex address.
    QTest::newRow("bytes") << 2 << int(DUMP_BYTE) << "000000: 34 12 78 56 bc 9a f0 de ff ff ff ff ff ff ff ff ";
    // Two-byte units: stored 34 12 prints as 1234.
    QTest::newRow("OTP words: high byte first") << 1 << int(DUMP_WORD) << "000000: 1234 5678 9abc def0 ffff ffff ffff ffff ";
    // Four-byte units with two spaces after each: stored 34 12 78 56 prints as 56781234, so a line
    // still holds sixteen bytes.
    QTest::newRow("flash words: highest address first")
        << 2 << int(DUMP_WORD) << "000000: 56781234  def09abc  ffffffff  ffffffff  ";
}

void TestBuffViewDump::arrangements()
{
    QFETCH(int, chip_type);
    QFETCH(int, arrangement);
    QFETCH(QString, first_line);
    // Eight set bytes padded to 32 give two lines, the second all blank.
    const std::vector<unsigned char> image = bytes_from_hex("34127856bc9af0de", 32);
    const Dump d = dump(image, image, chip_type, arrangement);
    const QStringList lines = Dump::text_of(d.imported).split(QLatin1Char('\n'));
    // Two parts means the dump ends without a trailing newline.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], first_line);
    QVERIFY(lines[1].startsWith(QLatin1String("000010: ff")));
    // With identical images both panes read the same and nothing is highlighted.
    QCOMPARE(Dump::text_of(d.received), Dump::text_of(d.imported));
    QCOMPARE(Dump::highlighted(d.imported), QString());
}

void TestBuffViewDump::differing_units_are_highlighted_in_both_panes_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<int>("arrangement");
    QTest::addColumn<QString>("imported");
    QTest::addColumn<QString>("received");
    // Byte 5 differs.
    QTest::newRow("bytes") << 2 << int(DUMP_BYTE) << "00 " << "01 ";
    // Byte 5 is the high-order byte of the word at 4, so it prints first: 01 then 00.
    QTest::newRow("OTP words") << 1 << int(DUMP_WORD) << "0000 " << "0100 ";
    // Bytes 7, 6, 5 and 4 print in that order, giving 00 00 01 00.
    QTest::newRow("flash words") << 2 << int(DUMP_WORD) << "00000000  " << "00000100  ";
}

void TestBuffViewDump::differing_units_are_highlighted_in_both_panes()
{
    QFETCH(int, chip_type);
    QFETCH(int, arrangement);
    QFETCH(QString, imported);
    QFETCH(QString, received);
    const std::vector<unsigned char> a(16, 0x00);
    std::vector<unsigned char> b = a;
    b[5] = 0x01;
    const Dump d = dump(a, b, chip_type, arrangement);
    QCOMPARE(Dump::highlighted(d.imported), imported);
    QCOMPARE(Dump::highlighted(d.received), received);
}

void TestBuffViewDump::blank_read_back_highlights_every_programmed_unit()
{
    // Program bytes at 0..3 and 0x12; nothing read back.
    std::vector<unsigned char> program(32, 0xFF);
    program[0] = 1;
    program[3] = 4;
    program[0x12] = 0x12;
    const std::vector<unsigned char> blank(32, 0xFF);
    const Dump d = dump(program, blank, 2, DUMP_BYTE);
    // Units next to each other form one run; the address of a new line is not highlighted.
    QCOMPARE(Dump::highlighted(d.imported), QStringLiteral("01 |04 |12 "));
    // The blank side of the same units is highlighted too, so both panes show matching runs.
    QCOMPARE(Dump::highlighted(d.received), QStringLiteral("ff |ff |ff "));
    const Dump words = dump(program, blank, 2, DUMP_WORD);
    // Bytes 0..3 (01 ff ff 04) print as 04ffff01, and bytes 0x10..0x13 (ff ff 12 ff) print as
    // ff12ffff. Each differing word is one run.
    QCOMPARE(Dump::highlighted(words.imported), QStringLiteral("04ffff01  |ff12ffff  "));
}

void TestBuffViewDump::full_chip_in_few_pieces()
{
    const std::size_t size = 128 * 1024;
    std::vector<unsigned char> a(size);
    for (std::size_t i = 0; i < size; ++i)
        a[i] = static_cast<unsigned char>(i * 7 + (i >> 8));
    std::vector<unsigned char> b = a;
    // One difference near the start and one at the very last byte, so the final piece must be
    // flushed for its highlight to appear.
    b[0x100] ^= 1;
    b[0x1FFFF] ^= 1;
    const Dump d = dump(a, b, 2, DUMP_BYTE);

    // Eight kilobytes of image a piece, plus the runs around the two differences.
    QVERIFY2(d.imported.size() <= 16 + 4, qPrintable(QString::number(d.imported.size())));
    QCOMPARE(d.received.size(), d.imported.size());
    // Nothing lost or reordered: the pieces make the dump written unit by unit.
    QString expected;
    // Rebuilds the byte dump by hand: an address before every sixteenth byte, and a newline only
    // between lines.
    for (std::size_t k = 0; k < size; ++k) {
        if (k % 16 == 0)
            expected += QString::asprintf(k == 0 ? "%06zx: " : "\n%06zx: ", k);
        expected += QString::asprintf("%02x ", a[k]);
    }
    QCOMPARE(Dump::text_of(d.imported), expected);
    // Only the two flipped bytes are highlighted, as two separate runs.
    QCOMPARE(Dump::highlighted(d.imported), QString::asprintf("%02x ", a[0x100]) + QLatin1Char('|') +
                                                QString::asprintf("%02x ", a[0x1FFFF]));
    // Each value once, rising to 100.
    QCOMPARE(d.progress.size(), 100);
    QCOMPARE(d.progress.first(), 1);
    QCOMPARE(d.progress.last(), 100);
}

void TestBuffViewDump::memory_share_data()
{
    QTest::addColumn<quint32>("length");
    QTest::addColumn<quint32>("code_size");
    QTest::addColumn<QString>("share");
    // The share is length over code_size as a percentage with two decimals: 0x10000 of 0x20000
    // gives 50.00, and 1 of 3 gives 33.33.
    QTest::newRow("half the chip") << 0x10000u << 0x20000u << "50.00";
    QTest::newRow("a third") << 1u << 3u << "33.33";
    QTest::newRow("nothing loaded") << 0u << 0x2000u << "0.00";
    // A code size of zero yields 0.00 rather than a division by zero.
    QTest::newRow("no chip") << 5u << 0u << "0.00";
}

void TestBuffViewDump::memory_share()
{
    QFETCH(quint32, length);
    QFETCH(quint32, code_size);
    QFETCH(QString, share);
    QCOMPARE(::memory_share(length, code_size), share);
}

OMBREL_TEST_MAIN(TestBuffViewDump)
#include "test_buff_view_dump.moc"
