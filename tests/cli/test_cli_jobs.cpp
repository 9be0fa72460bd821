// ombrel-cli download, verify and options as separate processes against the emulator:
// what they refuse before the programmer hears anything, their exit status, the options
// file they print.
#include <QtTest>

#include "cli_process.h"
#include "config/program_files.h"
#include "support/test_home.h"

namespace {

// Result of one ombrel-cli run: exit_code stays -1 unless set from the process, out holds its
// printed output, and trace holds the trace file's text, or stays empty when no trace file was
// written.
struct Run {
    int exit_code = -1;
    QString out;
    QString trace;

    // Counts "error: " prefixes in the output; refusals are expected to print exactly one such
    // line, and successful runs none.
    int errors() const { return out.count(QStringLiteral("error: ")); }
};

// The ProgramFiles instance is built once from the test binary's folder and reused;
// use_english(true) is set on each call, so the text returned matches what the CLI prints under
// --lang=en.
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

    // All files live in one temporary folder shared by every test in this object, so files such as
    // options.ini and trace.txt are overwritten from row to row.
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    QString sample() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/samples/sample.hex"); }

    // Runs ombrel-cli with the emulator (configured by sim_ini when given), tracing every
    // USB call.
    Run cli(const QStringList &arguments, const QByteArray &sim_ini = QByteArray()) const
    {
        // Stays empty when no emulator settings are given, and run_cli then receives an empty
        // path.
        QString sim_file;
        if (!sim_ini.isEmpty()) {
            sim_file = path("sim.ini");
            write_test_file(sim_file, sim_ini);
        }
        const QString trace = path("trace.txt");
        // Removing the old trace keeps a previous run's calls from being read as this run's; if
        // the CLI writes no trace, the open below fails and run.trace stays empty.
        QFile::remove(trace);
        // These options are appended after the caller's arguments, so every run uses the emulator,
        // English messages and a trace.
        const QStringList common{QStringLiteral("--programmer=sim"), QStringLiteral("--lang=en"),
                                 QStringLiteral("--trace"), trace};
        const CliRun ran = run_cli(arguments + common, sim_file);
        Run run;
        run.exit_code = ran.exit_code;
        run.out = ran.out;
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
        // The temp_address value 3FD is refused while the options are read, with the dialog's own
        // message for that key.
        QTest::newRow("option the dialog refuses")
            << download << QByteArray("[flash]\ntemp_calibration=1\ntemp_address=3FD\n") << QByteArray() << 2
            << english("offline_dialog_otp/temp");
        QTest::newRow("verify, the same option")
            << QStringList{"verify", "--chip", "ZKD-4001", "--options", "OPTIONS"}
            << QByteArray("[flash]\ntemp_calibration=1\ntemp_address=3FD\n") << QByteArray() << 2
            << english("offline_dialog_otp/temp");
        QTest::newRow("unknown key") << download << QByteArray("[flash]\n\ntemp_adress=3FC\n") << QByteArray() << 2
                                     << "options.ini: line 3: unknown key temp_adress in [flash]";
        // 0x40001 is 262145 bytes, one byte over 256 KiB (262144).
        QTest::newRow("voice file over 256 KiB")
            << QStringList{"download", "--chip", "ZKD-4004", "--voice", "VOICE"} << QByteArray()
            << QByteArray(0x40001, '\x01') << 2 << english("MESSAGEBOX/file_size_over");
        QTest::newRow("voice data for a chip without")
            << QStringList{"download", "--chip", "ZKC-3001", "--voice", "VOICE"} << QByteArray() << QByteArray(16, 1)
            << 2 << "ZKC-3001 takes no voice data";
        QTest::newRow("user-data file missing")
            << download << QByteArray("[flash]\nuser_data_burn=1\nuser_data_file=absent.txt\n") << QByteArray() << 2
            << english("MESSAGEBOX/file_open_fail");
        // Usage errors such as an unoffered channel set exit with 1; refused inputs exit with 2.
        QTest::newRow("channels not offered") << QStringList{"verify", "--chip", "ZKD-4001", "--channels", "2,4"}
                                              << QByteArray() << QByteArray() << 1 << "--channels takes all, 1,3 or 1";
        // This is the only row that contains --stats, so no --hex is added to it further down, and
        // the command has no program named.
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
        // Both files are written on every row, even when empty, so each placeholder names an
        // existing file.
        write_test_file(path("options.ini"), options);
        write_test_file(path("voice.bin"), voice);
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
        // An empty trace means no USB call was made.
        QCOMPARE(run.trace, QString());
    }

    // The window's own checks of the record come after the connection and the program,
    // and stop the download before the record is sent.
    void record_refused_by_the_window_checks()
    {
        // Address 100 gets past option reading; ZKC-3001 refuses it only in the window checks that
        // run after connecting.
        write_test_file(path("options.ini"), "[flash]\ntemp_calibration=1\ntemp_address=100\n");
        const Run run = cli({"download", "--chip", "ZKC-3001", "--hex", sample(), "--options", path("options.ini")});
        QCOMPARE(run.exit_code, 2);
        QCOMPARE(run.errors(), 1);
        QVERIFY2(run.out.contains(QStringLiteral("error: ") + english("OPERATION_TIPS/tem_ca_over")), qPrintable(run.out));
        // The current_chip text shows that the connection happened, the missing load_burnner text
        // shows that the record was never sent, and FT_Open shows that the USB link was opened.
        QVERIFY(run.out.contains(english("OPERATION_TIPS/current_chip")));
        QVERIFY(!run.out.contains(english("OPERATION_TIPS/load_burnner")));
        QVERIFY(run.trace.contains(QStringLiteral("FT_Open")));
    }

    // A download in one process and a verification in the next meet the same programmer
    // through the emulator's storage file; the verification compares with the record a
    // download with the same options makes.
    void download_then_verify_in_another_process_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<bool>("voice");
        QTest::newRow("flash, byte-wide, banked") << "ZKD-4003" << QByteArray() << false;
        QTest::newRow("flash, word-wide") << "ZKA-1001" << QByteArray() << false;
        QTest::newRow("OTP, word-wide, options from a file")
            << "ZKO-1620" << QByteArray("[otp]\nfre_calibration=1\nfre_address=8000\naccuracy=1\naccuracy_percent=4%\n")
            << false;
        QTest::newRow("voice chip with voice data")
            << "ZKD-4004" << QByteArray("[flash]\ncustom_data=1\ncustom_address=1f000\nword1=00001000\n") << true;
    }
    void download_then_verify_in_another_process()
    {
        QFETCH(QString, chip);
        QFETCH(QByteArray, options);
        QFETCH(bool, voice);
        // Starting from no storage file means the verification can only match what this download
        // stored; both processes name the same file in their emulator settings.
        QFile::remove(path("programmer.store"));
        const QByteArray sim_ini = "[device]\nstorage=" + path("programmer.store").toUtf8() + "\n";
        QStringList job{"--chip", chip, "--hex", sample()};
        if (!options.isEmpty()) {
            write_test_file(path("options.ini"), options);
            job << "--options" << path("options.ini");
        }
        if (voice) {
            // 0x3FC40 is 261184 bytes, under the 256 KiB limit that the refusal test above
            // exceeds.
            write_test_file(path("voice.bin"), QByteArray(0x3FC40, '\x3C'));
            job << "--voice" << path("voice.bin");
        }
        const Run download = cli(QStringList{"download"} + job, sim_ini);
        QVERIFY2(download.exit_code == 0 && download.errors() == 0, qPrintable(download.out));
        // The verification reuses the same job, with the same options and voice file, so it
        // expects the same record the download produced.
        const Run verify = cli(QStringList{"verify", "--channels", "all"} + job, sim_ini);
        QVERIFY2(verify.exit_code == 0 && verify.errors() == 0, qPrintable(verify.out));
        // Each of the four channels must report that it has no errors.
        for (int k = 1; k <= 4; ++k)
            QVERIFY2(verify.out.contains(english(qPrintable(QStringLiteral("DATA_ERROR/chip%1_error_no").arg(k)))),
                     qPrintable(verify.out));
        // The voice data's own check, on the second channel.
        QCOMPARE(verify.out.count(english("DATA_ERROR/chip2_error_no")), voice ? 2 : 1);
        QVERIFY(!verify.out.contains(english("OPERATION_TIPS/load_burnner")));
    }

    // Stored bytes that read back wrong are listed, never a failure: ten address blocks per
    // channel, then one line that the listing stops.
    void verify_lists_differences_data()
    {
        QTest::addColumn<QString>("corrupt");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<QString>("channels");
        // The listing compares two bytes at a time.
        QTest::newRow("two bytes, all channels") << "5,0x3FFF" << 2 << "all";
        // Offsets 8 and 9 share the pair at 8, so they give one block.
        QTest::newRow("a pair counts once") << "8,9" << 1 << "1";
        QTest::newRow("exactly ten") << "0,2,4,6,8,10,12,14,16,18" << 10 << "1";
        // Eleven offsets in distinct pairs: only ten blocks are listed, followed by one
        // check_error_over_10 line for each verified channel.
        QTest::newRow("eleven, first and third channels") << "0,2,4,6,8,10,12,14,16,18,20" << 10 << "1,3";
    }
    void verify_lists_differences()
    {
        QFETCH(QString, corrupt);
        QFETCH(int, blocks);
        QFETCH(QString, channels);
        QFile::remove(path("programmer.store"));
        // The corrupt= line is added only for the verification, so the download stores clean data.
        const QByteArray store = "[device]\nstorage=" + path("programmer.store").toUtf8() + "\n";
        const QStringList job{"--chip", "ZKD-4003", "--hex", sample()};
        QCOMPARE(cli(QStringList{"download"} + job, store).exit_code, 0);
        const Run verify =
            cli(QStringList{"verify", "--channels", channels} + job, store + "corrupt=" + corrupt.toUtf8() + "\n");
        QVERIFY2(verify.exit_code == 0, qPrintable(verify.out));
        const QList<int> verified = channels == QLatin1String("all") ? QList<int>{1, 2, 3, 4}
                                    : channels == QLatin1String("1") ? QList<int>{1}
                                                                    : QList<int>{1, 3};
        // The expected count is blocks multiplied by verified channels, e.g. eleven offsets on
        // "1,3" gives 10 * 2 = 20 lines.
        QCOMPARE(verify.out.count(english("COMMUNICATION_ERROR/Verify_Wrong_Address")), blocks * verified.size());
        // Ten commas means eleven offsets, the only row that goes past the ten-block listing.
        QCOMPARE(verify.out.count(english("DATA_ERROR/check_error_over_10")),
                 corrupt.count(QLatin1Char(',')) == 10 ? verified.size() : 0);
        for (int k = 1; k <= 4; ++k) {
            const QString have = english(qPrintable(QStringLiteral("DATA_ERROR/chip%1_error_have").arg(k)));
            // The "has errors" text must appear for exactly the channels that were verified and no
            // others.
            QCOMPARE(verify.out.contains(have), verified.contains(k));
        }
        if (corrupt.startsWith(QLatin1String("5,"))) {
            QVERIFY(verify.out.contains(english("COMMUNICATION_ERROR/Verify_Wrong_Address") + QStringLiteral("0x0004\n")));
            QVERIFY(verify.out.contains(english("COMMUNICATION_ERROR/Verify_Wrong_Address") + QStringLiteral("0x3ffe\n")));
        }
    }

    // A programmer that lets the download down: status 1, one error line, and the
    // figures and the trace of what happened.
    void exchange_failure_with_figures_and_trace()
    {
        // The emulator goes silent at the end step, so the download fails after the program has
        // been sent.
        const Run run = cli({"download", "--chip", "ZKD-4003", "--hex", sample(), "--stats"},
                            "[fault]\nkind=silence\nstep=end\n");
        QCOMPARE(run.exit_code, 1);
        QCOMPARE(run.errors(), 1);
        QVERIFY2(run.out.contains(QStringLiteral("error: ") + english("COMMUNICATION_ERROR/offline_operate_end_error")),
                 qPrintable(run.out));
        // The download stops on the failure, so the verification step is never announced.
        QVERIFY(!run.out.contains(english("OPERATION_TIPS/verify_burner")));
        // Each --stats figure line must be printed even though the run failed.
        for (const char *figure : {"stats: D2XX calls: ", "stats: bytes: ", "stats: modelled transfer time: ",
                                   "stats: wire floor (bytes / bandwidth): ", "stats: modelled / floor: "})
            QVERIFY2(run.out.contains(QLatin1String(figure)), figure);
        // Every call with its virtual time; the program went in chunks.
        QVERIFY(run.trace.contains(
            QRegularExpression(QStringLiteral("\\n +\\d+ FT_Write\\(0, \\d{4}\\) wrote \\d{4} -> FT_OK \\| "))));
        QVERIFY(run.trace.endsWith(QStringLiteral("\n")));
    }

    void options_prints_a_file_to_start_from()
    {
        const Run flash = cli({"options", "--chip", "ZKD-4003"});
        QCOMPARE(flash.exit_code, 0);
        // ZKD-4003 gets a [flash] section with sram=none and no voice keys; the emulator is never
        // opened, so the trace stays empty.
        QVERIFY(flash.out.contains(QStringLiteral("\n[flash]\n")));
        QVERIFY(flash.out.contains(QStringLiteral("\nsram=none\n")));
        QVERIFY(!flash.out.contains(QStringLiteral("voice")));
        QCOMPARE(flash.trace, QString());
        const Run otp = cli({"options", "--chip", "ZKO-0810"});
        QVERIFY(otp.out.contains(QStringLiteral("\n[otp]\n")));
        // An OTP chip's template lists the accuracy percentages it accepts.
        QVERIFY(otp.out.contains(QStringLiteral("one of 1% 1.5% 2%")));
        // An extra positional argument is a usage error, status 1.
        QCOMPARE(cli({"options", "--chip", "ZKO-0810", "extra"}).exit_code, 1);
    }
};

OMBREL_TEST_MAIN(TestCliJobs)
#include "test_cli_jobs.moc"
