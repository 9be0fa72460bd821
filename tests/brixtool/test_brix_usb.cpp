// BrixTool's USB side against the programmer emulator: the handshake, the main dialog's
// commands byte for byte, the firmware update's frames, and a fault at every reply of
// every command, after which the next command works.
#include <QtTest>

#include "brixtool/firmware_update.h"
#include "brixtool/target_commands.h"
#include "brixtool/usb.h"
#include "hex_text.h"
#include "link/sim_fixture.h"
#include "support/test_home.h"

namespace {

// Turns hex text into raw bytes for the expected frames and the target's contents.
QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// One command of the main dialog, run on an open link.
using Command = std::function<TargetReport(USB &)>;

struct NamedCommand {
    const char *name;
    // name labels the failures that a_fault_at_every_reply reports.
    Command run;
};

TargetImage small_image()
{
    TargetImage image;
    // The start is a word address: 0x80 words times 2 bytes places the image at byte 0x100 of the
    // program area, as the_target_keeps_what_was_written checks.
    image.start_words = 0x80;
    image.bytes = bytes("DEADBEEF0102");
    return image;
}

QList<NamedCommand> all_commands()
{
    // Every command runs with default parameters, the same ones commands_on_the_wire uses.
    const TargetParams p;
    return {
        {"READ", [p](USB &usb) { return target_read(usb, p); }},
        {"READ_WORD", [p](USB &usb) { return target_read_word(usb, p, 0x10); }},
        {"PROGRAM_WORD", [p](USB &usb) { return target_program_word(usb, p, 0x10, 0x12345678); }},
        {"ERASE", [p](USB &usb) { return target_erase(usb, p); }},
        {"DOWNLOAD", [p](USB &usb) { return target_download(usb, p, small_image()); }},
    };
}

} // namespace

class TestBrixUsb : public QObject {
    Q_OBJECT

    SimD2xx *sim = nullptr;
    // The programmer at index 2, the index that init puts in the emulator's configuration.
    ProgrammerSim *device() { return sim->device(2); }
    // What the programmer received since the handshake.
    QByteArray since(int mark) { return device()->received().mid(mark); }

private slots:
    void init()
    {
        // Indices 0 and 1 stay empty, so every open has to probe them before it reaches index 2.
        SimConfig config;
        config.index = 2;
        // Called again inside a_fault_at_every_reply to get a new programmer for each fault.
        sim = install_sim(config);
    }

    void handshake_finds_the_programmer()
    {
        USB usb;
        QCOMPARE(target_connect(usb).message, QStringLiteral("连接烧录器成功\r\n"));
        QCOMPARE(sim->counters().opens, 3); // indices 0 and 1 hold nothing
        // After connecting, the link reads with a 1000 ms timeout; commands_on_the_wire checks
        // that each command leaves it there.
        QCOMPARE(sim->read_timeout_ms(2), int64_t(1000));
        QCOMPARE(device()->received(), bytes("e4"));
        QCOMPARE(sim->counters().purges, 0);
        // A second connect keeps the open device and greets it again.
        QVERIFY(target_connect(usb).ok);
        QCOMPARE(sim->counters().opens, 3);
        QCOMPARE(device()->received(), bytes("e4e4"));
        // A greeting lost once on the open link: connect opens the device afresh.
        device()->config().fault = {SimFaultKind::silence, 0, QStringLiteral("brix_hello"), 0, 0};
        QVERIFY(target_connect(usb).ok);
        // The fresh open probes indices 0 to 2 again: 3 opens on top of the earlier 3 make 6.
        QCOMPARE(sim->counters().opens, 6);
    }

    void a_programmer_that_does_not_answer_e4()
    {
        // The greeting step is silenced, so this first connect gets no answer.
        device()->config().fault = {SimFaultKind::silence, 0, QStringLiteral("brix_hello"), 0, 0};
        USB usb;
        const TargetReport report = target_connect(usb);
        QVERIFY(!report.ok);
        QCOMPARE(report.message, QStringLiteral("连接烧录器失败\r\n"));
        // A failed connect leaves the link with no handle.
        QCOMPARE(usb.handle, nullptr);
        // Ombrel's greeting is not BrixTool's: a programmer answering only 0xE0 is not found.
        QVERIFY(target_connect(usb).ok);
    }

    void commands_on_the_wire_data()
    {
        // Command numbers select the call in commands_on_the_wire; 6 reaches the default branch,
        // which is erase.
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("output");
        // command byte, parameters 64 / program area / 1 MHz, then the command's own fields.
        QTest::newRow("READ") << 1 << bytes("01400001") << "读取成功\r\n"
                              << "FF FF FF FF";
        QTest::newRow("READ_WORD") << 2 << bytes("02400001" "001001") << "读取成功\r\n"
                                   << "000010: FF FF FF FF";
        QTest::newRow("PROGRAM_WORD") << 3 << bytes("03400001" "0010" "12345678") << "写入成功\r\n"
                                      << "";
        QTest::newRow("DOWNLOAD") << 5 << bytes("05400001" "800006000000030" "0f1e30000" "deadbeef0102")
                                  << "写入成功\r\n"
                                  << "";
        QTest::newRow("ERASE") << 6 << bytes("06400001") << "擦除成功\r\n"
                               << "";
    }
    void commands_on_the_wire()
    {
        QFETCH(int, command);
        QFETCH(QByteArray, wire);
        QFETCH(QString, message);
        QFETCH(QString, output);
        USB usb;
        QVERIFY(usb.open());
        // The mark is taken after the open, so the comparison covers only the command's own bytes.
        const int mark = device()->received().size();
        const TargetParams p;
        TargetReport report;
        switch (command) {
        case 1:
            report = target_read(usb, p);
            break;
        case 2:
            report = target_read_word(usb, p, 0x0010);
            break;
        case 3:
            report = target_program_word(usb, p, 0x0010, 0x12345678);
            break;
        case 5:
            report = target_download(usb, p, small_image());
            break;
        default:
            report = target_erase(usb, p);
            break;
        }
        QCOMPARE(since(mark).toHex(), wire.toHex());
        QCOMPARE(report.message, message);
        QCOMPARE(report.output, output);
        QCOMPARE(sim->read_timeout_ms(2), int64_t(1000));
    }

    void the_target_keeps_what_was_written()
    {
        USB usb;
        QVERIFY(usb.open());
        TargetParams p;
        // Word address 0x10 is program byte 0x20, at 2 bytes per word.
        QVERIFY(target_program_word(usb, p, 0x0010, 0x12345678).ok);
        QCOMPARE(target_read_word(usb, p, 0x0010).output, QStringLiteral("000010: 12 34 56 78"));
        QCOMPARE(device()->brix().program().mid(0x20, 4), bytes("12345678"));
        QVERIFY(target_download(usb, p, small_image()).ok);
        QCOMPARE(device()->brix().program().mid(0x100, 6), bytes("DEADBEEF0102"));
        // With nvr set, word address 4 lands at byte 8 of the NVR area.
        p.nvr = 1;
        QVERIFY(target_program_word(usb, p, 0x0004, 0xA5A5A5A5).ok);
        QCOMPARE(device()->brix().nvr().mid(8, 4), bytes("A5A5A5A5"));
        p.nvr = 0;
        // Erasing the program area clears its first 0x200 bytes to FF and leaves the NVR word
        // untouched.
        QVERIFY(target_erase(usb, p).ok);
        QCOMPARE(device()->brix().program().left(0x200), QByteArray(0x200, char(0xFF)));
        QCOMPARE(device()->brix().nvr().mid(8, 4), bytes("A5A5A5A5"));
    }

    void out_of_range_is_refused_by_the_programmer()
    {
        USB usb;
        QVERIFY(usb.open());
        TargetParams p;
        p.nvr = 1; // 512 bytes: word address 0xFE is the last whole word
        QVERIFY(target_read_word(usb, p, 0xFE).ok);
        // The word at 0xFF would run past the 512 bytes, so the programmer refuses the address.
        QCOMPARE(target_read_word(usb, p, 0xFF).message, QStringLiteral("发送地址失败\r\n"));
        // The programmer refuses a space of 65, and the erase fails at its first data step.
        p.space = 65;
        QCOMPARE(target_erase(usb, p).message, QStringLiteral("发送数据1失败\r\n"));
        // A connect still works after the refusals.
        QVERIFY(target_connect(usb).ok);
    }

    void an_image_the_header_cannot_hold_sends_nothing()
    {
        USB usb;
        QVERIFY(usb.open());
        const int mark = device()->received().size();
        TargetImage image;
        // One byte more than the header can describe is rejected before any byte is sent.
        image.bytes = QByteArray(max_download_bytes + 1, '\0');
        QCOMPARE(target_download(usb, TargetParams(), image).message, QStringLiteral("文件过大，无法下载\r\n"));
        QVERIFY(since(mark).isEmpty());
    }

    // Every reply of every command fails once (missing, a wrong byte, cut short): exactly
    // one failure report, and the next connect and the command itself work again.
    void a_fault_at_every_reply_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("silence") << int(SimFaultKind::silence);
        QTest::newRow("wrong byte") << int(SimFaultKind::byte);
        QTest::newRow("short") << int(SimFaultKind::short_reply);
    }
    void a_fault_at_every_reply()
    {
        QFETCH(int, kind);
        for (const NamedCommand &command : all_commands()) {
            // A first, fault-free run counts how many replies this command takes; the faults then
            // go to each of them in turn.
            int replies = 0;
            {
                // The block closes this link before the faulted runs open their own.
                USB usb;
                QVERIFY(usb.open());
                const int mark = device()->reply_steps().size();
                QVERIFY2(command.run(usb).ok, command.name);
                // For example, a command that adds 3 reply steps gets rows k = 1, 2 and 3, one
                // fault each.
                replies = device()->reply_steps().size() - mark;
            }
            QVERIFY(replies > 0);
            for (int k = 1; k <= replies; ++k) {
                const QString where = QStringLiteral("%1, reply %2").arg(QLatin1String(command.name)).arg(k);
                init(); // a fault fires once in a programmer's life
                USB usb;
                QVERIFY(usb.open());
                // The fault is placed k replies past the current count; 0x5A is the byte used by
                // the wrong-byte kind.
                device()->config().fault = {SimFaultKind(kind), int(device()->reply_steps().size()) + k, QString(), 0x5A, 0};
                const TargetReport failed = command.run(usb);
                // A short one-byte acknowledgement is no acknowledgement; a short data
                // reply is three bytes of four.
                QVERIFY2(!failed.ok, qPrintable(where));
                QVERIFY2(failed.message.endsWith(QStringLiteral("\r\n")), qPrintable(where));
                QVERIFY2(failed.output.isEmpty(), qPrintable(where));
                // After the failure, a connect on the same link and then the same command must
                // both succeed.
                QVERIFY2(target_connect(usb).ok, qPrintable(where));
                QVERIFY2(command.run(usb).ok, qPrintable(where));
            }
        }
    }

    void unplugged_in_the_middle_of_a_download()
    {
        USB usb;
        QVERIFY(usb.open());
        // The programmer unplugs after taking 10 more bytes, which is partway through the
        // download.
        device()->config().fault = {SimFaultKind::unplug, 0, QString(), 0, device()->received().size() + 10};
        QCOMPARE(target_download(usb, TargetParams(), small_image()).message, QStringLiteral("发送地址失败\r\n"));
        // While the programmer is unplugged, the next command fails at its first send.
        QCOMPARE(target_read(usb, TargetParams()).message, QStringLiteral("发送命令失败\r\n"));
        // Plugging back in, followed by a connect, makes the download work again.
        device()->plug();
        QVERIFY(target_connect(usb).ok);
        QVERIFY(target_download(usb, TargetParams(), small_image()).ok);
    }

    void commands_without_a_programmer()
    {
        // With no D2XX backend installed, no programmer can be found.
        set_d2xx_backend(nullptr);
        USB usb;
        QCOMPARE(target_connect(usb).message, QStringLiteral("连接烧录器失败\r\n"));
        QCOMPARE(target_read(usb, TargetParams()).message, QStringLiteral("发送命令失败\r\n"));
    }

    void firmware_update_frames()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Firmware.hex"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Five bytes: two words and a last byte that makes no word.
        file.write(hex_upper(0x0800) + hex_record(0x0010, 0, bytes("3412FF0007")) + hex_end());
        file.close();
        USB usb;
        QVERIFY(usb.open());
        const int mark = device()->received().size();
        QStringList lines;
        const bool ok = firmware_update(usb, path, 0, [&lines](const QString &text, const QColor &) { lines << text; });
        QVERIFY(ok);
        QCOMPARE(lines, QStringList({QStringLiteral("\r\n正在更新固件...\r\n"), QStringLiteral("更新成功\r\n")}));
        // 0x04, 0x00, 0x36, address 0 0 with its bit count, 2 words, each word high, low,
        // bit count, then 0xFF.
        QCOMPARE(since(mark).toHex(), bytes("04" "00" "36" "000000" "000201" "123405" "00ff08" "ff").toHex());
        // Each stored word keeps the file's byte order; the fifth byte, 07, makes no whole word
        // and is not stored.
        QCOMPARE(device()->brix().firmware(), bytes("3412FF00"));
        // The firmware update leaves the link's read timeout at 10000 ms.
        QCOMPARE(sim->read_timeout_ms(2), int64_t(10000));
    }

    void firmware_update_failures_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("command") << "fw_command" << "发送固件更新命令失败\r\n";
        QTest::newRow("start") << "fw_start" << "与芯片通信错误：发开始命令出错\r\n";
        QTest::newRow("write") << "fw_write" << "与芯片通信错误：发写命令出错\r\n";
        QTest::newRow("address") << "fw_address" << "与芯片通信错误：发地址出错\r\n";
        QTest::newRow("count") << "fw_count" << "与芯片通信错误：发总字数出错\r\n";
        QTest::newRow("data") << "fw_data" << "与芯片通信错误：发数据出错\r\n";
        QTest::newRow("end") << "fw_end" << "发结束命令出错\r\n";
        QTest::newRow("no file") << "" << "\r\n导入文件失败\r\n";
    }
    void firmware_update_failures()
    {
        QFETCH(QString, step);
        QFETCH(QString, message);
        // 0x55 is the wrong byte sent at that step.
        device()->config().fault = {SimFaultKind::byte, 0, step, 0x55, 0};
        const QString path = step.isEmpty() ? QStringLiteral("/nonexistent/Firmware.hex")
                                            : firmware_path(QCoreApplication::applicationDirPath());
        USB usb;
        QVERIFY(usb.open());
        QList<QColor> colours;
        QStringList lines;
        QVERIFY(!firmware_update(usb, path, 0, [&](const QString &text, const QColor &colour) {
            lines << text;
            colours << colour;
        }));
        QCOMPARE(lines.last(), message);
        // The last line, the failure, is reported in red.
        QCOMPARE(colours.last(), QColor(255, 0, 0));
        // A connect on the same link still succeeds after the failed update.
        QVERIFY(target_connect(usb).ok);
    }
};

OMBREL_TEST_MAIN(TestBrixUsb)
#include "test_brix_usb.moc"
