// BrixTool's serial layer and bootloader commands through a real pseudo-terminal, the path
// a USB serial adapter takes, against the emulated bootloader: the bytes of every command,
// its replies and errors, a fault at every reply, and ports that are missing, busy or gone.
#include <QtTest>

#include "bootloader_fixture.h"
#include "brixtool/boot_commands.h"
#include "brixtool/file_operate.h"
#include "hex_text.h"
#include "support/test_home.h"

using boot::Mode;

namespace {

// Turns hex text into raw bytes, so that expected frames and replies can be written as hex
// literals.
QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Remembers the size of every read the protocol asks for.
class RecordingSerial : public CSerial {
public:
    // One entry per call to read, in call order, holding the size asked for rather than the number
    // of bytes received.
    QList<int> reads;
    // Records the size before delegating, so a read that fails or times out still shows up in the
    // list.
    int read(int n, unsigned char *buffer) override
    {
        reads << n;
        // Passes the base class's result through unchanged, so the protocol behaves exactly as it
        // does on a plain CSerial.
        return CSerial::read(n, buffer);
    }
};

using Command = std::function<BootReport(CSerial &)>;

// Maps a test row's name to a command with fixed arguments. Any other name, including "download",
// falls through to a download of 600 bytes of 0x5A with no pacing and no progress callback.
Command command_named(const QString &name)
{
    if (name == QLatin1String("connect"))
        return boot_connect;
    // Uses entry 1 of the protection commands; device_errors uses entry 3 to protect the area it
    // then reads.
    if (name == QLatin1String("protect"))
        return [](CSerial &s) { return boot_protect(s, boot::protect_commands()[1]); };
    if (name == QLatin1String("erase"))
        return [](CSerial &s) { return boot_erase(s, boot::sector_address(240)); };
    // Reads a word at 0x08000010, the address that read_shows_the_mode writes before reading it
    // back.
    if (name == QLatin1String("read"))
        return [](CSerial &s) { return boot_read(s, 0x08000010, Mode::word); };
    // a_fault_at_every_reply erases before running this write again, because the faulted attempt
    // already stored the value on the device.
    if (name == QLatin1String("write"))
        return [](CSerial &s) { return boot_write(s, 0x1FFF8200, Mode::half_word, 0xABCD); };
    if (name == QLatin1String("read all"))
        return boot_read_all;
    return [](CSerial &s) { return boot_download(s, QByteArray(600, char(0x5A)), DownloadPacing{0}, nullptr); };
}

} // namespace

class TestBrixSerial : public QObject {
    Q_OBJECT
    BootloaderFixture sim;
    // Reused by every test through run; init gives it the fixture's short timeouts.
    CSerial serial;

    // Opens the emulator's port, runs the command and closes the port again; commands_on_the_line
    // checks that the port is closed afterwards.
    BootReport run(const Command &command) { return boot_on_port(serial, sim.port(), command); }

private slots:
    // QtTest calls this before every test function and every data row, so each row starts on a
    // freshly started emulator whose received bytes are empty.
    void init()
    {
        QVERIFY(sim.start());
        // Short timeouts make the silence faults fail quickly instead of waiting for the default
        // time.
        serial.timeouts = BootloaderFixture::quick();
    }
    // Drops the pseudo-terminal, so that the next init starts a new one and no bytes carry over
    // between rows.
    void cleanup() { sim.pty.reset(); }

    // Each row gives the command's name, the exact bytes the emulator must receive and the message
    // the report must carry.
    void commands_on_the_line_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QString>("message");
        QTest::newRow("connect") << "connect" << bytes("0102e181") << "连接成功\r\n";
        QTest::newRow("protect") << "protect" << bytes("01032201b828") << "操作成功\r\n";
        QTest::newRow("erase entry 240") << "erase" << bytes("01041fff82004ea7") << "擦除成功\r\n";
        QTest::newRow("read") << "read" << bytes("0105080000100094e7") << "读取成功\r\n";
        QTest::newRow("write") << "write" << bytes("01061fff820001abcdffff900e") << "写入成功\r\n";
        QTest::newRow("read all") << "read all" << bytes("01112cc0") << "读取成功\r\n";
    }
    void commands_on_the_line()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, wire);
        QFETCH(QString, message);
        const BootReport report = run(command_named(command));
        QCOMPARE(report.message, message);
        QVERIFY(report.ok);
        // Comparing hex text prints a readable diff of the frame when the bytes differ.
        QCOMPARE(sim.received().toHex(), wire.toHex());
        QVERIFY(!serial.is_open());
    }

    void read_shows_the_mode_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("value");
        // The word 0x12345678 is written first; each mode shows only its low-order part, for
        // example "5678" for a half word.
        QTest::newRow("word") << Mode::word << "12345678";
        QTest::newRow("half-word") << Mode::half_word << "5678";
        QTest::newRow("byte") << Mode::byte << "78";
    }
    void read_shows_the_mode()
    {
        QFETCH(Mode, mode);
        QFETCH(QString, value);
        // Each row runs on a fresh emulator, so the word has to be written again before it can be
        // read.
        QVERIFY(run([](CSerial &s) { return boot_write(s, 0x08000010, Mode::word, 0x12345678); }).ok);
        const BootReport report = run([mode](CSerial &s) { return boot_read(s, 0x08000010, mode); });
        QCOMPARE(report.message, QStringLiteral("读取成功\r\n"));
        QCOMPARE(report.value, value);
    }

    void device_errors()
    {
        const Command write = [](CSerial &s) { return boot_write(s, 0x08000000, Mode::byte, 0x00); };
        // The first byte written at 0x08000000 succeeds, and the same write again gets the
        // device's refusal.
        QVERIFY(run(write).ok);
        QCOMPARE(run(write).message, QStringLiteral("该地址已有数据\r\n"));
        // Between the two areas: an error code of its own.
        QCOMPARE(run([](CSerial &s) { return boot_read(s, 0x10000000, Mode::byte); }).message,
                 QStringLiteral("接收异常\r\n"));
        // Protection set by entry 3 holds until the next init, so the read and the read-all that
        // follow both get the same refusal.
        QVERIFY(run([](CSerial &s) { return boot_protect(s, boot::protect_commands()[3]); }).ok);
        QCOMPARE(run(command_named(QStringLiteral("read"))).message, QStringLiteral("该地址处于保护状态，无法读取\r\n"));
        QCOMPARE(run(boot_read_all).message, QStringLiteral("该地址处于保护状态，无法读取\r\n"));
    }

    void download_and_read_back()
    {
        // The pattern i*7 + (i >> 8) changes from one 256-byte block to the next: i = 0 gives
        // 0x00, and i = 256 gives 1792 + 1 = 1793, which is 0x01 as a char.
        QByteArray program(int(boot::program_size), '\0');
        for (int i = 0; i < program.size(); ++i)
            program[i] = char(i * 7 + (i >> 8));
        QList<int> progress;
        const BootReport report = run([&](CSerial &s) {
            // The callback records each "sent" count; its last value must equal the whole program
            // size.
            return boot_download(s, program, DownloadPacing{0}, [&](int sent, int) { progress << sent; });
        });
        QCOMPARE(report.message, QStringLiteral("写入成功\r\n"));
        QCOMPARE(progress.last(), program.size());
        const QByteArray wire = sim.received();
        // The first 14 bytes are an 8-byte frame followed by a 6-byte header, and only those are
        // compared here.
        QCOMPARE(wire.left(14).toHex(), bytes("01100000000009c0" "01100001e000").toHex());
        // 8 frame bytes, 6 header bytes, the program, then the 2 CRC bytes.
        QCOMPARE(wire.size(), 8 + 6 + program.size() + 2);
        const BootReport back = run(boot_read_all);
        QCOMPARE(back.message, QStringLiteral("读取成功\r\n"));
        // Read-all always returns read_all_limit bytes, which is more than the program, so only
        // the leading part is compared.
        QCOMPARE(back.data.size(), int(boot::read_all_limit));
        QCOMPARE(back.data.left(program.size()), program);
    }

    // The bytes are the same with the bootloader's pause after each one.
    void paced_download_sends_the_same_bytes()
    {
        const QByteArray program = bytes("000102030405060708090a0b0c0d0e0f");
        QVERIFY(run([&](CSerial &s) { return boot_download(s, program, DownloadPacing{0}, nullptr); }).ok);
        const QByteArray unpaced = sim.received();
        // Starting the emulator again means received() holds only the paced run, and that can be
        // compared with the unpaced bytes.
        QVERIFY(sim.start());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(run([&](CSerial &s) { return boot_download(s, program, DownloadPacing{1000}, nullptr); }).ok);
        // 16 paced bytes take at least 16 ms. Only the lower bound is checked, so a slow machine
        // does not fail the test.
        QVERIFY(clock.elapsed() >= 16);
        QCOMPARE(sim.received().toHex(), unpaced.toHex());
        // The CRC of header and data, high byte first.
        QCOMPARE(unpaced.right(2).toHex(), QByteArray("849e"));
    }

    void read_all_in_pieces()
    {
        // The emulator announces 70000 bytes for read-all.
        sim.device([](BootloaderDevice &d) { d.set_read_all_size(70000); });
        RecordingSerial recording;
        recording.timeouts = BootloaderFixture::quick();
        const BootReport report = boot_on_port(recording, sim.port(), boot_read_all);
        QCOMPARE(report.message, QStringLiteral("读取成功\r\n"));
        QCOMPARE(report.data.size(), 70000);
        // The reads are 2 and 4 bytes for the reply's head, then 70000 bytes split as 30000 +
        // 30000 + 10000, then the 2-byte CRC.
        QCOMPARE(recording.reads, QList<int>({2, 4, 30000, 30000, 10000, 2}));
    }

    void read_all_refuses_a_count_beyond_both_areas()
    {
        // Claims 0x1E601 bytes, a count larger than both areas together.
        sim.device([](BootloaderDevice &d) { d.set_read_all_claim(0x1E601); });
        RecordingSerial recording;
        recording.timeouts = BootloaderFixture::quick();
        QCOMPARE(boot_on_port(recording, sim.port(), boot_read_all).message, QStringLiteral("接收字节数失败\r\n"));
        // The count is refused right after the head, and no data read is attempted.
        QCOMPARE(recording.reads, QList<int>({2, 4}));
        sim.device([](BootloaderDevice &d) { d.set_read_all_claim(-1); });
        // With the claim set back to -1, a connect still succeeds, so the refused read left the
        // line usable.
        QVERIFY(run(boot_connect).ok);
    }

    void a_read_beyond_the_cap_fails()
    {
        sim.device([](BootloaderDevice &d) { d.set_read_all_size(70000); });
        serial.port = sim.port();
        QVERIFY(serial.open());
        // Drives CSerial directly, so that one read can ask for more than read_all_in_pieces ever
        // asks for.
        const QByteArray frame = boot::read_all_frame();
        QVERIFY(serial.write(reinterpret_cast<const unsigned char *>(frame.constData()), frame.size()));
        QByteArray buffer(40000, '\0');
        auto *b = reinterpret_cast<unsigned char *>(buffer.data());
        // Skips the 6 head bytes, the same 2 + 4 that read_all_in_pieces reads.
        QVERIFY(serial.read(6, b));
        QCOMPARE(serial.read(40000, b), 0);
        // A single read stops at 32768 bytes, which is why read-all asks for at most 30000 at a
        // time.
        QCOMPARE(serial.error_text, QStringLiteral("Only 32768 bytes received, but 40000 requested."));
        serial.close();
    }

    void transfer_error_texts()
    {
        serial.port = sim.port();
        QVERIFY(serial.open());
        unsigned char b[4];
        // Nothing has been sent, so the read times out and returns 0.
        QCOMPARE(serial.read(4, b), 0);
        QCOMPARE(serial.error_text,
                 QStringLiteral("'WaitForSingleObject' failed with the following error: The time-out interval elapsed, "
                                "and the object's state is nonsignaled."));
        // The short-reply fault on reply 1 cuts the connect reply to 3 of its 4 bytes.
        sim.device([](BootloaderDevice &d) { d.set_fault({BootFaultKind::short_reply, 1}); });
        const QByteArray frame = boot::connect_frame();
        QVERIFY(serial.write(reinterpret_cast<const unsigned char *>(frame.constData()), frame.size()));
        QCOMPARE(serial.read(4, b), 0);
        QCOMPARE(serial.error_text, QStringLiteral("Only 3 bytes received, but 4 requested."));
        serial.close();
        // A read on a closed port returns 0.
        QCOMPARE(serial.read(1, b), 0);
    }

    void ports_missing_busy_or_gone()
    {
        CSerial missing;
        missing.port = QStringLiteral("/dev/ttyBRIX_NONE");
        // open returns 0 for a device path that does not exist, and the error text gets the
        // 'OpenCom' prefix.
        QCOMPARE(missing.open(), 0);
        QVERIFY(missing.error_text.startsWith(QStringLiteral("'OpenCom' failed with the following error: ")));
        const BootReport nothing = boot_on_port(missing, missing.port, boot_connect);
        // boot_on_port reports the open failure as port_failed, with its own message, instead of
        // running the command.
        QVERIFY(nothing.port_failed);
        QCOMPARE(nothing.message, QStringLiteral("串口打开错误!"));

        CSerial holder;
        holder.port = sim.port();
        // While holder keeps the port open, a second open is refused, and the emulator receives
        // nothing.
        QVERIFY(holder.open());
        const BootReport busy = run(boot_connect);
        QVERIFY(busy.port_failed);
        QVERIFY(sim.received().isEmpty());
        holder.close();
        QVERIFY(run(boot_connect).ok);

        // The adapter is pulled out after 100 bytes of a download.
        sim.device([](BootloaderDevice &d) { d.set_fault({BootFaultKind::vanish, 100}); });
        // "download" has no entry of its own in command_named, so it falls through to the 600-byte
        // download.
        const BootReport cut = run(command_named(QStringLiteral("download")));
        QVERIFY(!cut.ok);
        QVERIFY(!cut.port_failed);
        // Whether the send or the receive notices the lost port first depends on timing, so either
        // message is accepted.
        QVERIFY(cut.message.startsWith(QStringLiteral("发送失败")) || cut.message.startsWith(QStringLiteral("接收失败")));
        // Once the device has vanished, the port cannot be opened again until the emulator is
        // started anew.
        QVERIFY(run(boot_connect).port_failed);
        QVERIFY(sim.start());
        QVERIFY(run(boot_connect).ok);
    }

    // Each reply of each command goes wrong once; one message names it, and the next
    // command works.
    void a_fault_at_every_reply_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // Each entry gives the command, which of its replies goes wrong, and the expected message
        // for each of the four fault kinds, in column order.
        const struct {
            const char *command;
            int reply;
            const char *silence, *crc, *short_reply, *garbage;
        } rows[] = {
            {"connect", 1, "接收失败\r\n", "数据错误\r\n", "接收失败\r\n", "接收异常\r\n"},
            {"protect", 1, "接收失败\r\n", "数据错误\r\n", "接收失败\r\n", "接收异常\r\n"},
            {"erase", 1, "接收失败\r\n", "数据错误\r\n", "接收失败\r\n", "接收异常\r\n"},
            {"write", 1, "接收失败\r\n", "数据错误\r\n", "接收失败\r\n", "接收异常\r\n"},
            {"read", 1, "接收失败\r\n", "数据错误\r\n", "接收失败\r\n", "接收异常\r\n"},
            {"read all", 1, "接收功能码失败\r\n", "校验码错误\r\n", "接收校验码失败\r\n", "接收异常\r\n"},
            {"download", 1, "接收失败0\r\n", "接收异常0\r\n", "接收失败0\r\n", "接收异常0\r\n"},
            {"download", 2, "接收失败5\r\n", "数据错误\r\n", "接收失败5\r\n", "接收异常\r\n"},
        };
        // Each entry becomes four rows, named by command, reply and fault kind, for example "read
        // all 1 crc".
        for (const auto &r : rows) {
            const QString name = QStringLiteral("%1 %2 ").arg(QString::fromUtf8(r.command)).arg(r.reply);
            QTest::newRow(qPrintable(name + "silence")) << r.command << r.reply << int(BootFaultKind::silence) << r.silence;
            QTest::newRow(qPrintable(name + "crc")) << r.command << r.reply << int(BootFaultKind::crc) << r.crc;
            QTest::newRow(qPrintable(name + "short")) << r.command << r.reply << int(BootFaultKind::short_reply)
                                                       << r.short_reply;
            QTest::newRow(qPrintable(name + "garbage")) << r.command << r.reply << int(BootFaultKind::garbage)
                                                         << r.garbage;
        }
    }
    void a_fault_at_every_reply()
    {
        QFETCH(QString, command);
        QFETCH(int, reply);
        QFETCH(int, kind);
        QFETCH(QString, message);
        // The fault is set on this row's fresh emulator and goes off at the given reply of the
        // next command.
        sim.device([&](BootloaderDevice &d) { d.set_fault({BootFaultKind(kind), reply}); });
        const BootReport failed = run(command_named(command));
        QVERIFY(!failed.ok);
        QCOMPARE(failed.message, message);
        // Waits until the line is quiet, so that leftover bytes from the faulted exchange cannot
        // be taken as the connect's reply.
        QVERIFY(sim.pty->wait_until_idle(10 * BootloaderFixture::idle_ms));
        QCOMPARE(run(boot_connect).message, QStringLiteral("连接成功\r\n"));
        // The device did write when only its reply went wrong.
        if (command == QLatin1String("write"))
            QVERIFY(run(command_named(QStringLiteral("erase"))).ok);
        QVERIFY(run(command_named(command)).ok);
    }
};

OMBREL_TEST_MAIN(TestBrixSerial)
#include "test_brix_serial.moc"
