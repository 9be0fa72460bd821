// Used-area scans, the byte order of family 3 and the two check numbers.
#include "image/image_crc.h"
#include "image_fixture.h"
#include "support/test_home.h"

namespace {

using Bytes = QList<QPair<int, int>>; // offset, value

} // namespace

// Drives the scan, CRC and swap functions directly on a LocalImage, with the state and length set
// by hand.
class TestImageBuffer : public QObject {
    Q_OBJECT
private slots:
    void used_area_data();
    void used_area();
    void crc_check_values_data();
    void crc_check_values();
    void image_crcs_data();
    void image_crcs();
    void word_swap_data();
    void word_swap();
};

// Each row writes a few bytes into a blank buffer, sets the length, and gives the expected start,
// end and whether anything counts as used.
void TestImageBuffer::used_area_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<uint>("length");
    QTest::addColumn<uint>("start");
    QTest::addColumn<uint>("end");
    QTest::addColumn<bool>("used");

    const Bytes from_two = {{2, 0x12}};
    // Chip type 1 scans in 2-byte groups and skips the blank word at 0, so a byte at 2 gives start
    // 2 and end 3. Type 2's 4-byte groups start at 0.
    QTest::newRow("2-byte groups skip a blank first word") << 1 << from_two << 3u << 2u << 3u << true;
    QTest::newRow("4-byte groups keep it") << 2 << from_two << 3u << 0u << 3u << true;
    const Bytes to_0x101 = {{0x100, 0x00}, {0x101, 0x34}};
    // A written 0x00 counts as used, since only 0xFF is blank. The last byte at 0x101 sits in the
    // group 0x100 to 0x103, so the end is 0x103.
    QTest::newRow("end rounds to the 4-byte group") << 4 << to_0x101 << 0x102u << 0x100u << 0x103u << true;
    QTest::newRow("end of a 2-byte group") << 1 << to_0x101 << 0x102u << 0x100u << 0x101u << true;
    const Bytes gap = {{0x10, 0x01}, {0x1FFFF, 0x02}, {0x20000, 0x03}};
    // The end is rounded to the group holding 0x20000, giving 0x20003, even though this is past
    // the length of 0x20001.
    QTest::newRow("gap and the highest index") << 3 << gap << 0x20001u << 0x10u << 0x20003u << true;
    // An unused image shows as a start past the end. Length 5 in 4-byte groups puts the start scan
    // at 8 and the end at 0.
    QTest::newRow("all blank") << 2 << Bytes{} << 5u << 8u << 0u << false;
    QTest::newRow("written bytes all 0xFF") << 1 << Bytes{{0, 0xFF}, {1, 0xFF}} << 2u << 2u << 0u << false;
    QTest::newRow("nothing written") << 2 << Bytes{} << 0u << 0u << 0u << false;
}

void TestImageBuffer::used_area()
{
    QFETCH(int, chip_type);
    QFETCH(Bytes, bytes);
    QFETCH(uint, length);
    QFETCH(uint, start);
    QFETCH(uint, end);
    QFETCH(bool, used);

    LocalImage image;
    for (const auto &b : bytes)
        image.bytes[static_cast<std::size_t>(b.first)] = static_cast<unsigned char>(b.second);
    image.record.state = IMAGE_USABLE;
    image.record.length = length;
    QCOMPARE(used_start_scan(image.record, chip_type), start);
    QCOMPARE(used_end_scan(image.record, chip_type), end);

    // take_used_area both answers whether anything is used and, when it is, rewrites the record's
    // start, end, length and word count.
    QCOMPARE(take_used_area(image.record, chip_type), used);
    if (used) {
        QCOMPARE(image.record.state, std::uint16_t(IMAGE_USABLE));
        QCOMPARE(image.record.start_address, start);
        QCOMPARE(image.record.end_address, end);
        QCOMPARE(image.record.length, end + 1 - start);
        // The word count is the length in 16-bit words; for example, 0x100 to 0x103 gives 4 bytes
        // and 2 words.
        QCOMPARE(image.record.word_count, (end + 1 - start) / 2);
    } else {
        // Refused as empty, never a wrapped-around length.
        QCOMPARE(image.record.state, std::uint16_t(IMAGE_EMPTY));
        QCOMPARE(image.record.length, 0u);
        QCOMPARE(image.record.word_count, 0u);
    }
}

void TestImageBuffer::crc_check_values_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<uint>("xmodem");
    QTest::addColumn<uint>("modbus");
    QTest::addColumn<uint>("maxim");

    // The standard nine-digit check string, giving the published check value of each algorithm.
    QTest::newRow("catalogue check string") << QByteArray("123456789") << 0x31C3u << 0x4B37u << 0xA1u;
    QTest::newRow("abc") << QByteArray("abc") << 0x9DD6u << 0x5749u << 0x42u;
    // Empty input returns each algorithm's starting value unchanged.
    QTest::newRow("nothing") << QByteArray() << 0x0000u << 0xFFFFu << 0x00u;
}

void TestImageBuffer::crc_check_values()
{
    QFETCH(QByteArray, input);
    QFETCH(uint, xmodem);
    QFETCH(uint, modbus);
    QFETCH(uint, maxim);
    const auto *bytes = reinterpret_cast<const unsigned char *>(input.constData());
    QCOMPARE(uint(crc16_xmodem(bytes, std::size_t(input.size()))), xmodem);
    QCOMPARE(uint(crc16_modbus(bytes, std::size_t(input.size()))), modbus);
    QCOMPARE(uint(crc8_maxim(bytes, std::size_t(input.size()))), maxim);
    // The record's check bytes run one CRC-8 over several pieces: any cut gives the same.
    for (int cut = 0; cut <= input.size(); ++cut) {
        // The CRC of the head is passed as the starting value for the rest. Cuts at 0 and at the
        // full size cover an empty piece on either side.
        const std::uint8_t head = crc8_maxim(bytes, std::size_t(cut));
        QCOMPARE(uint(crc8_maxim(bytes + cut, std::size_t(input.size() - cut), head)), maxim);
    }
}

void TestImageBuffer::image_crcs_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<uint>("start");
    QTest::addColumn<bool>("with_modbus");
    QTest::addColumn<uint>("crc16");
    QTest::addColumn<uint>("crc16_modbus");

    // The stored Modbus CRC has its two bytes exchanged: the plain value 0x5749 for abc is kept as
    // 0x4957, and 0x4B37 becomes 0x374B. The first CRC is stored as computed.
    QTest::newRow("bytes exchanged") << QByteArray("abc") << 0x40u << true << 0x9DD6u << 0x4957u;
    QTest::newRow("check string at 0") << QByteArray("123456789") << 0u << true << 0x31C3u << 0x374Bu;
    // When Modbus is not asked for, the field is still set, to its empty value 0xFFFF, and does
    // not keep the 0x1234 preset.
    QTest::newRow("modbus not asked for") << QByteArray("abc") << 0x40u << false << 0x9DD6u << 0xFFFFu;
    QTest::newRow("empty image") << QByteArray() << 0x40u << true << 0u << 0xFFFFu;
}

void TestImageBuffer::image_crcs()
{
    QFETCH(QByteArray, input);
    QFETCH(uint, start);
    QFETCH(bool, with_modbus);
    QFETCH(uint, crc16);
    QFETCH(uint, crc16_modbus);

    LocalImage image;
    // The bytes are placed at the image's start, so the CRCs must cover start to start + length
    // and not the buffer from 0.
    std::copy(input.begin(), input.end(), image.bytes.begin() + start);
    image.record.start_address = start;
    image.record.length = uint(input.size());
    image.record.crc16 = 0x1234;
    image.record.crc16_modbus = 0x1234;
    compute_image_crcs(image.record, with_modbus);
    QCOMPARE(uint(image.record.crc16), crc16);
    QCOMPARE(uint(image.record.crc16_modbus), crc16_modbus);
}

void TestImageBuffer::word_swap_data()
{
    QTest::addColumn<uint>("start");
    QTest::addColumn<uint>("end");

    QTest::newRow("image from offset 0") << 0u << 0x0Fu;
    // The tail of an image that starts late must be swapped too.
    QTest::newRow("image from offset 0x100") << 0x100u << 0x10Fu;
}

// Fills the image with counting bytes, lets take_used_area find it with family 3's 4-byte groups,
// then checks that each group of four is reversed.
void TestImageBuffer::word_swap()
{
    QFETCH(uint, start);
    QFETCH(uint, end);

    LocalImage image;
    for (uint i = start; i <= end; ++i)
        image.bytes[i] = static_cast<unsigned char>(i);
    image.bytes[end + 1] = 0x77; // past the image: untouched
    image.record.state = IMAGE_USABLE;
    image.record.length = end + 1;
    // The length counts from 0, but the start scan still finds 0x100 when everything below it is
    // blank.
    QVERIFY(take_used_area(image.record, 3));
    swap_word_bytes(image.record);
    for (uint k = start; k <= end; k += 4) {
        const unsigned char expected[] = {static_cast<unsigned char>(k + 3), static_cast<unsigned char>(k + 2),
                                          static_cast<unsigned char>(k + 1), static_cast<unsigned char>(k)};
        QVERIFY2(std::equal(expected, expected + 4, image.bytes.begin() + k), qPrintable(QString::number(k, 16)));
    }
    QCOMPARE(int(image.bytes[end + 1]), 0x77);
    // From 0 the first group is reversed, so index 0 holds 0x03. From 0x100 nothing below the
    // start is touched, so index 0 stays blank.
    QCOMPARE(int(image.bytes[0]), start == 0 ? 0x03 : 0xFF);
}

OMBREL_TEST_MAIN(TestImageBuffer)
#include "test_image_buffer.moc"
