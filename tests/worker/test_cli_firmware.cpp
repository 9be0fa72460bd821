// ombrel-cli firmware-update, clear, hw-version and custom-data against the emulator, one
// process after the other on a programmer that keeps its memory in a storage file: what
// they print and their exit status.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "support/test_home.h"

#include "firmware_files.h"

// Each test runs ombrel-cli as a child process; commands within one test share one storage file,
// so one process meets what an earlier one left in the emulated programmer.
class TestCliFirmware : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // The result of one run: code stays -1 when the process does not finish within a minute, and
    // out holds standard output only.
    struct Run {
        int code = -1;
        QString out;
    };

    // One command, in English, on the emulator configured by sim_ini.
    Run cli(const QStringList &arguments, const QByteArray &sim_ini)
    {
        // The emulator configuration is rewritten at the same path before every run, so each
        // command sees only the sim_ini it is given.
        const QString ini = dir.filePath(QStringLiteral("sim.ini"));
        write_file(ini, sim_ini);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removing these keeps values set in the environment that runs the tests from reaching the
        // child; OMBREL_SIM names the ini just written.
        env.remove(QStringLiteral("OMBREL_PROGRAMMER"));
        env.remove(QStringLiteral("OMBREL_TRACE"));
        env.insert(QStringLiteral("OMBREL_SIM"), ini);
        QProcess process;
        process.setProcessEnvironment(env);
        // --programmer=sim and --lang=en follow the caller's arguments, so the child prints the
        // English texts the tests look for.
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ombrel-cli"),
                      arguments + QStringList{QStringLiteral("--programmer=sim"), QStringLiteral("--lang=en")});
        Run run;
        // A timeout returns without reading output, leaving code at -1, which no expected exit
        // code of 0, 1 or 2 matches.
        if (!process.waitForFinished(60000))
            return run;
        run.code = process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        return run;
    }

    QByteArray storage_ini(const QByteArray &more = QByteArray())
    {
        // Every ini built here names the same programmer.bin in the temporary folder, so
        // successive processes share the programmer's memory; more follows the device section.
        return "[device]\nstorage=" + QFile::encodeName(dir.filePath(QStringLiteral("programmer.bin"))) + "\n" + more;
    }

private slots:
    // Runs before each test function, so stored programmer memory from one test never carries into
    // the next.
    void init() { QFile::remove(dir.filePath(QStringLiteral("programmer.bin"))); }

    // An old programmer updated by one process is found updated by the next.
    void firmware_update_then_connect()
    {
        const QString firmware = dir.filePath(QStringLiteral("firmware"));
        QVERIFY(write_synthetic_firmware(firmware));
        // The programmer starts with firmware_version=3 and updated_firmware_version=416; the
        // later connect expects 4.16_02, showing the update persisted through the storage file.
        const QByteArray ini = storage_ini("[status]\nfirmware_version=3\nupdated_firmware_version=416\n");
        const Run update = cli({"firmware-update", "--dir", firmware, "--chip", "ZKA-1001"}, ini);
        QCOMPARE(update.code, 0);
        QVERIFY2(update.out.contains(QStringLiteral("Firmware update successful!")), qPrintable(update.out));
        // The success text alone is not enough: any error: line means a step failed along the way.
        QCOMPARE(update.out.count(QStringLiteral("error:")), 0);
        const Run connect = cli({"connect", "--chip", "ZKA-1001"}, ini);
        QVERIFY2(connect.out.contains(QStringLiteral("Firmware version: 4.16_02")), qPrintable(connect.out));
    }

    void firmware_update_exit_codes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("sim_ini");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("contains");
        // Exit code 2 when the firmware files cannot be loaded; 1 when the emulator's fault
        // section targets the switch_over step or --dir has no value.
        QTest::newRow("no firmware files: refused") << QStringList{"firmware-update", "--dir", "/nonexistent/firmware"}
                                                    << QByteArray() << 2 << "error: Loading the main firmware file failed!";
        QTest::newRow("programmer fails the switch-over")
            << QStringList{"firmware-update"} << QByteArray("[fault]\nkind=byte\nbyte=0x00\nstep=switch_over\n") << 1
            << "error: Firmware update failed";
        QTest::newRow("--dir without a folder") << QStringList{"firmware-update", "--dir"} << QByteArray() << 1
                                                << "error: --dir takes";
    }
    void firmware_update_exit_codes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, sim_ini);
        QFETCH(int, code);
        QFETCH(QString, contains);
        const QString firmware = dir.filePath(QStringLiteral("firmware"));
        QVERIFY(write_synthetic_firmware(firmware));
        // Only the bare firmware-update row gets the synthetic folder; the other rows keep their
        // own arguments.
        if (arguments == QStringList{"firmware-update"})
            arguments << "--dir" << firmware;
        const Run run = cli(arguments, sim_ini);
        QCOMPARE(run.code, code);
        QVERIFY2(run.out.contains(contains), qPrintable(run.out));
    }

    // The hardware version written, seen by the next connection, cleared; custom data of an
    // empty programmer refused, of a download without custom data listed as none; clearing
    // the programmer succeeds and leaves no custom data to read.
    void maintenance_commands()
    {
        const QByteArray ini = storage_ini();
        // Version 4.1 must come back as v4.01 from a new process, read from the storage file.
        Run run = cli({"hw-version", "set", "4.1"}, ini);
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.contains(QStringLiteral("Hardware version written.")), qPrintable(run.out));
        run = cli({"connect"}, ini);
        QVERIFY2(run.out.contains(QStringLiteral("Hardware version: v4.01")), qPrintable(run.out));
        run = cli({"hw-version", "clear"}, ini);
        QCOMPARE(run.code, 0);
        run = cli({"connect"}, ini);
        // After clearing, the version text is empty, so the line ends straight after the label.
        QVERIFY2(run.out.contains(QStringLiteral("Hardware version: \n")), qPrintable(run.out));

        // No project has been downloaded yet, so reading custom data fails with exit code 1.
        run = cli({"custom-data"}, ini);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.out.contains(QStringLiteral("error: Reading the custom data failed!")), qPrintable(run.out));
        // A download with the dialog's opening options, which leave custom data off.
        const QString sample = QCoreApplication::applicationDirPath() + QStringLiteral("/samples/sample.hex");
        run = cli({"download", "--hex", sample, "--chip", "ZKD-4003"}, ini);
        QCOMPARE(run.code, 0);
        run = cli({"custom-data", "--chip", "ZKD-4003"}, ini);
        QCOMPARE(run.code, 0);
        // The chip name stands on its own line before the message that there is no custom data.
        QVERIFY2(run.out.startsWith(QStringLiteral("ZKD-4003\nThe programmer holds no custom data.")), qPrintable(run.out));
        run = cli({"clear"}, ini);
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.contains(QStringLiteral("The programmer has been cleared.")), qPrintable(run.out));
        // The cleared programmer again has nothing to read, giving exit code 1 as before any
        // download.
        run = cli({"custom-data"}, ini);
        QCOMPARE(run.code, 1);

        // 5.0 is refused as an argument, so the output begins with the usage error rather than a
        // failure report.
        run = cli({"hw-version", "set", "5.0"}, ini);
        QCOMPARE(run.code, 1);
        QVERIFY2(run.out.startsWith(QStringLiteral("error: hw-version takes")), qPrintable(run.out));
        // This ini has no storage line, so the shared memory file is not involved; its fault
        // targets the hw_version step.
        run = cli({"hw-version", "clear"}, QByteArray("[fault]\nkind=byte\nbyte=0x36\nstep=hw_version\n"));
        QCOMPARE(run.code, 1);
        QVERIFY2(run.out.contains(QStringLiteral("error: Clearing the hardware version failed!")), qPrintable(run.out));
    }
};

OMBREL_TEST_MAIN(TestCliFirmware)
#include "test_cli_firmware.moc"
