// The emulator's own promises: its strict configuration file, virtual time and the
// transfer-time model, the trace, the programmer's exchanges and recovery, the bridge's
// buffers, the injected faults, and several programmers and foreign bridges.
#include <QtTest>

#include "platform/d2xx.h"
#include "sim/sim_d2xx.h"
#include "sim/sim_transfer_model.h"
#include "support/test_home.h"

namespace {

// Turns hex text into raw bytes, so "e0" becomes the single byte 0xE0 and "0000fffc0e" becomes
// five bytes; the tests spell every command and reply this way.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Writes the whole of out and reads up to want bytes. The write's status and count are ignored,
// and the result keeps only the bytes the read got. An empty result therefore means the read timed
// out with nothing, which is how the tests check for "no answer".
QByteArray write_and_read(FT_HANDLE h, const QByteArray &out, DWORD want)
{
    DWORD n = 0;
    FT_Write(h, const_cast<char *>(out.constData()), DWORD(out.size()), &n);
    QByteArray in(int(want), '\0');
    DWORD got = 0;
    FT_Read(h, in.data(), want, &got);
    return in.left(int(got));
}

// Reads without writing first. Tests use it to let a read time-out pass in virtual time while
// nothing comes, or to take a reply in parts.
QByteArray read_some(FT_HANDLE h, DWORD want)
{
    QByteArray in(int(want), '\0');
    DWORD got = 0;
    FT_Read(h, in.data(), want, &got);
    return in.left(int(got));
}

// Installs the emulator made from config and opens the first programmer's index.
SimD2xx *install(const SimConfig &config, FT_HANDLE *h)
{
    // The raw pointer is taken before the unique_ptr is handed to set_d2xx_backend, because the
    // local no longer owns the backend once it has been moved from.
    std::unique_ptr<SimD2xx> backend = make_sim_backend(config);
    SimD2xx *raw = backend.get();
    set_d2xx_backend(std::move(backend));
    *h = nullptr;
    // h was cleared first, so the caller sees null unless FT_Open sets it. The open's status is
    // not checked: with index SIM_NO_DEVICE it fails, and no_programmer_at_any_index relies on
    // that.
    FT_Open(config.index, h);
    return raw;
}

} // namespace

// Every emulator slot begins with install, which replaces the D2XX backend with a new one built
// from that slot's config. Only the temporary directory and the files written there are shared
// between slots.
class TestProgrammerSim : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Always writes the same sim.ini and truncates it, so each call replaces the previous file;
    // open and write results are not checked.
    QString write_ini(const QByteArray &text)
    {
        const QString path = dir.filePath(QStringLiteral("sim.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        return path;
    }

private slots:
    // One file uses every section and each number form: decimal, 0x hex (0x1F4 gives 500, 0x10
    // gives 16), a negative value, and a leading zero read as decimal (0412 gives 412). It also
    // covers comma lists with or without a space, and a storage list whose first file becomes
    // storage while the rest go to more_storage.
    void configuration_file()
    {
        QStringList problems;
        const SimConfig c = load_sim_config(write_ini("; a comment\n[status]\nvpp1=1234\nvdd=0x1F4\nfirmware_version=0412\n"
                                                      "temperature=-384\nhardware_version=0xFFFF\nvpp_fault=0xFE\n"
                                                      "firmware_kind=0xFF\n[device]\nindex=1\ncount=2\nforeign=0, 4\n"
                                                      "chip_id=0x3412\nchip_type=5\ncustom_data_reply=1\n"
                                                      "operate_reply=0xAA\nidle_timeout_ms=250\nstorage=memory/programmer.bin, b.bin\n"
                                                      "serials=LINE-A\n"
                                                      "burns=3\ncorrupt=0, 0x10\n[bridge]\nlatency_ms=1\n"
                                                      "speed=high\n[fault]\nkind=late\nexchange=4\ndelay_ms=6000\n"),
                                            &problems);
        QCOMPARE(problems, QStringList());
        QCOMPARE(c.status.vpp1, uint16_t(1234));
        QCOMPARE(c.status.vdd, uint16_t(500));
        QCOMPARE(c.status.firmware_version, uint16_t(412)); // a leading zero is not octal
        QCOMPARE(c.status.temperature, int16_t(-384));
        QCOMPARE(c.status.hardware_version, uint16_t(0xFFFF));
        QCOMPARE(c.status.vpp_fault, uint8_t(0xFE));
        QCOMPARE(c.status.firmware_kind, 0xFF);
        QCOMPARE(c.index, 1);
        QCOMPARE(c.count, 2);
        QCOMPARE(c.foreign, QList<int>({0, 4}));
        QCOMPARE(c.chip_id, uint16_t(0x3412));
        QCOMPARE(c.chip_type, 5);
        QCOMPARE(c.custom_data_reply, uint8_t(1));
        QCOMPARE(c.operate_reply, uint8_t(0xAA));
        QCOMPARE(c.idle_timeout_ms, 250);
        QCOMPARE(c.storage, QStringLiteral("memory/programmer.bin"));
        QCOMPARE(c.more_storage, QStringList{QStringLiteral("b.bin")});
        QCOMPARE(c.serials, QStringList{QStringLiteral("LINE-A")});
        // Only one serial is listed, so this lookup returns it, while the next one falls back to
        // the generated OMBSIM name.
        QCOMPARE(sim_serial(c, 0, 1), QStringLiteral("LINE-A"));
        QCOMPARE(sim_serial(c, 1, 2), QStringLiteral("OMBSIM2"));
        QCOMPARE(c.burns, 3);
        QCOMPARE(c.corrupt, QList<int>({0, 16}));
        QCOMPARE(c.bridge.latency_ms, 1);
        QCOMPARE(c.bridge.speed, SimSpeed::high);
        QCOMPARE(c.fault.kind, SimFaultKind::late);
        QCOMPARE(c.fault.exchange, 4);
        QCOMPARE(c.fault.delay_ms, int64_t(6000));

        // The words follow and none take the place of numbers and become the sentinels
        // SIM_FOLLOW_HOST and SIM_NO_DEVICE; none on a list leaves it empty.
        const SimConfig followers = load_sim_config(write_ini("[status]\nfirmware_kind=follow\n[device]\nindex=none\n"
                                                              "chip_type=follow\nforeign=none\ncorrupt=none\n"),
                                                    &problems);
        QCOMPARE(problems, QStringList());
        QCOMPARE(followers.status.firmware_kind, SIM_FOLLOW_HOST);
        QCOMPARE(followers.chip_type, SIM_FOLLOW_HOST);
        QCOMPARE(followers.index, SIM_NO_DEVICE);
        QVERIFY(followers.foreign.isEmpty());
        // Keys that are never given keep their defaults: no storage file and zero burns.
        QVERIFY(followers.corrupt.isEmpty() && followers.storage.isEmpty() && followers.burns == 0);
    }

    // Each row is a file with exactly one mistake. named is a piece of text that the single
    // reported problem must contain, after the file path that starts the line.
    void configuration_problems_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("named"); // what the problem line must say after the file name
        QTest::newRow("index out of range") << QByteArray("[device]\nindex=5\n") << "line 2: device/index = \"5\"";
        QTest::newRow("not a number") << QByteArray("[status]\nvpp2=high\n") << "line 2: status/vpp2 = \"high\"";
        // A bare 0x prefix with no digits after it is refused as a number.
        QTest::newRow("octal digits are not hexadecimal either") << QByteArray("[status]\nvpp2=0x\n") << "status/vpp2 = \"0x\"";
        QTest::newRow("too wide for a byte") << QByteArray("[status]\nvpp_fault=256\n") << "status/vpp_fault = \"256\"";
        // A key that takes one value rejects a comma list, and the message says it was a list.
        QTest::newRow("a list where one value belongs") << QByteArray("[status]\nvpp1=1, 2\n") << "status/vpp1 = \"1, 2\": a list";
        QTest::newRow("unknown section") << QByteArray("[statuss]\nvpp1=1\n") << "line 1: unknown section [statuss]";
        QTest::newRow("unknown key") << QByteArray("[device]\nindx=1\n") << "line 2: unknown key device/indx = \"1\"";
        // A key before any section header is reported with an empty section, so the name reads
        // "/index".
        QTest::newRow("key before any section") << QByteArray("index=1\n") << "line 1: unknown key /index";
        QTest::newRow("key given twice") << QByteArray("[device]\nindex=1\nindex=2\n") << "line 3: device/index = \"2\" is given twice";
        QTest::newRow("no key=value") << QByteArray("[device]\nindex\n") << "line 2: \"index\" is no key=value line";
        QTest::newRow("unknown fault kind") << QByteArray("[fault]\nkind=explode\n") << "fault/kind = \"explode\"";
        QTest::newRow("unknown step") << QByteArray("[fault]\nkind=silence\nstep=nap\n") << "fault/step = \"nap\"";
        // An unplug fault fires by its own unplug_after count, so giving it a step or an exchange
        // as well is refused.
        QTest::newRow("unplug at a step") << QByteArray("[fault]\nkind=unplug\nunplug_after=3\nstep=vpp\n")
                                          << "fault/step = \"vpp\": only for fault/kind";
        QTest::newRow("unplug at an exchange") << QByteArray("[fault]\nkind=unplug\nunplug_after=3\nexchange=2\n")
                                               << "fault/exchange = \"2\": only for fault/kind";
        QTest::newRow("a step without a fault kind") << QByteArray("[fault]\nstep=vpp\n")
                                                     << "fault/step = \"vpp\": only for fault/kind";
        // Apart from unplug, a fault kind needs exactly one trigger: an exchange number or a step
        // name. Neither one (this row) and both (the next row) are each refused.
        QTest::newRow("a fault that never fires") << QByteArray("[fault]\nkind=silence\n")
                                                  << "fault/kind = \"silence\": needs either";
        QTest::newRow("both exchange and step") << QByteArray("[fault]\nkind=silence\nexchange=1\nstep=vpp\n")
                                                << "fault/kind = \"silence\": needs either";
        QTest::newRow("late without a delay") << QByteArray("[fault]\nkind=late\nstep=vpp\n") << "needs fault/delay_ms";
        QTest::newRow("byte for another kind") << QByteArray("[fault]\nkind=silence\nstep=vpp\nbyte=0x55\n")
                                               << "fault/byte = \"0x55\": only for fault/kind byte";
        // Two programmers fit only up to index 4: index 3 with count 3 would place programmers at
        // 3, 4 and 5.
        QTest::newRow("programmers past index 4") << QByteArray("[device]\nindex=3\ncount=3\n") << "device/count = \"3\"";
        QTest::newRow("foreign where a programmer is") << QByteArray("[device]\nindex=0\ncount=2\nforeign=1\n")
                                                       << "device/foreign = \"1\": index 1 holds a programmer";
        QTest::newRow("foreign index repeated") << QByteArray("[device]\nforeign=2,2\n") << "device/foreign = \"2,2\"";
        QTest::newRow("storage that names no file") << QByteArray("[device]\nstorage=\n") << "device/storage = \"\": names no file";
        // The empty entry between the commas counts as a storage entry that names no file.
        QTest::newRow("storage list with a gap") << QByteArray("[device]\ncount=3\nstorage=a.bin,,c.bin\n")
                                                 << "device/storage = \"a.bin,,c.bin\": names no file";
        // With the default count of one programmer, two storage files are one too many.
        QTest::newRow("more storage files than programmers") << QByteArray("[device]\nstorage=a.bin,b.bin\n")
                                                             << "device/storage = \"a.bin,b.bin\": more files";
        QTest::newRow("more serials than programmers") << QByteArray("[device]\ncount=2\nserials=A,B,C\n")
                                                       << "device/serials = \"A,B,C\": more serial numbers";
        QTest::newRow("serial with a space") << QByteArray("[device]\nserials=LINE A\n") << "device/serials = \"LINE A\"";
        QTest::newRow("empty serial") << QByteArray("[device]\ncount=2\nserials=A,\n") << "device/serials = \"A,\"";
        // A 33-character serial is refused as too long.
        QTest::newRow("serial too long") << QByteArray("[device]\nserials=" + QByteArray(33, 'S') + "\n")
                                         << "device/serials";
        // 65536 is one past the largest 16-bit value, so it cannot fit the burns counter.
        QTest::newRow("burns beyond a counter") << QByteArray("[device]\nburns=65536\n") << "device/burns = \"65536\"";
        QTest::newRow("corrupt offset repeated") << QByteArray("[device]\ncorrupt=1,1\n") << "device/corrupt = \"1,1\"";
        // 0x40000 is refused as an offset beyond the storage.
        QTest::newRow("corrupt offset beyond the storage") << QByteArray("[device]\ncorrupt=0x40000\n")
                                                           << "device/corrupt = \"0x40000\"";
        QTest::newRow("latency out of range") << QByteArray("[bridge]\nlatency_ms=0\n") << "bridge/latency_ms = \"0\"";
        QTest::newRow("unknown speed") << QByteArray("[bridge]\nspeed=super\n") << "bridge/speed = \"super\"";
    }
    // Besides the text, checks that each file yields exactly one problem and that the line starts
    // with the file's path and a space, so every message can be traced back to its file.
    void configuration_problems()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, named);
        QStringList problems;
        const QString path = write_ini(ini);
        load_sim_config(path, &problems);
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].startsWith(path + QLatin1Char(' ')), qPrintable(problems[0]));
        QVERIFY2(problems[0].contains(named), qPrintable(problems[0]));
    }

    // An unreadable file is itself a single problem, and the message names the file.
    void missing_configuration_file()
    {
        QStringList problems;
        load_sim_config(dir.filePath(QStringLiteral("missing.ini")), &problems);
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems[0].contains(QLatin1String("missing.ini")));
    }

    // A fresh handle starts with fresh_handle_timeout_ms. After FT_SetTimeouts sets 1000 ms, a
    // read with nothing to deliver advances the virtual clock by exactly 1,000,000 us and books
    // all of it as waited. got starts at 7 so that the check proves the read reset it to 0.
    void reads_run_in_virtual_time()
    {
        FT_HANDLE h;
        SimD2xx *sim = install(SimConfig(), &h);
        QCOMPARE(sim->read_timeout_ms(0), int64_t(SimD2xx::fresh_handle_timeout_ms));
        QCOMPARE(FT_SetTimeouts(h, 1000, 1000), FT_OK);
        const int64_t t0 = sim->clock_us();
        unsigned char b = 0;
        DWORD got = 7;
        QCOMPARE(FT_Read(h, &b, 1, &got), FT_OK);
        QCOMPARE(got, DWORD(0));
        QCOMPARE(sim->clock_us() - t0, int64_t(1000 * 1000)); // the read time-out, nothing more
        QCOMPARE(sim->counters().waited_us, int64_t(1000 * 1000));
    }

    // Worked numbers: full speed carries 62 data bytes per 64-byte packet at 1 us per byte, high
    // speed 510 per 512-byte packet at bytes/8 us. A short last packet adds the latency (16 ms
    // gives 16000 us). A full last packet adds nothing.
    void transfer_time_model_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("latency_ms");
        QTest::addColumn<int>("full_us");
        QTest::addColumn<int>("high_us");
        // Reads: data plus two status bytes per packet; a short last packet waits the latency.
        QTest::newRow("an acknowledgement, D2XX latency") << 1 << 16 << (1 + 2 + 16000) << (3 / 8 + 16000);
        // The latency dominates: 1 byte costs 3 us of packet at full speed and 3/8 = 0 us at high
        // speed, plus 1000 us of latency in both cases.
        QTest::newRow("an acknowledgement, 1 ms latency") << 1 << 1 << (1 + 2 + 1000) << (3 / 8 + 1000);
        // 62 bytes fill one full-speed packet exactly, so there is no latency: 64 us. At high
        // speed the same packet is short: 64/8 = 8 us plus 16000.
        QTest::newRow("one full full-speed packet") << 62 << 16 << (62 + 2) << (64 / 8 + 16000);
        // 63 bytes need two full-speed packets, 4 status bytes, and the second one is short, so 63
        // + 4 + 16000.
        QTest::newRow("one byte more") << 63 << 16 << (63 + 4 + 16000) << (65 / 8 + 16000);
        // 510 bytes need ceil(510/62) = 9 full-speed packets with 18 status bytes and a short last
        // one. At high speed they exactly fill one packet: 512/8 = 64 us and no latency.
        QTest::newRow("one full high-speed packet") << 510 << 16 << (510 + 9 * 2 + 16000) << (512 / 8);
        // A read that got nothing costs no transfer time; its waiting is counted separately as
        // waited_us.
        QTest::newRow("nothing came") << 0 << 16 << 0 << 0;
    }
    // Each row is checked against both speed profiles, so one table pins the full-speed and
    // high-speed costs together.
    void transfer_time_model()
    {
        QFETCH(int, bytes);
        QFETCH(int, latency_ms);
        QFETCH(int, full_us);
        QFETCH(int, high_us);
        QCOMPARE(sim_read_cost_us(SimSpeed::full, bytes, latency_ms), int64_t(full_us));
        QCOMPARE(sim_read_cost_us(SimSpeed::high, bytes, latency_ms), int64_t(high_us));
    }

    // Both profiles are charged on every call, but only the configured one moves the clock.
    void calls_are_counted_and_charged()
    {
        FT_HANDLE h;
        SimConfig config;
        config.bridge.speed = SimSpeed::high;
        SimD2xx *sim = install(config, &h);
        QCOMPARE(write_and_read(h, hex("e0"), 1), hex("88"));
        // A write pays its bus frame; the one-byte reply waits the latency timer.
        QCOMPARE(sim->counters().full_speed_us, int64_t((1000 + 1) + (1 + 2 + 16000)));
        // At high speed the same write costs 125 us and the reply costs 3/8 = 0 us plus the
        // latency, which also matches the clock on the next line.
        QCOMPARE(sim->counters().high_speed_us, int64_t(125 + 16000));
        QCOMPARE(sim->clock_us(), int64_t(125 + 16000)); // the chosen profile moves the clock
        QCOMPARE(sim->counters().bytes_to_device, int64_t(1));
        QCOMPARE(sim->counters().bytes_from_device, int64_t(1));
        QCOMPARE(sim->counters().writes, 1);
        QCOMPARE(sim->counters().reads, 1);
        // Data was ready at each read, so nothing is booked as waiting.
        QCOMPARE(sim->counters().waited_us, int64_t(0));
    }

    // The bridge holds back only the short last packet of a reply: a reply read in two
    // parts waits for the latency timer once, after its last byte.
    void reply_read_in_parts_waits_the_latency_once()
    {
        // The 0x93 query is answered with 17 bytes. The first read of 9 leaves bytes behind, so it
        // costs 9 + 2 us with no latency. The second read of the last 8 bytes is the short last
        // packet, so it pays 8 + 2 + 16000.
        FT_HANDLE h;
        SimD2xx *sim = install(SimConfig(), &h);
        DWORD n = 0;
        FT_Write(h, const_cast<char *>("\x93"), 1, &n);
        const int64_t after_write = sim->counters().full_speed_us;
        QCOMPARE(read_some(h, 9).size(), 9);
        QCOMPARE(sim->counters().full_speed_us - after_write, int64_t(9 + 2));
        QCOMPARE(read_some(h, 8).size(), 8);
        QCOMPARE(sim->counters().full_speed_us - after_write, int64_t((9 + 2) + (8 + 2 + 16000)));
    }

    // Tracing starts after install has already opened the handle, so the file holds exactly the
    // write, the read and the close. Setting an empty path ends tracing before the file is read.
    void trace_file_has_a_line_per_call()
    {
        const QString path = dir.filePath(QStringLiteral("trace.txt"));
        FT_HANDLE h;
        SimD2xx *sim = install(SimConfig(), &h);
        QVERIFY(sim->set_trace_file(path));
        write_and_read(h, hex("e0"), 1);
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

    // The two frames differ only in their last byte, the check byte. A wrong one is refused with
    // 0x55 instead of the 0x88 acknowledgement.
    void frames_are_checked_data()
    {
        QTest::addColumn<QByteArray>("address_frame");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("right check byte") << hex("0000fffc0e") << hex("88");
        QTest::newRow("wrong check byte") << hex("0000fffc0d") << hex("55");
    }
    // Every command byte before the frame is acknowledged with 0x88. After an accepted frame, the
    // second frame opens the operation, and the state records the first frame's address 0xFFFC and
    // the byte sum 4.
    void frames_are_checked()
    {
        QFETCH(QByteArray, address_frame);
        QFETCH(QByteArray, reply);
        FT_HANDLE h;
        SimD2xx *sim = install(SimConfig(), &h);
        // Programmer storage: select, operate, voltage, start; then the address frame.
        QCOMPARE(write_and_read(h, hex("03"), 1), hex("88"));
        QCOMPARE(write_and_read(h, hex("36"), 1), hex("88"));
        QCOMPARE(write_and_read(h, hex("44"), 1), hex("88"));
        QCOMPARE(write_and_read(h, hex("00"), 1), hex("88"));
        QCOMPARE(write_and_read(h, address_frame, 1), reply);
        if (reply == hex("88")) {
            QCOMPARE(write_and_read(h, hex("0000000401"), 1), hex("88"));
            QCOMPARE(sim->device(0)->state().opening.address, uint32_t(0xFFFC));
            QCOMPARE(sim->device(0)->state().opening.byte_sum, uint32_t(4));
            QCOMPARE(sim->device(0)->state().operations_opened, 1);
            // The download's data phase goes on: a hello is a record byte to it.
            FT_SetTimeouts(h, 100, 100);
            QCOMPARE(write_and_read(h, hex("e0"), 1), QByteArray());
            return;
        }
        // The refused frame ended the exchange: the programmer answers the next hello at once.
        QCOMPARE(write_and_read(h, hex("e0"), 1), hex("88"));
    }

    // An operate reply of 0x55 or 0xAA ends the exchange on the programmer's side too: the
    // voltage byte that a host going on would send is no command and gets no answer.
    void refused_operate_ends_the_exchange_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("after_voltage");
        QTest::newRow("refused") << 0x55 << QByteArray();
        QTest::newRow("encrypted chip") << 0xAA << QByteArray();
        QTest::newRow("accepted") << 0x88 << hex("88");
        QTest::newRow("any other byte goes on") << 0x01 << hex("88");
    }
    // operate_reply sets the answer to the operate byte 0x36. The 100 ms read time-out bounds the
    // wait on the 0x44 voltage byte, which gets no reply after 0x55 or 0xAA.
    void refused_operate_ends_the_exchange()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, after_voltage);
        SimConfig config;
        config.operate_reply = uint8_t(answer);
        FT_HANDLE h;
        install(config, &h);
        FT_SetTimeouts(h, 100, 100);
        QCOMPARE(write_and_read(h, hex("03"), 1), hex("88"));
        QCOMPARE(write_and_read(h, hex("36"), 1), QByteArray(1, char(answer)));
        QCOMPARE(write_and_read(h, hex("44"), 1), after_voltage);
    }

    // A purge empties the bridge and nothing else: the programmer keeps what it took and
    // where it stands in its exchange.
    void purge_empties_only_the_bridge()
    {
        // e0 and 03 each leave one acknowledgement in the bridge, so pending counts 2 until the
        // purge.
        FT_HANDLE h;
        SimD2xx *sim = install(SimConfig(), &h);
        DWORD n = 0;
        QVERIFY(FT_Write(h, hex("e003").data(), 2, &n) == FT_OK); // hello and select, replies unread
        QCOMPARE(sim->pending(0), int64_t(2));
        QCOMPARE(FT_Purge(h, FT_PURGE_RX | FT_PURGE_TX), FT_OK);
        QCOMPARE(sim->pending(0), int64_t(0));
        // Still inside the select's exchange: the next byte is its operate byte.
        QCOMPARE(write_and_read(h, hex("36"), 1), hex("88"));
        QCOMPARE(write_and_read(h, hex("44"), 1), hex("88"));
        // reply_steps lists every step the programmer answered, including hello and select, whose
        // acknowledgements the purge dropped.
        QCOMPARE(sim->device(0)->reply_steps(), QStringList({"hello", "select", "operate", "vpp"}));
    }

    // The programmer's own recovery: a byte that comes after its idle time-out starts
    // afresh, as a command; one that comes before belongs to the exchange.
    void idle_time_out_restarts_the_programmer_data()
    {
        // Both rows run with the default config, so the idle time-out lies above 400 ms and at
        // most 600 ms.
        QTest::addColumn<int>("pause_ms");
        QTest::addColumn<QString>("step");
        QTest::newRow("within the idle time-out") << 400 << "operate";
        QTest::newRow("after it") << 600 << "hello";
    }
    void idle_time_out_restarts_the_programmer()
    {
        QFETCH(int, pause_ms);
        QFETCH(QString, step);
        FT_HANDLE h;
        SimD2xx *sim = install(SimConfig(), &h);
        QCOMPARE(write_and_read(h, hex("03"), 1), hex("88"));
        FT_SetTimeouts(h, DWORD(pause_ms), DWORD(pause_ms));
        // Reading with nothing to come advances the virtual clock by pause_ms. That pause is all
        // that separates the select from the next byte.
        QCOMPARE(read_some(h, 1), QByteArray()); // nothing comes: the pause passes
        FT_SetTimeouts(h, 100, 100);
        QCOMPARE(write_and_read(h, hex("e0"), 1), hex("88"));
        // The last answered step shows how e0 was taken: as the select's operate byte within the
        // time-out, or as a new hello after it.
        QCOMPARE(sim->device(0)->reply_steps().last(), step);
    }

    // The bridge holds a late reply until someone reads it: a host that gave up meets it at
    // its next step, unless a purge came after it arrived.
    void late_reply_meets_the_next_step()
    {
        // The status query's 17-byte reply is delayed by 1500 ms, while the host's read gives up
        // at 1000 ms, so the reply is still on its way.
        SimConfig config;
        config.fault.kind = SimFaultKind::late;
        config.fault.step = QStringLiteral("status");
        config.fault.delay_ms = 1500;
        FT_HANDLE h;
        SimD2xx *sim = install(config, &h);
        FT_SetTimeouts(h, 1000, 1000);
        QCOMPARE(write_and_read(h, hex("93"), 17), QByteArray()); // gave up after 1000 ms
        // pending already counts the 17 bytes that have not yet arrived.
        QCOMPARE(sim->pending(0), int64_t(17));                     // still on its way
        QCOMPARE(FT_Purge(h, FT_PURGE_RX), FT_OK);                  // too early to catch it
        // The hello's read gets the first byte of the late status reply, its acknowledgement,
        // rather than its own.
        QCOMPARE(write_and_read(h, hex("e0"), 1), hex("88"));       // the stale ACK of the query
        // 17 - 1 read + 1 for the new hello's acknowledgement leaves 17 pending; this time the
        // purge catches them all.
        QCOMPARE(sim->pending(0), int64_t(17));                     // the record and the hello's ACK
        QCOMPARE(FT_Purge(h, FT_PURGE_RX), FT_OK);
        QCOMPARE(sim->pending(0), int64_t(0));
        QCOMPARE(write_and_read(h, hex("e0"), 1), hex("88"));
    }

    // A late reply within the read time-out only costs time.
    void late_reply_within_the_time_out()
    {
        SimConfig config;
        // The first exchange's reply is delayed by 1500 ms, which is shorter than the 3000 ms read
        // time-out, so the read still succeeds and only the clock moves further.
        config.fault = {SimFaultKind::late, 1, QString(), 0, 0, 1500};
        FT_HANDLE h;
        SimD2xx *sim = install(config, &h);
        FT_SetTimeouts(h, 3000, 3000);
        const int64_t t0 = sim->clock_us();
        QCOMPARE(write_and_read(h, hex("e0"), 1), hex("88"));
        QVERIFY(sim->clock_us() - t0 >= 1500 * 1000);
        QVERIFY(sim->clock_us() - t0 < 3000 * 1000);
    }

    // While the programmer stalls, the bridge holds up to 128 host bytes, then takes none;
    // a write that cannot finish before its time-out returns FT_OK with the short count.
    void write_stall_data()
    {
        // The stall lasts 2000 ms. A 1000 ms write time-out ends while the bridge is full, so only
        // tx_capacity of the 300 bytes is taken. A 3000 ms time-out outlasts the stall, so all 300
        // are taken.
        QTest::addColumn<int>("write_timeout_ms");
        QTest::addColumn<int>("written");
        QTest::newRow("stall outlasts the write time-out") << 1000 << SimBridge::tx_capacity;
        QTest::newRow("stall ends in time") << 3000 << 300;
    }
    void write_stall()
    {
        QFETCH(int, write_timeout_ms);
        QFETCH(int, written);
        SimConfig config;
        config.fault = {SimFaultKind::write_stall, 0, QStringLiteral("hello"), 0, 0, 2000};
        FT_HANDLE h;
        SimD2xx *sim = install(config, &h);
        FT_SetTimeouts(h, 100, DWORD(write_timeout_ms));
        // The stall is tied to the hello step, but the hello's reply still arrives; it is the
        // following bulk write that meets the stall.
        QCOMPARE(write_and_read(h, hex("e0"), 1), hex("88"));
        const QByteArray bulk(300, char(0x5A)); // no command: the programmer ignores it
        DWORD n = 0;
        QCOMPARE(FT_Write(h, const_cast<char *>(bulk.constData()), DWORD(bulk.size()), &n), FT_OK);
        QCOMPARE(int(n), written);
        // The programmer's count of received bytes before the purge is the baseline. After it,
        // only the new e0 may be added, which shows the purged bytes never reached the programmer.
        const int taken_before_purge = sim->device(0)->received().size();
        // Held bytes never reached the programmer; a purge drops them.
        QCOMPARE(FT_Purge(h, FT_PURGE_TX), FT_OK);
        FT_SetTimeouts(h, 3000, 3000);
        QCOMPARE(write_and_read(h, hex("e0"), 1), hex("88"));
        QCOMPARE(sim->device(0)->received().size(), taken_before_purge + 1);
    }

    void io_error_fails_one_call()
    {
        SimConfig config;
        // The fault fires once at the hello step. The write still succeeds, and the read that
        // follows fails without taking the reply.
        config.fault = {SimFaultKind::io_error, 0, QStringLiteral("hello"), 0, 0, 0};
        FT_HANDLE h;
        SimD2xx *sim = install(config, &h);
        DWORD n = 0;
        QCOMPARE(FT_Write(h, hex("e0").data(), 1, &n), FT_OK);
        unsigned char b = 0;
        DWORD got = 9;
        QCOMPARE(FT_Read(h, &b, 1, &got), FT_IO_ERROR);
        // got starts at 9, so this checks that the failed read reports zero bytes.
        QCOMPARE(got, DWORD(0));
        QVERIFY(sim->device(0)->plugged());
        // The reply stayed in the bridge; the next read gets it.
        QCOMPARE(read_some(h, 1), hex("88"));
    }

    // Each row triggers by exchange number or by step name; the hello is exchange 1 and the status
    // query is exchange 2. The unplug row keeps the hello's reply and then loses the device before
    // the query is answered.
    void faults_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("exchange");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QByteArray>("first");  // reply to the hello
        QTest::addColumn<QByteArray>("second"); // reply to the status query
        QTest::newRow("silence at exchange 1") << int(SimFaultKind::silence) << 1 << QString() << QByteArray() << hex("88");
        QTest::newRow("refusal at the status") << int(SimFaultKind::byte) << 0 << "status" << hex("88") << hex("55");
        QTest::newRow("garbage at exchange 2") << int(SimFaultKind::byte) << 2 << QString() << hex("88") << hex("55");
        QTest::newRow("unplugged after 1 byte") << int(SimFaultKind::unplug) << 0 << QString() << hex("88") << QByteArray();
    }
    void faults()
    {
        QFETCH(int, kind);
        QFETCH(int, exchange);
        QFETCH(QString, step);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        SimConfig config;
        // Every row uses 0x55 as the injected byte, so the byte rows expect 0x55. The fifth value,
        // 1, is the count behind the unplug row's name.
        config.fault = {SimFaultKind(kind), exchange, step, 0x55, 1, 0};
        FT_HANDLE h;
        SimD2xx *sim = install(config, &h);
        FT_SetTimeouts(h, 1000, 1000);
        QCOMPARE(write_and_read(h, hex("e0"), 1), first);
        // Only one byte of the status reply is read: the acknowledgement, or the injected byte.
        QCOMPARE(write_and_read(h, hex("93"), 1), second);
        const bool gone = SimFaultKind(kind) == SimFaultKind::unplug;
        QCOMPARE(sim->device(0)->plugged(), !gone);
        FT_HANDLE again = nullptr;
        FT_Close(h);
        // Closing and reopening index 0 shows the unplug from the host's side: the device is no
        // longer found.
        QCOMPARE(FT_Open(0, &again), gone ? FT_DEVICE_NOT_FOUND : FT_OK);
    }

    // The family firmware and the family the programmer serves follow the host's status
    // query, unless the configuration fixes them.
    void family_follows_the_host_data()
    {
        // 0x92 and 0x93 are the two status queries. When following the host, both the kind byte
        // and the family take their value from the query; fixed values override the query, so 0x92
        // still yields kind 2 and family 6.
        QTest::addColumn<int>("query");
        QTest::addColumn<int>("chip_type");
        QTest::addColumn<int>("firmware_kind");
        QTest::addColumn<int>("kind_byte");
        QTest::addColumn<int>("family");
        QTest::newRow("OTP host") << 0x92 << SIM_FOLLOW_HOST << SIM_FOLLOW_HOST << 1 << 1;
        QTest::newRow("flash host") << 0x93 << SIM_FOLLOW_HOST << SIM_FOLLOW_HOST << 2 << 2;
        QTest::newRow("fixed family and firmware") << 0x92 << 6 << 2 << 2 << 6;
    }
    void family_follows_the_host()
    {
        QFETCH(int, query);
        QFETCH(int, chip_type);
        QFETCH(int, firmware_kind);
        QFETCH(int, kind_byte);
        QFETCH(int, family);
        SimConfig config;
        config.chip_type = chip_type;
        config.status.firmware_kind = firmware_kind;
        FT_HANDLE h;
        SimD2xx *sim = install(config, &h);
        const QByteArray reply = write_and_read(h, QByteArray(1, char(query)), 17);
        QCOMPARE(reply.size(), 17);
        // The kind byte is the last of the 17 reply bytes, at index 16.
        QCOMPARE(int(uint8_t(reply[16])), kind_byte);
        QCOMPARE(sim->device(0)->family(), family);
    }

    // An OTP-family programmer expects the chip name on an online target and two-byte
    // header fields; a flash one neither.
    void online_opening_follows_the_family()
    {
        // The 0x92 query puts the programmer in the OTP family, which asks for a ten-byte chip
        // name (0x53 and the name) before the start.
        FT_HANDLE h;
        SimD2xx *sim = install(SimConfig(), &h);
        FT_SetTimeouts(h, 100, 100);
        QCOMPARE(write_and_read(h, hex("92"), 17).size(), 17);
        QCOMPARE(write_and_read(h, hex("01"), 1), hex("88"));
        QCOMPARE(write_and_read(h, hex("41"), 1), hex("88"));
        // A start sent before the name is not answered within the 100 ms time-out, and the
        // exchange goes on; the name is still accepted afterwards.
        QCOMPARE(write_and_read(h, hex("00"), 1), QByteArray()); // the start before the name: no answer
        QCOMPARE(write_and_read(h, hex("53") + QByteArray("ZKO-0810\0\0", 10), 1), hex("88"));
        QCOMPARE(write_and_read(h, hex("00"), 1), hex("88"));
        QCOMPARE(write_and_read(h, hex("20"), 1), hex("88"));
        // With two-byte header fields, the first two bytes 12 34 become the opening address
        // 0x1234, as checked below.
        QCOMPARE(write_and_read(h, hex("123405"), 1), hex("88"));
        QCOMPARE(write_and_read(h, hex("000000"), 1), hex("88"));
        QCOMPARE(sim->device(0)->state().opening.address, uint32_t(0x1234));
        QCOMPARE(sim->device(0)->state().opening.chip_name, QByteArray("ZKO-0810\0\0", 10));
        QCOMPARE(sim->device(0)->state().operations_opened, 1);
    }

    // Index 1 with count 2 places programmers at 1 and 2, and foreign bridges at 0 and 4. Index 3
    // holds nothing, so only it fails to open.
    void several_programmers_and_foreign_bridges()
    {
        SimConfig config;
        config.index = 1;
        config.count = 2;
        config.foreign = {0, 4};
        FT_HANDLE h[5] = {};
        SimD2xx *sim = install(config, &h[1]);
        QCOMPARE(FT_Open(2, &h[2]), FT_OK);
        QCOMPARE(FT_Open(0, &h[0]), FT_OK);
        QCOMPARE(FT_Open(4, &h[4]), FT_OK);
        QCOMPARE(FT_Open(3, &h[3]), FT_DEVICE_NOT_FOUND);
        for (FT_HANDLE handle : {h[0], h[1], h[2], h[4]})
            FT_SetTimeouts(handle, 100, 100);
        // A foreign bridge accepts the write but never replies, so the 100 ms read returns empty.
        QCOMPARE(write_and_read(h[0], hex("e0"), 1), QByteArray()); // takes the byte, never answers
        QCOMPARE(write_and_read(h[1], hex("e0"), 1), hex("88"));
        QCOMPARE(write_and_read(h[2], hex("e0"), 1), hex("88"));
        // Each programmer keeps its own state.
        DWORD n = 0;
        // Bytes 00 04 set host_version 4 on programmer 2 only; programmer 1 keeps 0.
        FT_Write(h[2], hex("0004").data(), 2, &n);
        QCOMPARE(sim->device(2)->state().host_version, uint16_t(4));
        QCOMPARE(sim->device(1)->state().host_version, uint16_t(0));
        QVERIFY(sim->bridge(1)->serial() != sim->bridge(2)->serial());
        // device() returns null at the foreign indexes, since no programmer stands behind them.
        QVERIFY(!sim->device(0) && !sim->device(4));
    }

    // A program's long run keeps no records, and faults by number still fire.
    void nothing_grows_without_recording()
    {
        SimConfig config;
        // The byte fault is tied to exchange 2, so it needs the exchange counter to keep running
        // while recording is off.
        config.fault = {SimFaultKind::byte, 2, QString(), 0x55, 0, 0};
        FT_HANDLE h;
        SimD2xx *sim = install(config, &h);
        sim->set_recording(false);
        // The open happened before recording was switched off, so the call list may already hold
        // it; the count afterwards must not grow.
        const int calls = sim->calls().size(); // the open
        QCOMPARE(write_and_read(h, hex("e0"), 1), hex("88"));
        QCOMPARE(write_and_read(h, hex("e0"), 1), hex("55"));
        QCOMPARE(sim->calls().size(), calls);
        QVERIFY(sim->bridge(0)->transcript().isEmpty());
        QVERIFY(sim->device(0)->received().isEmpty() && sim->device(0)->reply_steps().isEmpty());
        // Only the reply counter keeps counting: two hellos give 2. The second hello gets the
        // injected 0x55, which shows that counting by exchange number still works.
        QCOMPARE(sim->device(0)->replies(), int64_t(2));
    }

    void no_programmer_at_any_index()
    {
        SimConfig config;
        // With SIM_NO_DEVICE, install's own open fails, and each of the device_slots indexes then
        // reports FT_DEVICE_NOT_FOUND.
        config.index = SIM_NO_DEVICE;
        FT_HANDLE h = nullptr;
        install(config, &h);
        for (int i = 0; i < SimD2xx::device_slots; ++i)
            QCOMPARE(FT_Open(i, &h), FT_DEVICE_NOT_FOUND);
    }
};

OMBREL_TEST_MAIN(TestProgrammerSim)
#include "test_programmer_sim.moc"
