// brixtool-cli from a shell's point of view, against the emulated bootloader on a
// pseudo-terminal: what it prints and its exit status.
#include <QtTest>

#include "bootloader_fixture.h"
#include "hex_text.h"
#include "support/test_home.h"

namespace {

// status stays -1 when the process timed out or did not end normally.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Runs brixtool-cli from the test's own directory and waits up to 60 s; on time-out it kills the
// process and returns the default Run, with status -1 and empty output.
Run cli(const QStringList &arguments)
{
    QProcess process;
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/brixtool-cli"), arguments);
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash gives -1 rather than whatever exit code was left.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestBrixCli : public QObject {
    Q_OBJECT
    BootloaderFixture sim;
    // Holds the files that commands_that_succeed writes and reads back.
    QTemporaryDir dir;

    // Puts --port and the emulator's pseudo-terminal in front of the command's own arguments.
    QStringList on_port(const QStringList &rest) { return QStringList({QStringLiteral("--port"), sim.port()}) + rest; }

private slots:
    // Starts a new emulated bootloader before each test, so memory and faults do not carry over
    // from one test to the next.
    void init() { QVERIFY(sim.start()); }

    void commands_that_succeed()
    {
        Run r = cli(on_port({"connect"}));
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("连接成功\n"));
        QCOMPARE(cli(on_port({"write", "08000100", "cafe", "--mode", "half"})).status, 0);
        // The half-word written just before is read back at the same address written with a 0x
        // prefix, so both spellings of an address are accepted.
        r = cli(on_port({"read", "0x08000100", "--mode", "half"}));
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("读取成功\ncafe\n"));
        QCOMPARE(cli(on_port({"erase", "0"})).out, QStringLiteral("擦除成功\n"));
        QCOMPARE(cli(on_port({"protect", "wp0"})).out, QStringLiteral("操作成功\n"));

        // A file with upper address 0x0800 and one 16-byte record at offset 0, whose progress on
        // standard error reads 16 of 16 bytes.
        const QString hex = dir.filePath(QStringLiteral("small.hex"));
        QFile file(hex);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(hex_upper(0x0800) + hex_record(0x0000, 0, QByteArray::fromHex("00112233445566778899aabbccddeeff")) +
                   hex_end());
        file.close();
        r = cli(on_port({"download", hex}));
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("写入成功\n"));
        QVERIFY(r.err.contains(QStringLiteral("16 of 16 bytes")));

        const QString bin = dir.filePath(QStringLiteral("all.bin"));
        QCOMPARE(cli(on_port({"read-all", "--out", bin})).status, 0);
        QFile back(bin);
        QVERIFY(back.open(QIODevice::ReadOnly));
        const QByteArray all = back.readAll();
        // The dump has a fixed size, and its first 16 bytes are the ones just downloaded.
        QCOMPARE(all.size(), 0x1E600);
        QCOMPARE(all.left(16).toHex(), QByteArray("00112233445566778899aabbccddeeff"));
    }

    void failures_exit_with_1_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("address too high") << QStringList{"read", "1FFF8800", "--mode", "byte"} << "error: 地址错误\n";
        QTest::newRow("address typed wrong") << QStringList{"read", "08x0", "--mode", "byte"} << "error: 地址错误\n";
        QTest::newRow("value too wide") << QStringList{"write", "08000000", "123", "--mode", "byte"} << "error: 数据错误\n";
        QTest::newRow("word at the end") << QStringList{"read", "0801DFFF", "--mode", "word"}
                                         << "error: 该地址无法选择字写入方式\n";
        QTest::newRow("missing file") << QStringList{"download", "/nonexistent/app.hex"}
                                      << "error: 文件不存在或不能打开!\n";
    }
    // Refused input must give status 1, only the error line on standard error, nothing on standard
    // output, and nothing received by the emulator.
    void failures_exit_with_1()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        const Run r = cli(on_port(arguments));
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, error);
        QVERIFY(r.out.isEmpty());
        QVERIFY(sim.received().isEmpty());
    }

    void device_failures_exit_with_1()
    {
        // With the garbage fault set, connect fails with a receive error; the connect after it
        // succeeds.
        sim.device([](BootloaderDevice &d) { d.set_fault({BootFaultKind::garbage, 1}); });
        Run r = cli(on_port({"connect"}));
        QCOMPARE(r.status, 1);
        QCOMPARE(r.err, QStringLiteral("error: 接收异常\n"));
        QCOMPARE(cli(on_port({"connect"})).status, 0);
        // A port path that does not exist fails when it is opened, and the message starts with the
        // open error.
        r = cli({"--port", "/dev/ttyBRIX_NONE", "connect"});
        QCOMPARE(r.status, 1);
        QVERIFY(r.err.startsWith(QStringLiteral("error: 串口打开错误! 'OpenCom' failed")));
    }

    void usage_errors_exit_with_2_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no port") << QStringList{"connect"};
        QTest::newRow("no command") << QStringList{"--port", "/dev/null"};
        QTest::newRow("unknown command") << QStringList{"--port", "/dev/null", "reset"};
        QTest::newRow("unknown protection") << QStringList{"--port", "/dev/null", "protect", "rp3"};
        QTest::newRow("sector out of range") << QStringList{"--port", "/dev/null", "erase", "243"};
        QTest::newRow("no mode") << QStringList{"--port", "/dev/null", "read", "08000000"};
        QTest::newRow("read-all without --out") << QStringList{"--port", "/dev/null", "read-all"};
    }
    // Each row leaves out, misnames or puts out of range some part of the command line; the run
    // must exit with 2 and print the usage text on standard error.
    void usage_errors_exit_with_2()
    {
        QFETCH(QStringList, arguments);
        const Run r = cli(arguments);
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.contains(QStringLiteral("usage: brixtool-cli")));
    }
};

OMBREL_TEST_MAIN(TestBrixCli)
#include "test_brix_cli.moc"
