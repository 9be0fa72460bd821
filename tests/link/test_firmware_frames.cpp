// The programmer's firmware on the wire, against bytes written from the protocol: the
// family firmware's header for old and new programmers, the main firmware's frames with
// their running check cut to the programmer's byte total, and its word-count frame.
#include <QtTest>

#include "link/firmware_frames.h"
#include "support/test_home.h"

// CRC-16/XMODEM bit by bit, apart from the program's table.
#include "../sim/sim_host_streams.h"

class TestFirmwareFrames : public QObject {
    Q_OBJECT
private slots:
    // 0x31C3 is the standard CRC-16/XMODEM check value for "123456789", which confirms the
    // reference helper before it builds expected bytes.
    void reference_crc() { QCOMPARE(xmodem("123456789"), uint16_t(0x31C3)); }

    void header_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<uint>("start");
        QTest::addColumn<uint>("length");
        QTest::addColumn<int>("size");
        QTest::newRow("version 1: 300 bytes") << 1 << 0u << 0x600u << 300;
        QTest::newRow("version 3: 300 bytes") << 3 << 0x100u << 0x1FF00u << 300;
        QTest::newRow("version 4: 512 bytes") << 4 << 0x100u << 0x600u << 512;
        QTest::newRow("version 412: 512 bytes") << 412 << 0x12345u << 0x00ABCDu << 512;
    }
    void header()
    {
        QFETCH(int, version);
        QFETCH(uint, start);
        QFETCH(uint, length);
        QFETCH(int, size);
        QByteArray expected(size, '\0');
        // The header starts with 0x44, then the start address and the length, each as four
        // big-endian bytes (0x100 gives 00 00 01 00), then 02 20, for eleven bytes.
        const QByteArray head = QByteArray::fromHex("44") + QByteArray::fromHex(QByteArray::number(start, 16).rightJustified(8, '0')) +
                                QByteArray::fromHex(QByteArray::number(length, 16).rightJustified(8, '0')) +
                                QByteArray::fromHex("0220");
        expected.replace(0, head.size(), head);
        // A CRC of those eleven bytes goes big-endian into bytes 11 and 12.
        const uint16_t first = xmodem(expected.left(11));
        expected[11] = char(first >> 8);
        expected[12] = char(first);
        // Byte 279 is 0x0F; the rest is zero up to the closing CRC, which covers everything but
        // the last two bytes; versions 1 and 3 use 300 bytes, and 4 and up use 512.
        expected[279] = char(0x0F);
        const uint16_t closing = xmodem(expected.left(size - 2));
        expected[size - 2] = char(closing >> 8);
        expected[size - 1] = char(closing);

        const QByteArray header = firmware_header(start, length, version);
        QCOMPARE(header.toHex(), expected.toHex());
        QCOMPARE(firmware_header_size(version), std::size_t(size));
    }

    void main_frames_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<QByteArray>("groups");
        QTest::addColumn<QByteArray>("wire");
        // Each pair of words is sent as its four bytes reversed plus one check byte, and a
        // trailing odd word as three bytes: so words / 2 * 5 + (words % 2) * 3 bytes, as in 3
        // words giving 5 + 3 = 8.
        QTest::newRow("4 words: two whole frames, 10 bytes")
            << 4 << QByteArray::fromHex("0102030405060708") << QByteArray::fromHex("0403020132080706053e");
        QTest::newRow("3 words: 8 bytes, the second frame cut after its third byte")
            << 3 << QByteArray::fromHex("010203040506ffff") << QByteArray::fromHex("0403020132ffff06");
        QTest::newRow("2 words: one frame") << 2 << QByteArray::fromHex("01020304") << QByteArray::fromHex("0403020132");
        QTest::newRow("1 word: 3 bytes") << 1 << QByteArray::fromHex("0102ffff") << QByteArray::fromHex("ffff02");
        // Zero groups get different check bytes depending on the frames before them, which shows
        // the check is carried from frame to frame.
        QTest::newRow("the check runs on from frame to frame")
            << 6 << QByteArray::fromHex("010000000000000000000002")
            << QByteArray::fromHex("000000013700000000370200000035");
    }
    void main_frames()
    {
        QFETCH(int, words);
        QFETCH(QByteArray, groups);
        QFETCH(QByteArray, wire);
        const QByteArray frames =
            main_firmware_frames(reinterpret_cast<const unsigned char *>(groups.constData()), uint32_t(words));
        QCOMPARE(frames.toHex(), wire.toHex());
        QCOMPARE(main_firmware_byte_total(uint32_t(words)), std::size_t(wire.size()));
    }

    void count_frame_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<QByteArray>("frame");
        // The word count goes out big-endian, followed by one more byte; the address frame is
        // always 00 00 36.
        QTest::newRow("0x1234") << 0x1234 << QByteArray::fromHex("123410");
        QTest::newRow("3") << 3 << QByteArray::fromHex("000335");
        QTest::newRow("0xFFFF") << 0xFFFF << QByteArray::fromHex("ffff36");
    }
    void count_frame()
    {
        QFETCH(int, words);
        QFETCH(QByteArray, frame);
        QCOMPARE(main_firmware_count_frame(uint16_t(words)).toHex(), frame.toHex());
        QCOMPARE(main_firmware_address_frame().toHex(), QByteArray("000036"));
    }
};

OMBREL_TEST_MAIN(TestFirmwareFrames)
#include "test_firmware_frames.moc"
