// The emulated bootloader's own rules, byte for byte and in virtual time: what it refuses,
// how protection moves, how a download lands, when a half-received frame is dropped, and
// what each injected fault does to a reply.
#include <QtTest>

#include "sim/bootloader_device.h"
#include "support/test_home.h"

namespace {

// Decodes hex text into raw bytes, so tests can spell out frames.
QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// The same CRC-16/MODBUS the protocol uses, written out bit by bit here.
QByteArray with_crc(QByteArray frame)
{
    uint16_t crc = 0xFFFF;
    for (char c : frame) {
        crc ^= uint8_t(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    // The CRC is appended high byte first.
    frame.append(char(crc >> 8));
    frame.append(char(crc & 0xFF));
    return frame;
}

QByteArray request(const char *hex)
{
    return with_crc(bytes(hex));
}

const QByteArray ok_reply = bytes("0102e181");

// The error frame is address 1, the code, the function refused and the CRC. For example,
// error_reply(4, 5) gives 01 04 05 followed by the CRC.
QByteArray error_reply(int code, int fc)
{
    QByteArray r;
    r.append(char(1));
    r.append(char(code));
    r.append(char(fc));
    return with_crc(r);
}

} // namespace

// One device and a virtual clock are shared by every test function. init resets both, so no frame
// or protection level carries over.
class TestBootloaderDevice : public QObject {
    Q_OBJECT
    BootloaderDevice d;
    int64_t now = 0;

    // Each frame is handed over at the current virtual time, which only the tests advance.
    QByteArray send(const QByteArray &b) { return d.receive(b, now); }

private slots:
    void init()
    {
        d = BootloaderDevice();
        now = 0;
    }

    // Each row is one frame and the error reply it owes. Across these rows the code is 3 for a bad
    // CRC, 1 for an unknown function and 4 for refused parameters.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("CRC wrong") << bytes("0102e182") << error_reply(3, 2);
        QTest::newRow("unknown function") << bytes("0109") << error_reply(1, 9);
        QTest::newRow("address between the areas") << request("010510000000" "00") << error_reply(4, 5);
        QTest::newRow("word past the program area") << request("01050801dffd" "00") << error_reply(4, 5);
        QTest::newRow("byte read in the half-word area") << request("01051fff83ff" "02") << error_reply(4, 5);
        QTest::newRow("mode 3") << request("010508000000" "03") << error_reply(4, 5);
        QTest::newRow("erase off a sector start") << request("010408000100") << error_reply(4, 4);
        QTest::newRow("half-word filler not FF") << request("010608000000" "01" "1234ff00") << error_reply(4, 6);
        QTest::newRow("unknown protection") << request("01032202") << error_reply(4, 3);
        QTest::newRow("download start with a count") << request("011000000001") << error_reply(4, 0x10);
        // Leading bytes that start no frame are skipped, and the frame after them is still
        // answered.
        QTest::newRow("noise before a frame is skipped") << bytes("ff00") + request("0102") << ok_reply;
    }
    void refusals()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, reply);
        QCOMPARE(send(frame).toHex(), reply.toHex());
        // After any refusal the device must hold no partial frame.
        QVERIFY(d.idle());
    }

    void memory_is_flash()
    {
        QCOMPARE(send(request("010608000010" "00" "12345678")), ok_reply);
        QCOMPARE(d.byte_at(0x08000010), uint8_t(0x78)); // little-endian in memory
        // A second write to the same, unerased address is refused with code 7.
        QCOMPARE(send(request("010608000010" "02" "00ffffff")), error_reply(7, 6));
        QCOMPARE(send(request("010508000010" "01")).toHex(),
                 request("0102" "01" "08000010" "00005678").toHex());
        // Erasing the sector at 0x08000000 returns the written byte to 0xFF.
        QCOMPARE(send(request("010408000000")), ok_reply);
        QCOMPARE(d.byte_at(0x08000010), uint8_t(0xFF));
    }

    void protection_levels()
    {
        d.put(0x08000000, bytes("11"));
        d.put(0x1FFF8200, bytes("22"));
        // Protection through 22 01 refuses erase and write with code 8. Protection through 11 01
        // refuses reads and read-all.
        QCOMPARE(send(request("01032201")), ok_reply);
        QCOMPARE(send(request("010408000000")), error_reply(8, 4));
        QCOMPARE(send(request("010608000100" "02" "00ffffff")), error_reply(8, 6));
        QCOMPARE(send(request("01032200")), ok_reply);
        QCOMPARE(send(request("01031101")), ok_reply);
        QCOMPARE(send(request("010508000000" "02")), error_reply(8, 5));
        QCOMPARE(send(request("0111")), error_reply(8, 0x11));
        // Leaving level 1 erases the program area, not the NVR area.
        QCOMPARE(send(request("01031100")), ok_reply);
        QCOMPARE(d.byte_at(0x08000000), uint8_t(0xFF));
        QCOMPARE(d.byte_at(0x1FFF8200), uint8_t(0x22));
        // Level 2 is for good.
        QCOMPARE(send(request("01031103")), ok_reply);
        QCOMPARE(send(request("01031100")), error_reply(8, 3));
        QCOMPARE(send(request("01032200")), error_reply(8, 3));
        QCOMPARE(send(request("010408000000")), error_reply(8, 4));
        QCOMPARE(d.read_protection(), 2);
    }

    void download_erases_what_it_covers()
    {
        d.put(0x08000200, bytes("00"));
        d.put(0x08000400, bytes("00"));
        QCOMPARE(send(request("011000000000")), ok_reply);
        // 0x201 bytes from 0x08000000 end at 0x08000200, so the sector holding that byte is erased
        // whole.
        const QByteArray data = QByteArray(0x201, char(0x5A));
        const QByteArray body = bytes("011000000201") + data;
        QCOMPARE(send(with_crc(body)), ok_reply);
        QCOMPARE(d.byte_at(0x08000200), uint8_t(0x5A));
        QCOMPARE(d.byte_at(0x08000201), uint8_t(0xFF)); // the rest of the covered sector
        QCOMPARE(d.byte_at(0x08000400), uint8_t(0x00)); // beyond it
    }

    void download_refusals()
    {
        QCOMPARE(send(request("011000000000")), ok_reply);
        // Data frames here go out without a CRC, because the count is refused as soon as it
        // arrives. A zero count is refused, and each refused transfer needs a fresh start.
        QCOMPARE(send(bytes("011000000000")), error_reply(4, 0x10)); // no bytes
        QCOMPARE(send(request("011000000000")), ok_reply);
        // A count of 0x1E001 exceeds the 0x1E000-byte program area.
        QCOMPARE(send(bytes("01100001e001")), error_reply(4, 0x10)); // more than the area
        QCOMPARE(send(request("011000000000")), ok_reply);
        // A bad CRC on the data leaves memory untouched.
        QCOMPARE(send(bytes("011000000002" "aabb" "0000")), error_reply(3, 0x10));
        QCOMPARE(d.byte_at(0x08000000), uint8_t(0xFF));
    }

    void a_silent_host_is_forgotten()
    {
        QCOMPARE(send(request("011000000000")), ok_reply);
        // Five of the six header bytes arrive, so no reply is owed yet.
        QVERIFY(send(bytes("0110000000")).isEmpty());
        now += BootloaderDevice::default_idle_ms - 1;
        // One millisecond before the limit, the half frame is still kept and idle_check reports
        // time left.
        QVERIFY(d.idle_check(now) > 0);
        QVERIFY(!d.idle());
        now += 1;
        // At exactly default_idle_ms the half frame is dropped and -1 is returned.
        QCOMPARE(d.idle_check(now), int64_t(-1));
        QVERIFY(d.idle());
        // A new frame is answered normally after the drop.
        QCOMPARE(send(request("0102")), ok_reply);
    }

    void read_all_reply()
    {
        d.set_read_all_size(5);
        d.put(0x08000000, bytes("0102030405"));
        // The reply carries 11, a three-byte length, the data and the CRC.
        QCOMPARE(send(request("0111")).toHex(), request("0102" "11" "000005" "0102030405").toHex());
        d.set_read_all_claim(0xFFFFFF);
        // A claimed length is sent alone, with no data and no CRC.
        QCOMPARE(send(request("0111")).toHex(), bytes("0102" "11" "ffffff").toHex());
        d.set_read_all_claim(-1);
        d.set_read_all_size(-1);
        // With both overrides off, the reply is 6 header bytes, the 0x1E000-byte program area,
        // 0x600 more bytes and 2 CRC bytes.
        QCOMPARE(send(request("0111")).size(), 6 + 0x1E000 + 0x600 + 2);
    }

    void faults_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("second_reply");
        QTest::newRow("silence") << int(BootFaultKind::silence) << QByteArray();
        QTest::newRow("crc") << int(BootFaultKind::crc) << bytes("0102e17e");
        QTest::newRow("short") << int(BootFaultKind::short_reply) << bytes("0102e1");
        QTest::newRow("garbage") << int(BootFaultKind::garbage) << bytes("a55ac33c96");
    }
    void faults()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, second_reply);
        // The fault hits only the second reply. The third reply is normal again, and all three are
        // counted.
        d.set_fault({BootFaultKind(kind), 2});
        QCOMPARE(send(request("0102")), ok_reply);
        QCOMPARE(send(request("0102")).toHex(), second_reply.toHex());
        QCOMPARE(send(request("0102")), ok_reply);
        QCOMPARE(d.replies(), 3);
    }

    void vanishing()
    {
        // The device vanishes after 3 of the frame's 4 bytes, so it never replies.
        d.set_fault({BootFaultKind::vanish, 3});
        QVERIFY(send(request("0102")).isEmpty());
        QVERIFY(d.vanished());
        QCOMPARE(d.received().size(), 3);
    }
};

OMBREL_TEST_MAIN(TestBootloaderDevice)
#include "test_bootloader_device.moc"
