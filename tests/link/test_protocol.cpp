// The opening sequences of the operations against the emulator: the exact bytes on the
// wire for every variant, the time-outs each reply is read under, and sweeps that fail
// every reply and unplug the programmer after every byte, all taken from the golden table.
#include <QtTest>

#include <cstring>

#include "config/chip_settings.h"
#include "golden_wire.h"
#include "link/frames.h"
#include "link_fixture.h"
#include "sim_fixture.h"
#include "support/test_home.h"

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

ChipSettings chip_for(const GoldenRow &row)
{
    ChipSettings chip;
    chip.chip_type = row.chip_type;
    chip.vpp_code = 65;
    chip.chip_name = QStringLiteral("ZKO-0810");
    chip.IDEnable = row.id_enable;
    chip.IDCode = 0x1234;
    return chip;
}

// A programmer of the row's family, answering as the row says.
SimConfig sim_for(const GoldenRow &row)
{
    SimConfig config;
    config.chip_type = row.chip_type;
    config.chip_id = 0x1234;
    config.operate_reply = row.operate_reply;
    config.custom_data_reply = row.custom_data_reply;
    return config;
}

bool run_opening(ProgrammerLink &link, const GoldenRow &row)
{
    CommandHeader &h = link.header();
    h.command = row.command;
    h.operate = row.operate;
    const unsigned char otp_address[4] = {0x00, 0x12, 0x00, 0x30};
    const unsigned char otp_byte_sum[4] = {0x00, 0x01, 0x00, 0x00};
    const unsigned char flash_address[4] = {0x00, 0x00, 0xFF, 0xFC};
    const unsigned char flash_byte_sum[4] = {0x00, 0x00, 0x00, 0x04};
    const bool otp = row.chip_type == 1;
    std::memcpy(h.address, otp ? otp_address : flash_address, 4);
    std::memcpy(h.byte_sum, otp ? otp_byte_sum : flash_byte_sum, 4);
    return row.opening == GoldenOpening::operation ? link.begin_operation(row.command, row.operate)
                                                   : link.begin_transfer(row.command, row.operate);
}

QString key(const GoldenExchange &e)
{
    return QStringLiteral("COMMUNICATION_ERROR/") + QLatin1String(e.key);
}

// The exchanges with a reply: the ones a fault can hit.
QList<GoldenExchange> replies(const GoldenRow &row)
{
    QList<GoldenExchange> out;
    for (const GoldenExchange &e : row.exchanges)
        if (*e.reply)
            out << e;
    return out;
}

int64_t host_bytes(const GoldenRow &row)
{
    int64_t n = 0;
    for (const GoldenExchange &e : row.exchanges)
        n += int64_t(std::strlen(e.host) / 2);
    return n;
}

void golden_rows(bool succeeding_only)
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < golden_openings().size(); ++i)
        if (!succeeding_only || golden_openings()[i].ok)
            QTest::newRow(golden_openings()[i].name) << i;
}

// A link over an opened programmer, with the wire record starting after the hello.
struct Opened {
    explicit Opened(const GoldenRow &row) : sim(install_sim(sim_for(row))), t(chip_for(row))
    {
        QVERIFY(t.link.usb().open());
        sim->bridge(0)->clear_transcript();
        calls_before = sim->calls().size();
    }
    QList<SimCall> calls_since(SimCall::Kind kind) const
    {
        QList<SimCall> out;
        for (const SimCall &c : sim->calls().mid(calls_before))
            if (c.kind == kind)
                out << c;
        return out;
    }
    SimD2xx *sim;
    LinkUnderTest t;
    int calls_before = 0;
};

} // namespace

class TestProtocol : public QObject {
    Q_OBJECT

private slots:
    void header_frames_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("address 0x0000FFFC") << hex("0000fffc") << int(FrameLayout::full) << hex("0000fffc0e");
        QTest::newRow("byte_sum 4") << hex("00000004") << int(FrameLayout::full) << hex("0000000401");
        QTest::newRow("chip type 1 on storage") << hex("00120034") << int(FrameLayout::half_words) << hex("0000123405");
        QTest::newRow("chip type 1 online") << hex("00ff00ff") << int(FrameLayout::short_half_words) << hex("ffff10");
        QTest::newRow("32 bits set") << hex("ffffffff") << int(FrameLayout::full) << hex("ffffffff20");
    }
    void header_frames()
    {
        QFETCH(QByteArray, field);
        QFETCH(int, layout);
        QFETCH(QByteArray, frame);
        QCOMPARE(field.size(), 4);
        unsigned char bytes[4];
        std::memcpy(bytes, field.constData(), sizeof bytes);
        QCOMPARE(header_frame(bytes, FrameLayout(layout)).toHex(), frame.toHex());
    }

    void chip_name_frame_cuts_at_a_character_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("short, zero-padded") << "ZKO-0810" << QByteArray("ZKO-0810\0\0", 10);
        QTest::newRow("exactly ten") << "ABCDEFGHIJ" << QByteArray("ABCDEFGHIJ");
        QTest::newRow("too long") << "ABCDEFGHIJKL" << QByteArray("ABCDEFGHIJ");
        // "芯" is three bytes: 9 ASCII bytes leave no room for it.
        QTest::newRow("multi-byte at the edge") << QString::fromUtf8("ABCDEFGHI芯") << QByteArray("ABCDEFGHI\0", 10);
    }
    void chip_name_frame_cuts_at_a_character()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, frame);
        QCOMPARE(chip_name_frame(name).toHex(), frame.toHex());
    }

    // The wire of every opening, both ways and in order, against the table; every reply
    // is read, under the time-out the protocol gives it, and nothing is left over.
    void wire_matches_the_golden_stream_data() { golden_rows(false); }
    void wire_matches_the_golden_stream()
    {
        QFETCH(int, row);
        const GoldenRow &r = golden_openings()[row];
        Opened o(r);
        QCOMPARE(run_opening(o.t.link, r), r.ok);
        QCOMPARE(o.sim->bridge(0)->transcript_text(), golden_transcript(r.exchanges));
        QCOMPARE(o.sim->pending(0), int64_t(0));
        // A row that fails does so at its last reply.
        const QList<GoldenExchange> answered = replies(r);
        if (r.ok) {
            QCOMPARE(o.t.reports.size(), 0);
        } else {
            QCOMPARE(o.t.keys(), QStringList{key(answered.last())});
            QCOMPARE(o.t.reports[0].colour, answered.last().red ? QColor(Qt::red) : QColor(Qt::black));
        }

        const QList<SimCall> reads = o.calls_since(SimCall::read);
        QCOMPARE(reads.size(), answered.size());
        for (int i = 0; i < reads.size(); ++i)
            QVERIFY2(int(reads[i].read_ms) == answered[i].timeout_ms,
                     qPrintable(QStringLiteral("reply %1 (%2) read under %3 ms").arg(i).arg(answered[i].reply).arg(reads[i].read_ms)));
    }

    // Each reply silenced, replaced by garbage or cut short in turn: exactly the key of the
    // table for that reply, in its colour, after at most one time-out; the next opening on
    // the same link works.
    void every_failed_reply_ends_in_its_key_data() { golden_rows(true); }
    void every_failed_reply_ends_in_its_key()
    {
        QFETCH(int, row);
        const GoldenRow &r = golden_openings()[row];
        const QList<GoldenExchange> answered = replies(r);
        const SimFaultKind kinds[] = {SimFaultKind::silence, SimFaultKind::byte, SimFaultKind::short_reply};
        for (SimFaultKind kind : kinds) {
            for (int k = 0; k < answered.size(); ++k) {
                const QString where = QStringLiteral("fault %1 at reply %2 (%3)").arg(int(kind)).arg(k).arg(key(answered[k]));
                // A garbage byte where any byte goes on fails the next reply instead (the
                // programmer ended its exchange), or nothing when none follows.
                int failing = k;
                if (kind == SimFaultKind::byte && answered[k].any_reply_goes_on)
                    ++failing;
                Opened o(r);
                ProgrammerSim *device = o.sim->device(0);
                device->config().fault = {kind, int(device->replies()) + k + 1, QString(), 0x37, 0, 0};
                const int64_t clock = o.sim->clock_us();
                const bool ok = run_opening(o.t.link, r);
                QVERIFY2(ok == (failing == answered.size()), qPrintable(where));
                if (!ok) {
                    QVERIFY2(o.t.keys() == QStringList{key(answered[failing])}, qPrintable(where + o.t.keys().join(' ')));
                    QCOMPARE(o.t.reports[0].colour, answered[failing].red ? QColor(Qt::red) : QColor(Qt::black));
                }
                // At most the one read of the failing reply waited out its time-out.
                const int waited_ms = answered[std::min<int>(failing, answered.size() - 1)].timeout_ms;
                QVERIFY2(o.sim->clock_us() - clock < (waited_ms + 500) * int64_t(1000), qPrintable(where));
                o.t.reports.clear();
                QVERIFY2(o.t.link.usb().open(), qPrintable(where));
                QVERIFY2(run_opening(o.t.link, r), qPrintable(where + o.t.keys().join(' ')));
            }
        }
    }

    // The programmer disappears after every byte of the table in turn: one message, and
    // once it is plugged in again the next opening works.
    void programmer_unplugged_mid_exchange_data() { golden_rows(true); }
    void programmer_unplugged_mid_exchange()
    {
        QFETCH(int, row);
        const GoldenRow &r = golden_openings()[row];
        const int64_t total = host_bytes(r);
        for (int64_t n = 0; n < total; ++n) {
            Opened o(r);
            ProgrammerSim *device = o.sim->device(0);
            device->config().fault = {SimFaultKind::unplug, 0, QString(), 0, device->received().size() + n, 0};
            QVERIFY(!run_opening(o.t.link, r));
            QCOMPARE(o.t.reports.size(), 1);
            QVERIFY2(!o.t.reports[0].key.isEmpty(), qPrintable(QString::number(n)));
            device->plug();
            o.t.reports.clear();
            QVERIFY(o.t.link.usb().open());
            QVERIFY(run_opening(o.t.link, r));
        }
    }

    // A programmer fixed to another family than the host's: the host waits for an extra
    // acknowledgement that never comes.
    void family_mismatch_fails_the_opening()
    {
        const GoldenRow &type4 = golden_openings()[4]; // type 4 online, operate 0x2C
        SimConfig config = sim_for(type4);
        config.chip_type = 2;
        SimD2xx *sim = install_sim(config);
        LinkUnderTest t(chip_for(type4));
        QVERIFY(t.link.usb().open());
        QVERIFY(!run_opening(t.link, type4));
        QCOMPARE(t.keys(), QStringList{QStringLiteral("COMMUNICATION_ERROR/recv_data_error")});
        QCOMPARE(sim->device(0)->state().operations_opened, 0);
    }

    void vpp_code_beyond_a_byte_is_not_sent()
    {
        const GoldenRow &storage = golden_openings()[1];
        ChipSettings chip = chip_for(storage);
        chip.vpp_code = 256 + 65;
        install_sim(sim_for(storage));
        LinkUnderTest t(chip);
        QVERIFY(t.link.usb().open());
        QVERIFY(!run_opening(t.link, storage));
        QCOMPARE(t.keys(), QStringList{QStringLiteral("COMMUNICATION_ERROR/sent_vpp_error")});
    }

    void chip_id_data()
    {
        QTest::addColumn<int>("id_code");
        QTest::addColumn<bool>("ok");
        QTest::newRow("0x12 0x34 0x00 against 0x1234") << 0x1234 << true;
        QTest::newRow("0x12 0x34 0x00 against 0x3412") << 0x3412 << false;
    }
    void chip_id()
    {
        QFETCH(int, id_code);
        QFETCH(bool, ok);
        const GoldenRow &row = golden_openings()[2];
        ChipSettings chip = chip_for(row);
        chip.IDCode = id_code;
        SimD2xx *sim = install_sim(sim_for(row));
        LinkUnderTest t(chip);
        QVERIFY(t.link.usb().open());
        QCOMPARE(run_opening(t.link, row), ok);
        QCOMPARE(t.keys(), ok ? QStringList() : QStringList{QStringLiteral("COMMUNICATION_ERROR/chip_type_error")});
        // The ID check leaves the 5000 ms time-out behind when it gets that far.
        QCOMPARE(sim->read_timeout_ms(0), ok ? 5000 : 1000);
    }
};

OMBREL_TEST_MAIN(TestProtocol)
#include "test_protocol.moc"
