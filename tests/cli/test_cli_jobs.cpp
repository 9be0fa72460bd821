// ombrel-cli download, verify and options as separate processes against the emulator:
// what they refuse before the programmer hears anything, their exit status, the options
// file they print.
#include <QProcess>
#include <QtTest>

#include "config/program_files.h"
#include "support/test_home.h"

namespace {

struct Run {
    int exit_code = -1;
    QString out;
    QString trace;

    int errors() const { return out.count(QStringLiteral("error: ")); }
};

void write_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QString english(const char *key)
{
    static ProgramFiles files(QCoreApplication::applicationDirPath());
    files.use_english(true);
    return files.text(QLatin1String(key));
}

} // namespace

class TestCliJobs : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    QString sample() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/samples/sample.hex"); }

    // Runs ombrel-cli with the emulator (configured by sim_ini when given), tracing every
    // USB call.
    Run cli(const QStringList &arguments, const QByteArray &sim_ini = QByteArray()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"OMBREL_PROGRAMMER", "OMBREL_TRACE", "OMBREL_SIM"})
            env.remove(QLatin1String(name));
        if (!sim_ini.isEmpty()) {
            write_file(path("sim.ini"), sim_ini);
            env.insert(QStringLiteral("OMBREL_SIM"), path("sim.ini"));
        }
        const QString trace = path("trace.txt");
        QFile::remove(trace);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ombrel-cli"),
                      arguments + QStringList{QStringLiteral("--programmer=sim"), QStringLiteral("--lang=en"),
                                              QStringLiteral("--trace"), trace});
        Run run;
        if (!process.waitForFinished(120000))
            return run;
        run.exit_code = process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        QFile t(trace);
        if (t.open(QIODevice::ReadOnly))
            run.trace = QString::fromUtf8(t.readAll());
        return run;
    }

private slots:
    // A refused input stops the command before the programmer is opened: status 2, the
    // reason in one error line (a refused option in the dialog's own words), no USB call.
    void refused_before_anything_is_sent_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QByteArray>("voice");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("said");
        const QStringList download{"download", "--chip", "ZKD-4001", "--options", "OPTIONS"};
        QTest::newRow("option the dialog refuses")
            << download << QByteArray("[flash]\ntemp_calibration=1\ntemp_address=3FD\n") << QByteArray() << 2
            << english("offline_dialog_otp/temp");
        QTest::newRow("verify, the same option")
            << QStringList{"verify", "--chip", "ZKD-4001", "--options", "OPTIONS"}
            << QByteArray("[flash]\ntemp_calibration=1\ntemp_address=3FD\n") << QByteArray() << 2
            << english("offline_dialog_otp/temp");
        QTest::newRow("unknown key") << download << QByteArray("[flash]\n\ntemp_adress=3FC\n") << QByteArray() << 2
                                     << "options.ini: line 3: unknown key temp_adress in [flash]";
        QTest::newRow("voice file over 256 KiB")
            << QStringList{"download", "--chip", "ZKD-4004", "--voice", "VOICE"} << QByteArray()
            << QByteArray(0x40001, '\x01') << 2 << english("MESSAGEBOX/file_size_over");
        QTest::newRow("voice data for a chip without")
            << QStringList{"download", "--chip", "ZKC-3001", "--voice", "VOICE"} << QByteArray() << QByteArray(16, 1)
            << 2 << "ZKC-3001 takes no voice data";
        QTest::newRow("user-data file missing")
            << download << QByteArray("[flash]\nuser_data_burn=1\nuser_data_file=absent.txt\n") << QByteArray() << 2
            << english("MESSAGEBOX/file_open_fail");
        QTest::newRow("channels not offered") << QStringList{"verify", "--chip", "ZKD-4001", "--channels", "2,4"}
                                              << QByteArray() << QByteArray() << 1 << "--channels takes all, 1,3 or 1";
        QTest::newRow("no program named") << QStringList{"download", "--chip", "ZKD-4001", "--stats"} << QByteArray()
                                          << QByteArray() << 1 << "--hex FILE names the program";
    }
    void refused_before_anything_is_sent()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, options);
        QFETCH(QByteArray, voice);
        QFETCH(int, exit_code);
        QFETCH(QString, said);
        write_file(path("options.ini"), options);
        write_file(path("voice.bin"), voice);
        arguments.replaceInStrings(QStringLiteral("OPTIONS"), path("options.ini"));
        arguments.replaceInStrings(QStringLiteral("VOICE"), path("voice.bin"));
        if (!arguments.contains(QStringLiteral("--stats")))
            arguments << QStringLiteral("--hex") << sample();
        const Run run = cli(arguments);
        QCOMPARE(run.exit_code, exit_code);
        QCOMPARE(run.errors(), 1);
        QVERIFY2(run.out.contains(QStringLiteral("error: ") + said) ||
                     run.out.contains(QStringLiteral("error: ") + dir.path() + QLatin1Char('/') + said),
                 qPrintable(run.out));
        QCOMPARE(run.trace, QString());
    }

    // The window's own checks of the record come after the connection and the program,
    // and stop the download before the record is sent.
    void record_refused_by_the_window_checks()
    {
        write_file(path("options.ini"), "[flash]\ntemp_calibration=1\ntemp_address=100\n");
        const Run run = cli({"download", "--chip", "ZKC-3001", "--hex", sample(), "--options", path("options.ini")});
        QCOMPARE(run.exit_code, 2);
        QCOMPARE(run.errors(), 1);
        QVERIFY2(run.out.contains(QStringLiteral("error: ") + english("OPERATION_TIPS/tem_ca_over")), qPrintable(run.out));
        QVERIFY(run.out.contains(english("OPERATION_TIPS/current_chip")));
        QVERIFY(!run.out.contains(english("OPERATION_TIPS/load_burnner")));
        QVERIFY(run.trace.contains(QStringLiteral("FT_Open")));
    }

    void options_prints_a_file_to_start_from()
    {
        const Run flash = cli({"options", "--chip", "ZKD-4003"});
        QCOMPARE(flash.exit_code, 0);
        QVERIFY(flash.out.contains(QStringLiteral("\n[flash]\n")));
        QVERIFY(flash.out.contains(QStringLiteral("\nsram=none\n")));
        QVERIFY(!flash.out.contains(QStringLiteral("voice")));
        QCOMPARE(flash.trace, QString());
        const Run otp = cli({"options", "--chip", "ZKO-0810"});
        QVERIFY(otp.out.contains(QStringLiteral("\n[otp]\n")));
        QVERIFY(otp.out.contains(QStringLiteral("one of 1% 1.5% 2%")));
        QCOMPARE(cli({"options", "--chip", "ZKO-0810", "extra"}).exit_code, 1);
    }
};

OMBREL_TEST_MAIN(TestCliJobs)
#include "test_cli_jobs.moc"
