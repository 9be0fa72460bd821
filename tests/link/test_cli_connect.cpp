// Choosing the programmer backend, ombrel-cli connect on the emulator (the report in the
// chosen language and the exit code), and the USB bridge list of real programmers.
#include <QProcess>
#include <QtTest>

#include "backends/programmer_backends.h"

#include "support/test_home.h"

// Runs the built ombrel-cli as a child process for the connect and udev-rule rows, and calls the
// backend choice functions in-process. dir lives as long as the test object and holds the emulator
// file a row writes.
class TestCliConnect : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void chosen_backend_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<QString>("chosen");
        // With neither argument nor OMBREL_PROGRAMMER the choice falls to ftdi; a --programmer
        // flag lacking its value falls back the same way.
        QTest::newRow("installed default") << QStringList{"Ombrel"} << QByteArray() << "ftdi";
        QTest::newRow("environment") << QStringList{"Ombrel"} << QByteArray("sim") << "sim";
        QTest::newRow("argument wins") << QStringList{"Ombrel", "--programmer=ftdi"} << QByteArray("sim") << "ftdi";
        QTest::newRow("argument, two words") << QStringList{"Ombrel", "--programmer", "sim"} << QByteArray() << "sim";
        QTest::newRow("flag without value") << QStringList{"Ombrel", "--programmer"} << QByteArray() << "ftdi";
    }
    void chosen_backend()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, environment);
        QFETCH(QString, chosen);
        // Each row sets or clears the variable itself, so the result does not depend on the order
        // the rows run in.
        if (environment.isEmpty())
            qunsetenv("OMBREL_PROGRAMMER");
        else
            qputenv("OMBREL_PROGRAMMER", environment);
        QCOMPARE(chosen_programmer(programmer_from_arguments(arguments)), chosen);
        // Cleared after the comparison so the variable does not reach later tests in this process.
        qunsetenv("OMBREL_PROGRAMMER");
    }

    void connect_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("sim_ini");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<int>("error_lines");
        QTest::addColumn<QString>("contains");
        // exit_code is the child's exit status, error_lines how many "error:" substrings its
        // standard output holds, and contains a text that output must include.
        QTest::newRow("full report") << QStringList{"--programmer=sim", "--lang", "en", "--chip", "ZKO-0810"}
                                     << QByteArray() << 0 << 0 << "Firmware version: 4.12_01";
        QTest::newRow("Chinese report, flash firmware") << QStringList{"--programmer", "sim", "--lang", "zh", "--chip", "ZKA-1001"}
                                                        << QByteArray() << 0 << 0 << QString::fromUtf8("固件版本：4.12_02");
        QTest::newRow("VPP fault is an error") << QStringList{"--programmer=sim", "--lang=en"}
                                               << QByteArray("[status]\nvpp_fault=0xFE\n") << 1 << 1
                                               << "error: The programming voltage";
        QTest::newRow("no programmer") << QStringList{"--programmer=sim", "--lang=en"}
                                       << QByteArray("[fault]\nkind=unplug\nunplug_after=0\n") << 1 << 1
                                       << "error: Cannot connect";
        QTest::newRow("unknown backend") << QStringList{"--programmer=usb3"} << QByteArray() << 1 << 1
                                         << "error: --programmer takes sim or ftdi";
        // A row whose emulator file cannot be used must exit 1 with output naming the key
        // device/index.
        QTest::newRow("unusable emulator file") << QStringList{"--programmer=sim"} << QByteArray("[device]\nindex=9\n")
                                                << 1 << 1 << "device/index";
    }
    void connect()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, sim_ini);
        QFETCH(int, exit_code);
        QFETCH(int, error_lines);
        QFETCH(QString, contains);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removes these variables inherited from the test's own environment, so the child sees
        // only what the row sets.
        env.remove(QStringLiteral("OMBREL_PROGRAMMER"));
        env.remove(QStringLiteral("OMBREL_TRACE"));
        env.remove(QStringLiteral("OMBREL_SIM"));
        // An empty sim_ini leaves OMBREL_SIM unset; otherwise the file is rewritten with Truncate,
        // so no earlier row's contents remain.
        if (!sim_ini.isEmpty()) {
            const QString path = dir.filePath(QStringLiteral("sim.ini"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(sim_ini);
            env.insert(QStringLiteral("OMBREL_SIM"), path);
        }
        QProcess cli;
        cli.setProcessEnvironment(env);
        // The tool is looked for beside the test binary, and "connect" is put before each row's
        // arguments.
        cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ombrel-cli"),
                  QStringList{QStringLiteral("connect")} + arguments);
        // Allows the child up to 60 seconds; if it has not finished by then the row fails.
        QVERIFY(cli.waitForFinished(60000));
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        QCOMPARE(cli.exitCode(), exit_code);
        QCOMPARE(out.count(QStringLiteral("error:")), error_lines);
        // On failure the whole output is printed, showing why the text was missing.
        QVERIFY2(out.contains(contains), qPrintable(out));
    }

    // The bridges real programmers are looked for on, extended from the environment: the
    // udev rule covers them, and a malformed entry stops before anything is opened.
    void usb_bridge_list_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("usb_ids");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("contains");
        // The first row sets OMBREL_USB_IDS to an empty value and expects the built-in product
        // list in the rule; "1d50:6002:2" adds its own vendor and product match, while "1d50" and
        // "1d50:x" are rejected with exit 1, the last even on a connect.
        QTest::newRow("the built-in bridges") << QStringList{"udev-rule"} << QByteArray() << 0
                                              << "ATTRS{idProduct}==\"6001|6010|6011|6014|6015\"";
        QTest::newRow("a product id of our own") << QStringList{"udev-rule"} << QByteArray("1d50:6002:2") << 0
                                                 << "ATTRS{idVendor}==\"1d50\", ATTRS{idProduct}==\"6002\"";
        QTest::newRow("malformed, for the rule") << QStringList{"udev-rule"} << QByteArray("1d50") << 1
                                                 << "error: OMBREL_USB_IDS: \"1d50\"";
        QTest::newRow("malformed, for a connection") << QStringList{"connect", "--programmer=ftdi"} << QByteArray("1d50:x")
                                                     << 1 << "error: OMBREL_USB_IDS: \"1d50:x\"";
    }
    void usb_bridge_list()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, usb_ids);
        QFETCH(int, exit_code);
        QFETCH(QString, contains);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("OMBREL_PROGRAMMER"));
        env.remove(QStringLiteral("OMBREL_TRACE"));
        // Always inserted, even when empty, unlike OMBREL_SIM in connect.
        env.insert(QStringLiteral("OMBREL_USB_IDS"), QString::fromLatin1(usb_ids));
        QProcess cli;
        cli.setProcessEnvironment(env);
        // Arguments go to the tool as they stand: these rows name their own subcommand.
        cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ombrel-cli"), arguments);
        QVERIFY(cli.waitForFinished(60000));
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        QCOMPARE(cli.exitCode(), exit_code);
        QVERIFY2(out.contains(contains), qPrintable(out));
    }
};

OMBREL_TEST_MAIN(TestCliConnect)
#include "test_cli_connect.moc"
