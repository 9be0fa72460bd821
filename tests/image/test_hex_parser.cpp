// Reading Intel HEX text into an image: record rules, limits, bad input, and files made by
// objcopy and srec_cat compared with the images those tools read back.
#include <QFile>

#include "config/chip_settings.h"
#include "hex_records.h"
#include "image/hex_parser.h"
#include "image/program_load.h"
#include "image_fixture.h"
#include "support/test_home.h"

namespace {

// Packs each int into one char of the result, so bytes({0xAA, 0xBB}) is the two-byte array AA BB;
// values above 0xFF lose their high bits.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Joins the fixture folder given at compile time with the bare name; the file is not checked here.
QString fixture(const QString &name)
{
    return QStringLiteral(OMBREL_IMAGE_FIXTURES "/") + name;
}

// Stops the whole test run with qFatal, not just one row, when a fixture cannot be opened, so a
// missing manifest can never pass as an empty one.
QByteArray read_fixture(const QString &name)
{
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

} // namespace

// Each *_data slot feeds rows to the slot of the same name without the suffix; Qt Test runs the
// pair once per row.
class TestHexParser : public QObject {
    Q_OBJECT
private slots:
    void records_data();
    void records();
    void reserved_word_data();
    void reserved_word();
    void tool_files_data();
    void tool_files();
    void file_name_kept_on_error();
};

// Each row gives the HEX text, the expected state and length, one buffer index to probe and the
// byte expected there, where 0xFF means the load left it blank.
void TestHexParser::records_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<uint>("length");
    QTest::addColumn<uint>("probe");
    QTest::addColumn<int>("value");

    const QByteArray ab = bytes({0xAA, 0xBB});
    // Type 4 carries the upper 16 address bits, so base 0x0800 with offset 0x10 writes AA BB at
    // indexes 0x10 and 0x11 and the length becomes 0x12.
    QTest::newRow("linear 0x0800 lands at 0")
        << hex_base(4, 0x0800) + hex_record(0x0010, 0, ab) + hex_eof() << int(IMAGE_USABLE) << 0x12u << 0x10u << 0xAA;
    // Base 0x0801 is one step of 0x10000 above 0x0800, so offset 4 lands at 0x10004, BB at
    // 0x10005, and the length is 0x10006.
    QTest::newRow("linear 0x0801 lands at 0x10000")
        << hex_base(4, 0x0801) + hex_record(0x0004, 0, ab) + hex_eof() << int(IMAGE_USABLE) << 0x10006u
        << 0x10005u << 0xBB;
    // Data under base 0x2000 is dropped without an error: the length stays 0x22 from the first
    // record and index 0 stays blank instead of taking 0x11.
    QTest::newRow("linear 0x2000 is left out")
        << hex_record(0x20, 0, ab) + hex_base(4, 0x2000) + hex_record(0, 0, bytes({0x11})) + hex_eof()
        << int(IMAGE_USABLE) << 0x22u << 0u << 0xFF;
    // Type 2 is a segment base that counts in steps of 16, so 0x1000 gives 0x10000 and offset 2
    // gives 0x10002. With no end-of-file record the image is still usable.
    QTest::newRow("segment 0x1000") << hex_base(2, 0x1000) + hex_record(0x0002, 0, ab) << int(IMAGE_USABLE)
                                    << 0x10004u << 0x10002u << 0xAA;
    // With the limit argument 0x20000, one byte at index 0x20000 is still accepted and the length
    // becomes 0x20001.
    QTest::newRow("index 0x20000 stored")
        << hex_base(4, 0x0002) + hex_record(0, 0, bytes({0x77})) + hex_eof() << int(IMAGE_USABLE) << 0x20001u
        << 0x20000u << 0x77;
    // One index higher is refused as an address error, and the length drops to 0 rather than
    // keeping the preset.
    QTest::newRow("index 0x20001 refused")
        << hex_base(4, 0x0002) + hex_record(1, 0, bytes({0x77})) + hex_eof() << int(IMAGE_ADDRESS_ERROR) << 0u
        << 0x20001u << 0xFF;
    // The record covers 0x1FFFF, 0x20000 and 0x20001: the first two bytes are written before the
    // third is refused, so the value 2 remains at 0x20000 even though the load fails.
    QTest::newRow("bytes up to the limit kept")
        << hex_base(4, 0x0001) + hex_record(0xFFFF, 0, bytes({1, 2, 3})) << int(IMAGE_ADDRESS_ERROR) << 0u
        << 0x20000u << 2;
    // Base 0x0803 plus offset 0xFFFF falls outside the mapped window, and nothing reaches index 0.
    QTest::newRow("beyond the address window")
        << hex_base(4, 0x0803) + hex_record(0xFFFF, 0, ab) << int(IMAGE_ADDRESS_ERROR) << 0u << 0u << 0xFF;
    // Upper word 0xFFFF plus offset 0xFFFF plus two bytes runs past 32 bits. It must be refused,
    // not wrapped around to a low index.
    QTest::newRow("extended address overflows")
        << hex_base(4, 0xFFFF) + hex_record(0xFFFF, 0, ab) << int(IMAGE_ADDRESS_ERROR) << 0u << 0u << 0xFF;
    // A zero-length data record neither raises the address error its position would give nor
    // extends the length, so the image counts as empty.
    QTest::newRow("empty record far up does not move the end")
        << hex_base(4, 0x0803) + hex_record(0xFF00, 0, QByteArray()) + hex_eof() << int(IMAGE_EMPTY) << 0u << 0u
        << 0xFF;
    // The second record covers 0x18 to 0x27 over the first one's tail. The end follows the highest
    // byte written, giving 0x18 + 16 = 0x28, not the last record's start.
    QTest::newRow("overlapping record moves the end")
        << hex_record(0x10, 0, QByteArray(16, 1)) + hex_record(0x18, 0, QByteArray(16, 2)) << int(IMAGE_USABLE)
        << 0x28u << 0x27u << 2;
    // The end-of-file record does not stop parsing: the record at 0x40 is still stored and the
    // length grows to 0x42.
    QTest::newRow("records after end of file stored")
        << hex_record(0, 0, ab) + hex_eof() + hex_record(0x40, 0, ab) << int(IMAGE_USABLE) << 0x42u << 0x41u << 0xBB;
    // A bad checksum after end of file still fails the load. The length keeps the 2 already
    // reached, unlike the address errors above, and the bad record writes nothing at 0x40.
    QTest::newRow("checksum error after end of file")
        << hex_record(0, 0, ab) + hex_eof() + hex_record(0x40, 0, ab, 1) << int(IMAGE_FORMAT_ERROR) << 2u << 0x40u
        << 0xFF;
    // A type 5 start address is accepted and otherwise has no effect on the stored data.
    QTest::newRow("start linear address ignored")
        << hex_record(0, 5, bytes({0, 0, 1, 0})) + hex_record(0, 0, ab) << int(IMAGE_USABLE) << 2u << 0u << 0xAA;
    // Type 3 is not treated like type 5; it fails the load.
    QTest::newRow("start segment address refused")
        << hex_record(0, 3, bytes({0, 0, 1, 0})) << int(IMAGE_FORMAT_ERROR) << 0u << 0u << 0xFF;
    QTest::newRow("unknown record type") << hex_record(0, 6, ab) << int(IMAGE_FORMAT_ERROR) << 0u << 0u << 0xFF;
    // A base record needs exactly two data bytes, so three is a format error.
    QTest::newRow("base record of 3 bytes") << hex_record(0, 4, bytes({0, 1, 0})) << int(IMAGE_FORMAT_ERROR) << 0u
                                            << 0u << 0xFF;
    // With no data at all the state is empty and the length is cleared to 0.
    QTest::newRow("only end of file") << hex_eof() << int(IMAGE_EMPTY) << 0u << 0u << 0xFF;
    QTest::newRow("empty text") << QByteArray() << int(IMAGE_EMPTY) << 0u << 0u << 0xFF;
    // The byte-order mark is skipped and lower-case digits with bare line feeds are read like the
    // upper-case CR LF form.
    QTest::newRow("lower-case digits, bare LF, byte-order mark")
        << QByteArray("\xEF\xBB\xBF") + hex_record(0, 0, ab).toLower().replace("\r\n", "\n") << int(IMAGE_USABLE)
        << 2u << 1u << 0xBB;
    // Only the first 12 characters of the second record remain. The first record's two bytes and
    // its length survive the format error.
    QTest::newRow("record cut off by the end")
        << hex_record(0, 0, ab) + hex_record(0x10, 0, ab).left(12) << int(IMAGE_FORMAT_ERROR) << 2u << 0u << 0xAA;
    // Only the start of a header, with no complete record, is a format error.
    QTest::newRow("header cut off by the end") << QByteArray(":0200") << int(IMAGE_FORMAT_ERROR) << 0u << 0u << 0xFF;
    QTest::newRow("odd-length data field") << QByteArray(":0300000001020F7\r\n") << int(IMAGE_FORMAT_ERROR) << 0u
                                           << 0u << 0xFF;
    QTest::newRow("huge byte count") << QByteArray(":FF00000001020304F0\r\n") << int(IMAGE_FORMAT_ERROR) << 0u
                                     << 0u << 0xFF;
    QTest::newRow("non-hex character") << QByteArray(":02000000AAGBFF\r\n") << int(IMAGE_FORMAT_ERROR) << 0u << 0u
                                       << 0xFF;
    // Text that does not start a record fails the load, while the record before it stays stored.
    QTest::newRow("stray text between records")
        << hex_record(0, 0, ab) + "junk\r\n" + hex_eof() << int(IMAGE_FORMAT_ERROR) << 2u << 0u << 0xAA;
    QTest::newRow("binary data") << QByteArray("\x00\x01\xFE\x3A\x80\xFF", 6) << int(IMAGE_FORMAT_ERROR) << 0u << 0u
                                 << 0xFF;
}

// Runs one records_data row through parse_hex_text with chip type 2, which has no reserved-word
// check, and a limit of 0x20000.
void TestHexParser::records()
{
    QFETCH(QByteArray, text);
    QFETCH(int, state);
    QFETCH(uint, length);
    QFETCH(uint, probe);
    QFETCH(int, value);

    LocalImage image;
    image.bytes[probe] = 0x99; // blanked by the load unless a record writes it
    // A preset length that no row expects shows that every outcome sets the length, including the
    // rows expecting 0.
    image.record.length = 0x1234;
    parse_hex_text(text.constData(), std::size_t(text.size()), image.record, 2, 0x20000);
    QCOMPARE(int(image.record.state), state);
    QCOMPARE(image.record.length, length);
    QCOMPARE(int(image.bytes[probe]), value);
    // Every row, refused ones included, must leave the fixture's guard intact.
    QVERIFY(image.guard_intact());
}

// Only the chip type and code size vary here. The data is always one record at 0 followed by end
// of file.
void TestHexParser::reserved_word_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<uint>("code_size");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("state");

    // Small OTP chips keep their reserved word at 0: blank is FF 00.
    QTest::newRow("small, blank") << 1 << 8192u << bytes({0xFF, 0x00, 0x12}) << int(IMAGE_USABLE);
    // Any word at 0 other than FF 00 marks the image as using the reserved word.
    QTest::newRow("small, used") << 1 << 8192u << bytes({0x12, 0x34}) << int(IMAGE_USABLE_RESERVED);
    // Large ones keep it at the end: blank when the last byte and the next are FF.
    QTest::newRow("large, blank") << 1 << 65536u << bytes({0x12, 0xFF}) << int(IMAGE_USABLE);
    // The last byte written is index 1. With FF 12 it is 0x12, so the word is in use; with 12 FF,
    // index 1 and the unwritten index 2 are both 0xFF, so it counts as blank.
    QTest::newRow("large, used") << 1 << 65536u << bytes({0xFF, 0x12}) << int(IMAGE_USABLE_RESERVED);
    // The same bytes that mark a small chip as used give a plain usable image for chip type 2.
    QTest::newRow("flash chips have none") << 2 << 8192u << bytes({0x12, 0x34}) << int(IMAGE_USABLE);
}

// Only the resulting state is checked; the bytes and length are covered by the records rows.
void TestHexParser::reserved_word()
{
    QFETCH(int, chip_type);
    QFETCH(uint, code_size);
    QFETCH(QByteArray, data);
    QFETCH(int, state);

    const QByteArray text = hex_record(0, 0, data) + hex_eof();
    LocalImage image;
    parse_hex_text(text.constData(), std::size_t(text.size()), image.record, chip_type, code_size);
    QCOMPARE(int(image.record.state), state);
}

// Each manifest line holds the base name, start and end in hex, then both CRCs in decimal. Blank
// lines and lines starting with # are skipped.
void TestHexParser::tool_files_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("image");
    QTest::addColumn<uint>("start");
    QTest::addColumn<uint>("end");
    QTest::addColumn<uint>("crc16");
    QTest::addColumn<uint>("crc16_swapped");

    // The expected images and check numbers were made by objcopy and srec_cat
    // (fixtures/make_fixtures.sh); every variant of one file must give its image.
    const QList<QByteArray> lines = read_fixture(QStringLiteral("manifest.txt")).split('\n');
    for (const QByteArray &line : lines) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> f = line.split(' ');
        // A line without exactly five fields fails the data function itself, so no rows run on a
        // broken manifest.
        QCOMPARE(f.size(), 5);
        const QString name = QString::fromLatin1(f[0]);
        // Only srec_linear has copies with CR LF and bare CR line ends, and all three must give
        // the one srec_linear.bin.
        const QStringList variants = name == QLatin1String("srec_linear")
                                         ? QStringList{name, name + "_crlf", name + "_cr"}
                                         : QStringList{name};
        for (const QString &variant : variants) {
            QTest::newRow(qPrintable(variant)) << variant + ".hex" << name + ".bin" << f[1].toUInt(nullptr, 16)
                                               << f[2].toUInt(nullptr, 16) << f[3].toUInt() << f[4].toUInt();
        }
    }
}

// Checks each tool file twice: once parsed raw into the buffer, then prepared by load_program_file
// for chip types 2 and 3.
void TestHexParser::tool_files()
{
    QFETCH(QString, hex);
    QFETCH(QString, image);
    QFETCH(uint, start);
    QFETCH(uint, end);
    QFETCH(uint, crc16);
    QFETCH(uint, crc16_swapped);

    const QByteArray expected = read_fixture(image);
    LocalImage loaded;
    parse_hex_file(fixture(hex), loaded.record, 2, 0x20000);
    QCOMPARE(int(loaded.record.state), int(IMAGE_USABLE));
    // The raw parse starts at index 0, so the length must equal the size of the whole binary
    // image.
    QCOMPARE(loaded.record.length, uint(expected.size()));
    // The parser is given the full fixture path but keeps only the bare file name.
    QCOMPARE(loaded.record.file_name, hex);
    QVERIFY(QByteArray::fromRawData(reinterpret_cast<const char *>(loaded.bytes.data()), expected.size()) == expected);
    // Everything from the image's end up to IMAGE_BLANK_SIZE must be 0xFF, showing that the parse
    // blanks the buffer first.
    QVERIFY(std::all_of(loaded.bytes.begin() + expected.size(), loaded.bytes.begin() + IMAGE_BLANK_SIZE,
                        [](unsigned char b) { return b == 0xFF; }));

    // Type 3 reports the CRC of its byte-swapped words, so it is compared with the swapped column.
    // Start, end and length are the same for both types.
    for (const int chip_type : {2, 3}) {
        ChipSettings chip;
        chip.chip_type = chip_type;
        chip.code_size = 0x20000;
        LocalImage prepared;
        load_program_file(fixture(hex), QStringLiteral("ihex"), prepared.record, chip, false);
        QCOMPARE(int(prepared.record.state), int(IMAGE_USABLE));
        QCOMPARE(prepared.record.start_address, start);
        QCOMPARE(prepared.record.end_address, end);
        QCOMPARE(prepared.record.length, end + 1 - start);
        QCOMPARE(uint(prepared.record.crc16), chip_type == 3 ? crc16_swapped : crc16);
    }
}

// Neither a file that is not HEX, which gives a format error, nor a missing file, which gives not
// loaded, replaces the file name kept from before.
void TestHexParser::file_name_kept_on_error()
{
    LocalImage image;
    image.record.file_name = QStringLiteral("before.hex");
    parse_hex_file(fixture(QStringLiteral("manifest.txt")), image.record, 2, 0x20000);
    QCOMPARE(int(image.record.state), int(IMAGE_FORMAT_ERROR));
    QCOMPARE(image.record.file_name, QStringLiteral("before.hex"));
    parse_hex_file(fixture(QStringLiteral("missing.hex")), image.record, 2, 0x20000);
    QCOMPARE(int(image.record.state), int(IMAGE_NOT_LOADED));
    QCOMPARE(image.record.file_name, QStringLiteral("before.hex"));
}

OMBREL_TEST_MAIN(TestHexParser)
#include "test_hex_parser.moc"
