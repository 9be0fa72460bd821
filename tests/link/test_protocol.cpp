// The opening sequences of the operations against the emulator: frame layouts, operate
// replies, the chip-ID check, and a sweep that silences every reply of every variant.
#include <QtTest>

#include <cstring>

#include "config/chip_settings.h"
#include "link/frames.h"
#include "link_fixture.h"
#include "sim_fixture.h"
#include "support/test_home.h"

namespace {

enum class Opening { operation, transfer };

struct Variant {
    int chip_type;
    unsigned char command;
    unsigned char operate;
    bool id_enable;
    Opening opening;
};

ChipSettings chip_for(const Variant &v)
{
    ChipSettings chip;
    chip.chip_type = v.chip_type;
    chip.vpp_code = 65;
    chip.chip_name = QStringLiteral("ZKO-0810");
    chip.IDEnable = v.id_enable;
    chip.IDCode = 0x1234;
    return chip;
}

SimConfig sim_for(const Variant &v)
{
    SimConfig config;
    config.chip_type = v.chip_type;
    return config;
}

bool run_opening(ProgrammerLink &link, const Variant &v)
{
    link.header().command = v.command;
    link.header().operate = v.operate;
    return v.opening == Opening::operation ? link.begin_operation(v.command, v.operate)
                                           : link.begin_transfer(v.command, v.operate);
}

// The message a silenced reply of each step must end in.
QString key_of_step(const QString &step)
{
    static const QHash<QString, QString> keys = {
        {QStringLiteral("select"), QStringLiteral("sent_chip_type_error")},
        {QStringLiteral("select_ack"), QStringLiteral("recv_data_error")},
        {QStringLiteral("operate"), QStringLiteral("sent_operate_error")},
        {QStringLiteral("vpp"), QStringLiteral("sent_vpp_error")},
        {QStringLiteral("chip_name"), QStringLiteral("sent_chip_name_error")},
        {QStringLiteral("id_start"), QStringLiteral("sent_start_error")},
        {QStringLiteral("read_id"), QStringLiteral("read_id_error")},
        {QStringLiteral("id_data"), QStringLiteral("read_id_error")},
        {QStringLiteral("id_end"), QStringLiteral("read_id_error")},
        {QStringLiteral("start"), QStringLiteral("sent_start_error")},
        {QStringLiteral("address"), QStringLiteral("sent_address_error")},
        {QStringLiteral("byte_sum"), QStringLiteral("sent_byte_sum_error")},
        {QStringLiteral("custom_data"), QStringLiteral("falsh_chip_custom_data_error")},
        {QStringLiteral("operate_ack"), QStringLiteral("sent_operate_error")},
    };
    return QStringLiteral("COMMUNICATION_ERROR/") + keys.value(step, QStringLiteral("?") + step);
}

void variants_table()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("operate");
    QTest::addColumn<bool>("id_enable");
    QTest::addColumn<bool>("transfer");
    QTest::newRow("OTP family, programmer storage") << 1 << 3 << 0x36 << false << false;
    QTest::newRow("OTP family, online with chip name and ID") << 1 << 1 << 0x20 << true << false;
    QTest::newRow("flash, storage, custom data") << 2 << 3 << 0x0B << false << false;
    QTest::newRow("flash, online with ID") << 3 << 2 << 0x20 << true << false;
    QTest::newRow("family 5 with its extra acknowledgements") << 5 << 0x70 << 0x2C << false << false;
    QTest::newRow("transfer opening") << 2 << 3 << 0x36 << false << true;
}

Variant fetch_variant()
{
    QFETCH(int, chip_type);
    QFETCH(int, command);
    QFETCH(int, operate);
    QFETCH(bool, id_enable);
    QFETCH(bool, transfer);
    return {chip_type, static_cast<unsigned char>(command), static_cast<unsigned char>(operate), id_enable,
            transfer ? Opening::transfer : Opening::operation};
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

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

    void transfer_sends_the_frame_stream()
    {
        SimD2xx *sim = install_sim();
        const ChipSettings chip = chip_for({2, 3, 0x36, false, Opening::transfer});
        LinkUnderTest t(chip);
        QVERIFY(t.link.usb().open());
        const int before = sim->device(0)->received().size();
        std::copy_n(hex("0000fffc").constData(), 4, t.link.header().address);
        std::copy_n(hex("00000004").constData(), 4, t.link.header().byte_sum);
        QVERIFY(t.link.begin_transfer(3, 0x36));
        QCOMPARE(sim->device(0)->received().mid(before).toHex(), hex("033644000000fffc0e0000000401").toHex());
        QCOMPARE(sim->device(0)->vpp_code(), uint8_t(0x44));
        QCOMPARE(sim->device(0)->address(), uint32_t(0xFFFC));
        QCOMPARE(sim->device(0)->byte_sum(), uint32_t(4));
    }

    void operate_replies_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("red");
        QTest::newRow("storage: refused") << 3 << 0x55 << "COMMUNICATION_ERROR/sent_operate_error" << true;
        QTest::newRow("storage: encrypted") << 3 << 0xAA << "COMMUNICATION_ERROR/sent_operate_encrypt" << true;
        QTest::newRow("storage: ACK") << 3 << 0x88 << QString() << false;
        QTest::newRow("storage: other byte") << 3 << 0x01 << QString() << false;
        QTest::newRow("online: refused") << 1 << 0x55 << "COMMUNICATION_ERROR/sent_operate_error" << false;
        QTest::newRow("online: encrypted") << 1 << 0xAA << "COMMUNICATION_ERROR/sent_operate_encrypt" << false;
        QTest::newRow("online: other byte") << 1 << 0x37 << QString() << false;
    }
    void operate_replies()
    {
        QFETCH(int, command);
        QFETCH(int, reply);
        QFETCH(QString, key);
        QFETCH(bool, red);
        const Variant v{2, static_cast<unsigned char>(command), 0x20, false, Opening::operation};
        ChipSettings chip = chip_for(v);
        SimConfig config = sim_for(v);
        config.operate_reply = static_cast<uint8_t>(reply);
        install_sim(config);
        LinkUnderTest t(chip);
        QVERIFY(t.link.usb().open());
        QCOMPARE(run_opening(t.link, v), key.isEmpty());
        if (key.isEmpty()) {
            QCOMPARE(t.reports.size(), 0);
            return;
        }
        QCOMPARE(t.keys(), QStringList{key});
        QCOMPARE(t.reports[0].colour, red ? QColor(Qt::red) : QColor(Qt::black));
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
        const Variant v{2, 1, 0x20, true, Opening::operation};
        ChipSettings chip = chip_for(v);
        chip.IDCode = id_code;
        SimConfig config = sim_for(v);
        config.chip_id = 0x1234;
        SimD2xx *sim = install_sim(config);
        LinkUnderTest t(chip);
        QVERIFY(t.link.usb().open());
        QCOMPARE(t.link.begin_operation(1, 0x20), ok);
        QCOMPARE(t.keys(), ok ? QStringList() : QStringList{QStringLiteral("COMMUNICATION_ERROR/chip_type_error")});
        // The ID check leaves the 5000 ms time-out behind when it gets that far.
        QCOMPARE(sim->read_timeout_ms(0), ok ? 5000 : 1000);
    }

    void custom_data_exhausted_is_refused()
    {
        const Variant v{2, 3, 0x0B, false, Opening::operation};
        ChipSettings chip = chip_for(v);
        SimConfig config = sim_for(v);
        config.custom_data_reply = 0x01;
        SimD2xx *sim = install_sim(config);
        LinkUnderTest t(chip);
        QVERIFY(t.link.usb().open());
        QVERIFY(!t.link.begin_operation(3, 0x0B));
        QCOMPARE(t.keys(), QStringList{QStringLiteral("COMMUNICATION_ERROR/falsh_chip_custom_data_error")});
        QCOMPARE(uint8_t(sim->device(0)->received().back()), uint8_t(0x55));
    }

    void vpp_code_beyond_a_byte_is_not_sent()
    {
        const Variant v{2, 3, 0x36, false, Opening::operation};
        ChipSettings chip = chip_for(v);
        chip.vpp_code = 256 + 65;
        install_sim(sim_for(v));
        LinkUnderTest t(chip);
        QVERIFY(t.link.usb().open());
        QVERIFY(!t.link.begin_operation(3, 0x36));
        QCOMPARE(t.keys(), QStringList{QStringLiteral("COMMUNICATION_ERROR/sent_vpp_error")});
    }

    void every_silenced_reply_ends_in_its_key_data() { variants_table(); }
    void every_silenced_reply_ends_in_its_key()
    {
        const Variant v = fetch_variant();
        ChipSettings chip = chip_for(v);

        // A clean run gives the replies of the variant, in order.
        SimD2xx *sim = install_sim(sim_for(v));
        QStringList steps;
        {
            LinkUnderTest t(chip);
            QVERIFY(t.link.usb().open());
            const int hello = sim->device(0)->reply_steps().size();
            QVERIFY(run_opening(t.link, v));
            QCOMPARE(t.reports.size(), 0);
            steps = sim->device(0)->reply_steps().mid(hello);
            QCOMPARE(int(sim->device(0)->operations_opened()), 1);
            const bool named = v.chip_type == 1 && v.command != 3;
            QCOMPARE(sim->device(0)->chip_name(), named ? QByteArray("ZKO-0810\0\0", 10) : QByteArray());
            QVERIFY(steps.contains(QStringLiteral("byte_sum")));
        }
        QVERIFY(steps.size() >= 5);

        // Each reply silenced, replaced by garbage or cut short in turn: the step's own key.
        const SimFaultKind kinds[] = {SimFaultKind::silence, SimFaultKind::byte, SimFaultKind::short_reply};
        for (SimFaultKind kind : kinds) {
            for (int k = 0; k < steps.size(); ++k) {
                // Any byte but a refusal lets these steps go on.
                const bool any_byte_goes = steps[k] == QLatin1String("operate") || steps[k] == QLatin1String("custom_data");
                if (kind == SimFaultKind::byte && any_byte_goes)
                    continue;
                sim = install_sim(sim_for(v));
                LinkUnderTest t(chip);
                QVERIFY(t.link.usb().open());
                const int hello = sim->device(0)->reply_steps().size();
                sim->device(0)->config().fault = {kind, hello + k + 1, QString(), 0x37, 0};
                const int64_t clock = sim->clock_us();
                const QString where = QStringLiteral("%1 at %2").arg(int(kind)).arg(steps[k]);
                QVERIFY2(!run_opening(t.link, v), qPrintable(where));
                const QString expected = key_of_step(steps[k]);
                QVERIFY2(!expected.isEmpty(), qPrintable(key_of_step(steps[k])));
                QCOMPARE(t.keys(), QStringList{expected});
                // Only the target select and the storage command's early operate byte are red.
                const bool red_step = steps[k] == QLatin1String("select") ||
                                      (steps[k] == QLatin1String("operate") && v.command == 3);
                QCOMPARE(t.reports[0].colour, red_step ? QColor(Qt::red) : QColor(Qt::black));
                // At most one read waited, for no longer than the time-out in force (5000 ms at most).
                QVERIFY(sim->clock_us() - clock < 5100 * 1000);
                // The link is usable for the next operation.
                t.reports.clear();
                QVERIFY(t.link.usb().open());
                QVERIFY2(run_opening(t.link, v), qPrintable(where + t.keys().join(QLatin1Char('|'))));
            }
        }
    }

    void programmer_unplugged_mid_exchange_data() { variants_table(); }
    void programmer_unplugged_mid_exchange()
    {
        const Variant v = fetch_variant();
        ChipSettings chip = chip_for(v);
        SimD2xx *sim = install_sim(sim_for(v));
        int64_t total = 0;
        {
            LinkUnderTest t(chip);
            QVERIFY(t.link.usb().open());
            const int64_t before = sim->device(0)->received().size();
            QVERIFY(run_opening(t.link, v));
            total = sim->device(0)->received().size() - before;
        }
        for (int64_t n = 0; n < total; ++n) {
            sim = install_sim(sim_for(v));
            LinkUnderTest t(chip);
            QVERIFY(t.link.usb().open());
            ProgrammerSim *device = sim->device(0);
            device->config().fault = {SimFaultKind::unplug, 0, QString(), 0, device->received().size() + n};
            QVERIFY(!run_opening(t.link, v));
            QCOMPARE(t.reports.size(), 1);
            QVERIFY2(!t.reports[0].key.isEmpty(), qPrintable(QString::number(n)));
            device->plug();
            t.reports.clear();
            QVERIFY(t.link.usb().open());
            QVERIFY(run_opening(t.link, v));
        }
    }
};

OMBREL_TEST_MAIN(TestProtocol)
#include "test_protocol.moc"
