// The USB pipe on the emulator: finding the programmer among five indices, the time-outs
// it sets, closing what it opened, the short transfer rule and the command/acknowledge
// pairing.
#include <QtTest>

#include "link/usb.h"
#include "sim_fixture.h"
#include "support/test_home.h"

namespace {

// One character per index: '-' nothing attached, 'a' answers the handshake, 's' silent,
// 'w' answers with a wrong byte, 'f' a bridge of some other device.
SimD2xx *install_devices(const QString &layout)
{
    SimD2xx *sim = install_sim();
    for (int i = 0; i < SimD2xx::device_slots; ++i) {
        SimConfig config;
        const QChar c = layout[i];
        if (c == QLatin1Char('s'))
            config.fault = {SimFaultKind::silence, 0, QStringLiteral("hello"), 0, 0, 0};
        if (c == QLatin1Char('w'))
            config.fault = {SimFaultKind::byte, 0, QStringLiteral("hello"), 0x8A, 0, 0};
        if (c == QLatin1Char('f'))
            sim->attach_foreign(i);
        else
            sim->attach(i, c == QLatin1Char('-') ? nullptr : std::make_shared<ProgrammerSim>(config));
    }
    return sim;
}

// The read time-outs in force at each read on index, in order.
QList<int> read_timeouts(const SimD2xx *sim, int index)
{
    QList<int> out;
    for (const SimCall &c : sim->calls())
        if (c.kind == SimCall::read && c.index == index)
            out << int(c.read_ms);
    return out;
}

int open_index(const SimD2xx *sim)
{
    for (int i = 0; i < SimD2xx::device_slots; ++i)
        if (sim->read_timeout_ms(i) >= 0)
            return i;
    return -1;
}

} // namespace

class TestUsb : public QObject {
    Q_OBJECT
private slots:
    void open_scans_the_indices_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("opens");
        QTest::addColumn<int>("closes");
        QTest::newRow("nothing attached") << "-----" << false << -1 << 5 << 0;
        QTest::newRow("first answers") << "a----" << true << 0 << 1 << 0;
        QTest::newRow("last answers") << "----a" << true << 4 << 5 << 0;
        QTest::newRow("silent and wrong are passed over") << "sw-a-" << true << 3 << 4 << 2;
        QTest::newRow("none answers") << "swsws" << false << -1 << 5 << 5;
        QTest::newRow("first of two") << "-aa--" << true << 1 << 2 << 0;
        QTest::newRow("a foreign bridge first") << "fa---" << true << 1 << 2 << 1;
    }
    void open_scans_the_indices()
    {
        QFETCH(QString, layout);
        QFETCH(bool, ok);
        QFETCH(int, index);
        QFETCH(int, opens);
        QFETCH(int, closes);
        SimD2xx *sim = install_devices(layout);
        USB usb;
        QCOMPARE(usb.open(), ok);
        QCOMPARE(usb.handle != nullptr, ok);
        QCOMPARE(open_index(sim), index);
        QCOMPARE(sim->counters().opens, opens);
        QCOMPARE(sim->counters().closes, closes);
        QCOMPARE(sim->open_handles(), ok ? 1 : 0);
        // Every handshake on a freshly opened handle waited under the 3000 ms of the open,
        // not the driver's own time-out.
        for (int i = 0; i < SimD2xx::device_slots; ++i)
            for (int t : read_timeouts(sim, i))
                QCOMPARE(t, int(USB::DEFAULT_READ_TIMEOUT_MS));
        if (ok)
            QCOMPARE(sim->read_timeout_ms(index), int64_t(USB::DEFAULT_READ_TIMEOUT_MS));
    }

    // An open handle that an operation left at another time-out gets 3000 ms again before
    // the handshake.
    void open_sets_the_time_outs_on_an_open_handle_too()
    {
        SimD2xx *sim = install_devices(QStringLiteral("a----"));
        USB usb;
        QVERIFY(usb.open());
        QVERIFY(usb.set_timeouts(5000, 5000));
        QVERIFY(usb.open());
        QCOMPARE(read_timeouts(sim, 0), QList<int>({3000, 3000}));
        QCOMPARE(sim->counters().opens, 1);
    }

    void destructor_closes_the_handle()
    {
        SimD2xx *sim = install_devices(QStringLiteral("a----"));
        {
            USB usb;
            QVERIFY(usb.open());
            QCOMPARE(sim->open_handles(), 1);
        }
        QCOMPARE(sim->open_handles(), 0);
        QCOMPARE(sim->counters().closes, 1);
        // So a new link finds the programmer free.
        USB again;
        QVERIFY(again.open());
    }

    void open_keeps_a_device_that_still_answers()
    {
        SimD2xx *sim = install_devices(QStringLiteral("-a---"));
        USB usb;
        QVERIFY(usb.open());
        const FT_HANDLE first = usb.handle;
        QVERIFY(usb.open());
        QCOMPARE(usb.handle, first);
        QCOMPARE(sim->counters().opens, 2); // the scan to index 1 only
        QCOMPARE(sim->counters().closes, 0);

        // It stops answering once: closed, and the scan finds it again.
        sim->device(1)->config().fault = {SimFaultKind::silence, 0, QStringLiteral("hello"), 0, 0, 0};
        QVERIFY(usb.open());
        QCOMPARE(sim->counters().closes, 1);
        QCOMPARE(open_index(sim), 1);
        QVERIFY(usb.close());
        QVERIFY(!usb.close());
        QVERIFY(!usb.write_byte(0xE0)); // nothing open: D2XX refuses the null handle
    }

    void short_transfer_is_a_failure()
    {
        SimConfig config;
        config.fault = {SimFaultKind::short_reply, 0, QStringLiteral("status_data"), 0, 0, 0};
        SimD2xx *sim = install_sim(config);
        USB usb;
        QVERIFY(usb.open());
        QVERIFY(usb.send_command(0x93));
        unsigned char record[16] = {};
        const int64_t before = sim->clock_us();
        QVERIFY(!usb.read(record, 16));
        QCOMPARE(usb.status, FT_OK);
        QCOMPARE(usb.got, DWORD(15));
        QVERIFY(sim->clock_us() - before >= 3000 * 1000); // waited out the time-out, virtually
        unsigned char untouched = 0x5A;
        QVERIFY(!usb.read_byte(&untouched));
        QCOMPARE(untouched, 0x5A);
    }

    void no_read_after_a_failed_write()
    {
        SimConfig config;
        SimD2xx *sim = install_sim(config);
        USB usb;
        QVERIFY(usb.open());
        sim->device(0)->config().fault = {SimFaultKind::unplug, 0, QString(), 0, 1, 0};
        const int reads = sim->counters().reads;
        QVERIFY(!usb.send_command(0x93));
        QCOMPARE(sim->counters().reads, reads);
        QVERIFY(usb.status != FT_OK);
        // Plugged in again, the next operation finds it.
        sim->device(0)->plug();
        QVERIFY(usb.open());
    }

    void bit_count_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("bits");
        QTest::newRow("0x00") << 0x00 << 0;
        QTest::newRow("0xFF") << 0xFF << 8;
        QTest::newRow("0xA5") << 0xA5 << 4;
        QTest::newRow("0x80") << 0x80 << 1;
    }
    void bit_count()
    {
        QFETCH(int, byte);
        QFETCH(int, bits);
        QCOMPARE(USB::bit_count(static_cast<unsigned char>(byte)), bits);
    }
};

OMBREL_TEST_MAIN(TestUsb)
#include "test_usb.moc"
