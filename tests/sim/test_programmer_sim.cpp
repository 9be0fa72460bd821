// The emulator's own promises: its configuration file, virtual time, the transfer-time
// model, the trace, frame checking and the injected faults.
#include <QtTest>

#include "platform/d2xx.h"
#include "sim/sim_d2xx.h"
#include "support/test_home.h"

namespace {

QByteArray exchange(FT_HANDLE h, const QByteArray &out, DWORD want)
{
    DWORD n = 0;
    FT_Write(h, const_cast<char *>(out.constData()), DWORD(out.size()), &n);
    QByteArray in(int(want), '\0');
    DWORD got = 0;
    FT_Read(h, in.data(), want, &got);
    return in.left(int(got));
}

SimD2xx *install(const SimConfig &config, FT_HANDLE *h)
{
    auto backend = std::make_unique<SimD2xx>();
    SimD2xx *raw = backend.get();
    raw->attach(config.index, std::make_shared<ProgrammerSim>(config));
    set_d2xx_backend(std::move(backend));
    *h = nullptr;
    FT_Open(config.index, h);
    return raw;
}

} // namespace

class TestProgrammerSim : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString write_ini(const QByteArray &text)
    {
        const QString path = dir.filePath(QStringLiteral("sim.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        return path;
    }

private slots:
    void configuration_file()
    {
        QStringList problems;
        const SimConfig c = load_sim_config(write_ini("[status]\nvpp1=1234\nvdd=0x1F4\nfirmware_version=405\n"
                                                      "temperature=-384\nhardware_version=0xFFFF\nvpp_fault=0xFE\n"
                                                      "firmware_kind=0xFF\n[device]\nindex=3\nchip_id=0x3412\n"
                                                      "chip_type=5\ncustom_data_reply=1\noperate_reply=0xAA\n"
                                                      "[fault]\nkind=byte\nexchange=4\nbyte=0x55\n"),
                                            &problems);
        QCOMPARE(problems, QStringList());
        QCOMPARE(c.status.vpp1, uint16_t(1234));
        QCOMPARE(c.status.vdd, uint16_t(500));
        QCOMPARE(c.status.firmware_version, uint16_t(405));
        QCOMPARE(c.status.temperature, int16_t(-384));
        QCOMPARE(c.status.hardware_version, uint16_t(0xFFFF));
        QCOMPARE(c.status.vpp_fault, uint8_t(0xFE));
        QCOMPARE(c.status.firmware_kind, uint8_t(0xFF));
        QCOMPARE(c.index, 3);
        QCOMPARE(c.chip_id, uint16_t(0x3412));
        QCOMPARE(c.chip_type, 5);
        QCOMPARE(c.custom_data_reply, uint8_t(1));
        QCOMPARE(c.operate_reply, uint8_t(0xAA));
        QCOMPARE(c.fault.kind, SimFaultKind::byte);
        QCOMPARE(c.fault.exchange, 4);
        QCOMPARE(c.fault.byte, uint8_t(0x55));
    }

    void configuration_problems_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("named");
        QTest::newRow("index out of range") << QByteArray("[device]\nindex=5\n") << "device/index";
        QTest::newRow("not a number") << QByteArray("[status]\nvpp2=high\n") << "status/vpp2";
        QTest::newRow("too wide for a byte") << QByteArray("[status]\nvpp_fault=256\n") << "status/vpp_fault";
        QTest::newRow("unknown fault kind") << QByteArray("[fault]\nkind=explode\n") << "fault/kind";
        QTest::newRow("unknown step") << QByteArray("[fault]\nstep=nap\n") << "fault/step";
    }
    void configuration_problems()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, named);
        QStringList problems;
        const SimConfig c = load_sim_config(write_ini(ini), &problems);
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].startsWith(named), qPrintable(problems[0]));
        QCOMPARE(c.index, SimConfig().index); // the default stays
        problems.clear();
        load_sim_config(dir.filePath(QStringLiteral("missing.ini")), &problems);
        QCOMPARE(problems.size(), 1);
    }

    void reads_run_in_virtual_time()
    {
        FT_HANDLE h;
        SimD2xx *sim = install(SimConfig(), &h);
        QCOMPARE(FT_SetTimeouts(h, 1000, 1000), FT_OK);
        const int64_t t0 = sim->clock_us();
        unsigned char b = 0;
        DWORD got = 7;
        QCOMPARE(FT_Read(h, &b, 1, &got), FT_OK);
        QCOMPARE(got, DWORD(0));
        QCOMPARE(sim->clock_us() - t0, int64_t(1000 * 1000)); // the read time-out, nothing more
    }

    void transfer_time_model()
    {
        FT_HANDLE h;
        SimD2xx *sim = install(SimConfig(), &h);
        QCOMPARE(exchange(h, QByteArray(1, char(0xE0)), 1), QByteArray(1, char(0x88)));
        // One 1-byte write and one 1-byte read that waits the latency timer.
        QCOMPARE(sim->counters().full_speed_us, int64_t((1000 + 1) + (1 + 1000)));
        QCOMPARE(sim->counters().high_speed_us, int64_t(125 + 1000));
        QCOMPARE(sim->counters().bytes_to_device, int64_t(1));
        QCOMPARE(sim->counters().bytes_from_device, int64_t(1));
        QCOMPARE(sim->counters().writes, 1);
        QCOMPARE(sim->counters().reads, 1);
    }

    void trace_file_has_a_line_per_call()
    {
        const QString path = dir.filePath(QStringLiteral("trace.txt"));
        FT_HANDLE h;
        SimD2xx *sim = install(SimConfig(), &h);
        QVERIFY(sim->set_trace_file(path));
        exchange(h, QByteArray(1, char(0xE0)), 1);
        FT_Close(h);
        QVERIFY(sim->set_trace_file(QString()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].contains(QLatin1String("FT_Write(0, 1) wrote 1 -> FT_OK | e0")), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains(QLatin1String("FT_Read(0, 1) got 1 -> FT_OK | 88")), qPrintable(lines[1]));
        QVERIFY(lines[2].contains(QLatin1String("FT_Close(0)")));
    }

    void frames_are_checked_data()
    {
        QTest::addColumn<QByteArray>("address_frame");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("right check byte") << QByteArray::fromHex("0000fffc0e") << QByteArray::fromHex("88");
        QTest::newRow("wrong check byte") << QByteArray::fromHex("0000fffc0d") << QByteArray::fromHex("55");
    }
    void frames_are_checked()
    {
        QFETCH(QByteArray, address_frame);
        QFETCH(QByteArray, reply);
        FT_HANDLE h;
        SimD2xx *sim = install(SimConfig(), &h);
        // Programmer storage: select, operate, voltage, start; then the address frame.
        QCOMPARE(exchange(h, QByteArray::fromHex("03"), 1).toHex(), QByteArray("88"));
        QCOMPARE(exchange(h, QByteArray::fromHex("36"), 1).toHex(), QByteArray("88"));
        QCOMPARE(exchange(h, QByteArray::fromHex("44"), 1).toHex(), QByteArray("88"));
        QCOMPARE(exchange(h, QByteArray::fromHex("00"), 1).toHex(), QByteArray("88"));
        QCOMPARE(exchange(h, address_frame, 1).toHex(), reply.toHex());
        if (reply == QByteArray::fromHex("88")) {
            QCOMPARE(sim->device(0)->address(), uint32_t(0xFFFC));
            QCOMPARE(exchange(h, QByteArray::fromHex("0000000401"), 1).toHex(), QByteArray("88"));
            QCOMPARE(sim->device(0)->byte_sum(), uint32_t(4));
            QCOMPARE(sim->device(0)->operations_opened(), 1);
        }
        // The refused frame ended the exchange: the programmer answers the next hello.
        QCOMPARE(exchange(h, QByteArray::fromHex("e0"), 1).toHex(), QByteArray("88"));
    }

    void faults_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("exchange");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QByteArray>("first");  // reply to the hello
        QTest::addColumn<QByteArray>("second"); // reply to the status query
        QTest::newRow("silence at exchange 1") << int(SimFaultKind::silence) << 1 << QString() << QByteArray() << QByteArray("88");
        QTest::newRow("refusal at the status") << int(SimFaultKind::byte) << 0 << "status" << QByteArray("88") << QByteArray("55");
        QTest::newRow("garbage at exchange 2") << int(SimFaultKind::byte) << 2 << QString() << QByteArray("88") << QByteArray("55");
        QTest::newRow("unplugged after 1 byte") << int(SimFaultKind::unplug) << 0 << QString() << QByteArray("88") << QByteArray();
    }
    void faults()
    {
        QFETCH(int, kind);
        QFETCH(int, exchange);
        QFETCH(QString, step);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        SimConfig config;
        config.fault = {SimFaultKind(kind), exchange, step, 0x55, 1};
        FT_HANDLE h;
        SimD2xx *sim = install(config, &h);
        QCOMPARE(::exchange(h, QByteArray::fromHex("e0"), 1).toHex(), first);
        QCOMPARE(::exchange(h, QByteArray::fromHex("93"), 1).toHex(), second);
        const bool gone = SimFaultKind(kind) == SimFaultKind::unplug;
        QCOMPARE(sim->device(0)->plugged(), !gone);
        FT_HANDLE again = nullptr;
        FT_Close(h);
        QCOMPARE(FT_Open(0, &again), gone ? FT_DEVICE_NOT_FOUND : FT_OK);
    }
};

OMBREL_TEST_MAIN(TestProgrammerSim)
#include "test_programmer_sim.moc"
