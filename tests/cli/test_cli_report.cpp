// ombrel-cli's JSON report, checked against its schema, and its own texts: --help of every
// command, --version and the manual page the build makes from them.
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include "cli/cli_process.h"
#include "cli/cli_report.h"
#include "config/report_colours.h"
#include "support/test_home.h"

namespace {

// The schema path is joined to OMBREL_SOURCE_DIR by literal concatenation at compile time, so the
// validator always reads the schema from the source tree, never from the build directory.
const QString schema = QStringLiteral(OMBREL_SOURCE_DIR "/data/schema/ombrel-cli-report.schema.json");

// The reports that fail the schema, each with the reason; empty when all pass. Debian's
// python3-jsonschema (scripts/deps) does the checking.
QString schema_failures(const QStringList &reports)
{
    // The validator gets the schema first and then every report path, so one interpreter run
    // checks a whole batch. Only its exit code decides the result, and its output is passed back
    // solely to explain a failure.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(OMBREL_SOURCE_DIR "/tests/cli/validate_report.py"), schema} + reports);
    // A process that fails to start also makes waitForFinished return false. A missing interpreter
    // therefore becomes this non-empty message, and the caller's isEmpty check fails instead of
    // passing.
    if (!python.waitForFinished(60000))
        return QStringLiteral("the validator did not finish");
    return python.exitCode() == 0 ? QString()
                                  : QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
}

// The command names of the overview's list.
QStringList command_names()
{
    // Parses the top-level help text. For example, "  download   Write…" gives "download", while a
    // wrapped description line indented three or more spaces is skipped.
    const CliRun help = run_cli({QStringLiteral("--help")});
    QStringList names;
    bool in_list = false;
    for (const QString &line : help.out.split(QLatin1Char('\n'))) {
        if (line == QLatin1String("Commands:")) {
            in_list = true;
        } else if (in_list && line.startsWith(QLatin1String("  ")) && !line.startsWith(QLatin1String("   "))) {
            // A list entry has exactly two leading spaces, and only its first word is taken as the
            // name.
            names << line.trimmed().section(QLatin1Char(' '), 0, 0);
        } else if (in_list && line.isEmpty()) {
            // The first empty line after "Commands:" closes the list. If help has no "Commands:"
            // line, the result is empty, which the size check in help_of_every_command catches.
            break;
        }
    }
    return names;
}

} // namespace

// All test functions share one temporary folder for the whole run, so a file left by one test is
// still there for the next. That is why the tests remove storage and trace files before reusing
// their names.
class TestCliReport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }
    // The sample image is looked up beside the test binary, not in the source tree.
    QString sample() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/samples/sample.hex"); }
    // Rewrites the same sim.ini on every call and returns its path. Each run therefore sees only
    // the settings it passes, never those of the run before.
    QString sim_ini(const QByteArray &text) const
    {
        write_test_file(path(QStringLiteral("sim.ini")), text);
        return path(QStringLiteral("sim.ini"));
    }

private slots:
    // The verification as the lines tell it: the channel comes from its heading, each
    // listed difference from its three lines, the verdicts from their keys; lines of
    // other channels or outside a channel are not differences.
    void report_follows_a_verification()
    {
        CliReport report;
        // Four headings are known, but the report is expected to hold only channels 1 to 3. H4
        // never appears in the lines below.
        report.set_channel_headings({"H1", "H2", "H3", "H4"});
        const QColor black = report_colour(ReportKind::progress);
        // Every line uses the progress colour and passes false as the last argument. Only key,
        // value and text vary between lines.
        const auto line = [&](const char *key, const char *value, const char *text = "") {
            report.add_message(QLatin1String(key), black, QLatin1String(text), QLatin1String(value), false);
        };
        // This line comes before any heading, so it is not counted for any channel. The three
        // channels expected below show that.
        line("COMMUNICATION_ERROR/Verify_Wrong_Address", "0x0004"); // before any heading
        line("", "", "H1");
        line("COMMUNICATION_ERROR/Verify_Wrong_Address", "0x0004");
        line("COMMUNICATION_ERROR/Verify_Write_Data", "a1b2");
        line("COMMUNICATION_ERROR/Verify_Read_Data", "5e4d");
        line("", "", "H3");
        line("COMMUNICATION_ERROR/Verify_Wrong_Address", "0x3ffe");
        line("COMMUNICATION_ERROR/Verify_Write_Data", "00ff");
        line("COMMUNICATION_ERROR/Verify_Read_Data", "ff00");
        // These keys arrive while H3 is the current heading, yet the expected verdicts show
        // chip2_error_no giving channel 2 "matches" and chip1_error_have giving channel 1
        // "differs". Verdicts follow the number in the key, not the heading. check_error_over_10
        // sets more_differences on channel 3 only.
        line("DATA_ERROR/check_error_over_10", "");
        line("DATA_ERROR/chip1_error_have", "");
        line("DATA_ERROR/chip3_error_have", "");
        line("DATA_ERROR/chip2_error_no", "");
        const QJsonObject json = report.to_json();
        const QJsonArray channels = json[QStringLiteral("verify")][QStringLiteral("channels")].toArray();
        QCOMPARE(channels.size(), 3);
        const struct {
            int channel;
            const char *verdict;
            qint64 address;
            const char *written;
            const char *read;
            bool more;
        } expected[] = {{1, "differs", 4, "a1b2", "5e4d", false},
                        {2, "matches", -1, "", "", false},
                        {3, "differs", 0x3ffe, "00ff", "ff00", true}};
        for (int i = 0; i < 3; ++i) {
            const QJsonObject c = channels[i].toObject();
            QCOMPARE(c[QStringLiteral("channel")].toInt(), expected[i].channel);
            QCOMPARE(c[QStringLiteral("verdict")].toString(), QLatin1String(expected[i].verdict));
            QCOMPARE(c[QStringLiteral("more_differences")].toBool(), expected[i].more);
            const QJsonArray listed = c[QStringLiteral("differences")].toArray();
            QCOMPARE(listed.size(), expected[i].address < 0 ? 0 : 1);
            if (listed.isEmpty())
                continue;
            QCOMPARE(qint64(listed[0][QStringLiteral("address")].toDouble()), expected[i].address);
            QCOMPARE(listed[0][QStringLiteral("written")].toString(), QLatin1String(expected[i].written));
            QCOMPARE(listed[0][QStringLiteral("read")].toString(), QLatin1String(expected[i].read));
        }
    }

    // Reports of a run that succeeded, one whose verification found differences, one that
    // failed and one refused at the command line all fit the schema and say what happened.
    void reports_fit_the_schema()
    {
        const QString store = path(QStringLiteral("programmer.bin"));
        // Removes any storage file left in the shared folder by another test, so the download
        // starts without earlier contents.
        QFile::remove(store);
        const QByteArray storage = "[device]\nstorage=" + store.toUtf8() + "\n";
        const QStringList job{"--chip", "ZKC-3001", "--hex", sample(), "--programmer", "sim", "--lang", "en"};
        const struct {
            const char *name;
            QStringList args;
            QByteArray ini;
            int status;
        } runs[] = {
            {"download.json", QStringList{"download", "--stats"} + job, storage, 0},
            {"verify.json", QStringList{"verify", "--channels", "1,3"} + job, storage + "corrupt=5,0x3FFF\n", 0},
            {"failed.json", QStringList{"download"} + job, "[fault]\nkind=silence\nstep=end\n", 1},
            {"unknown_chip.json", {"connect", "--chip", "NO-SUCH-CHIP", "--programmer", "sim"}, storage, 1},
            {"list.json", {"list", "--programmer", "sim"}, "[device]\ncount=2\nserials=A1,B2\n", 0},
        };
        QStringList written;
        for (const auto &run : runs) {
            const QString json = path(QLatin1String(run.name));
            // The --json option is appended after each run's own arguments, and every run gets its
            // own sim.ini and report file.
            const CliRun ran = run_cli(run.args + QStringList{"--json", json}, sim_ini(run.ini));
            QVERIFY2(ran.exit_code == run.status, qPrintable(ran.out));
            const QJsonObject report = read_json(json);
            QCOMPARE(report[QStringLiteral("exit_status")].toInt(), run.status);
            QCOMPARE(report[QStringLiteral("command")].toString(), run.args.first());
            // Every line printed is in the report, in order.
            QStringList texts;
            for (const QJsonValue &m : report[QStringLiteral("messages")].toArray())
                texts << (m[QStringLiteral("error")].toBool() ? QStringLiteral("error: ") : QString()) +
                             m[QStringLiteral("text")].toString();
            // Error messages are prefixed "error: " and all messages are joined with newlines plus
            // a final one. Standard output must match this exactly, so no printed line may be
            // missing from the report, doubled or reordered.
            QCOMPARE(texts.join(QLatin1Char('\n')) + QLatin1Char('\n'), ran.out);
            written << json;
        }
        const QJsonObject verify = read_json(path(QStringLiteral("verify.json")));
        const QJsonArray channels = verify[QStringLiteral("verify")][QStringLiteral("channels")].toArray();
        // --channels 1,3 must yield exactly two channel entries.
        QCOMPARE(channels.size(), 2);
        for (const QJsonValue &c : channels) {
            QCOMPARE(c[QStringLiteral("verdict")].toString(), QStringLiteral("differs"));
            const QJsonArray listed = c[QStringLiteral("differences")].toArray();
            QCOMPARE(listed.size(), 2);
            QCOMPARE(listed[0][QStringLiteral("address")].toInt(), 4);
            QCOMPARE(listed[1][QStringLiteral("address")].toInt(), 0x3ffe);
            // One byte of each pair reads back inverted.
            const QString was = listed[0][QStringLiteral("written")].toString();
            const QString read = listed[0][QStringLiteral("read")].toString();
            // The first two hex digits of the written and read values must be equal. The last two
            // must be bitwise complements. For example, written "a1b2" pairs with read "a14d",
            // because 0xb2 ^ 0xFF = 0x4d.
            QCOMPARE(was.left(2), read.left(2));
            QCOMPARE(was.mid(2).toInt(nullptr, 16) ^ 0xFF, read.mid(2).toInt(nullptr, 16));
        }
        const QJsonObject download = read_json(path(QStringLiteral("download.json")));
        QVERIFY(download[QStringLiteral("stats")][QStringLiteral("calls")].toInt() > 0);
        QCOMPARE(download[QStringLiteral("chip")].toString(), QStringLiteral("ZKC-3001"));
        // Start and end are compared as text, so the check depends on both being written in one
        // form that sorts in time order.
        QVERIFY(download[QStringLiteral("start")].toString() <= download[QStringLiteral("end")].toString());
        QVERIFY(read_json(path(QStringLiteral("unknown_chip.json")))[QStringLiteral("chip")].isNull());
        // All five reports go to the validator in a single call, which lists every report that
        // fails.
        const QString failures = schema_failures(written);
        QVERIFY2(failures.isEmpty(), qPrintable(failures));
    }

    // The schema is no rubber stamp: a report missing its exit status, or with a verdict
    // of its own, fails it.
    void schema_refuses_a_broken_report()
    {
        const QString json = path(QStringLiteral("good.json"));
        const QString store = path(QStringLiteral("broken.bin"));
        QFile::remove(store);
        const QByteArray storage = "[device]\nstorage=" + store.toUtf8() + "\n";
        const QStringList job{"--chip", "ZKC-3001", "--hex", sample(), "--programmer", "sim", "--json", json};
        QCOMPARE(run_cli(QStringList{"download"} + job, sim_ini(storage)).exit_code, 0);
        QCOMPARE(run_cli(QStringList{"verify"} + job, sim_ini(storage + "corrupt=5\n")).exit_code, 0);
        QVERIFY(schema_failures({json}).isEmpty());
        QFile f(json);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray good = f.readAll();
        const struct {
            const char *name;
            QByteArray from;
            QByteArray to;
        } breaks[] = {{"no_status.json", "\"exit_status\"", "\"status\""},
                      {"verdict.json", "\"verdict\": \"differs\"", "\"verdict\": \"bad\""}};
        for (const auto &b : breaks) {
            // The exact text, including the space after the colon, must occur in the written
            // report. Otherwise the replacement would change nothing and the negative test would
            // be empty.
            QVERIFY(good.contains(b.from));
            // Each broken file is made from a fresh copy of the good text, so it carries exactly
            // one break. Note that replace changes every occurrence of the pattern.
            write_test_file(path(QLatin1String(b.name)), QByteArray(good).replace(b.from, b.to));
            QVERIFY(!schema_failures({path(QLatin1String(b.name))}).isEmpty());
        }
    }

    // --json - puts the report alone on standard output and the lines on standard error.
    void report_on_standard_output()
    {
        const CliRun run = run_cli({"connect", "--chip", "ZKC-3001", "--programmer", "sim", "--lang", "en", "--json", "-"});
        QCOMPARE(run.exit_code, 0);
        QJsonParseError error;
        // Standard output must parse as one JSON document with no other printed lines mixed in.
        const QJsonObject report = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(report[QStringLiteral("command")].toString(), QStringLiteral("connect"));
        QVERIFY(run.err.contains(report[QStringLiteral("messages")].toArray().first()[QStringLiteral("text")].toString()));
    }

    // A report that cannot be written stops the command before the programmer is opened.
    void unwritable_report_path_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("missing folder") << "no/such/folder/report.json";
        QTest::newRow("a folder") << ".";
        // The "--json=" form is used so that an empty value still reaches the program as the
        // option's value.
        QTest::newRow("no name") << "";
    }
    void unwritable_report_path()
    {
        QFETCH(QString, json);
        const QString trace = path(QStringLiteral("trace.txt"));
        // The trace is removed first, so its absence after the run shows that this run never got
        // as far as writing it.
        QFile::remove(trace);
        const CliRun run = run_cli({"download", "--chip", "ZKC-3001", "--hex", sample(), "--programmer", "sim",
                                    "--trace", trace, "--json=" + (json.isEmpty() || json == "." ? json : path(json))});
        QCOMPARE(run.exit_code, 1);
        // Exactly one error line names --json.
        QCOMPARE(run.out.count(QStringLiteral("error: --json")), 1);
        QVERIFY(!QFile::exists(trace));
    }

    // Every command answers --help with its usage and the common options, and ends with 0.
    void help_of_every_command()
    {
        const QStringList names = command_names();
        // The lower bound catches a broken help parser that returns too few names, or none at all.
        QVERIFY(names.size() >= 12);
        for (const QString &name : names) {
            const CliRun run = run_cli({name, QStringLiteral("--help")});
            QCOMPARE(run.exit_code, 0);
            QVERIFY2(run.out.startsWith(QStringLiteral("usage: ombrel-cli ") + name), qPrintable(run.out));
            QVERIFY(run.out.contains(QStringLiteral("--json FILE")));
            QVERIFY(run.out.contains(QStringLiteral("Exit status:")));
        }
        const CliRun unknown = run_cli({QStringLiteral("frobnicate")});
        // An unknown command ends with 2, unlike the 1 that the runs above give for a failed or
        // refused job.
        QCOMPARE(unknown.exit_code, 2);
    }

    // --version names the program and its version; the manual page is made from the
    // help and lists every command.
    void version_and_manual_page()
    {
        const CliRun version = run_cli({QStringLiteral("--version")});
        QCOMPARE(version.exit_code, 0);
        // OMBREL_VERSION is a string literal joined at compile time, so both programs must print
        // the same build version.
        QCOMPARE(version.out, QStringLiteral("ombrel-cli " OMBREL_VERSION "\n"));
        QProcess brix;
        brix.start(QCoreApplication::applicationDirPath() + QStringLiteral("/brixtool-cli"), {"--version"});
        QVERIFY(brix.waitForFinished(30000));
        QCOMPARE(brix.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(brix.readAllStandardOutput()), QStringLiteral("brixtool-cli " OMBREL_VERSION "\n"));

        const struct {
            const char *program;
            const char *first_usage;
        } pages[] = {{"ombrel-cli", "ombrel-cli COMMAND [common options] [options]\n"},
                     {"brixtool-cli", "brixtool-cli --port PATH COMMAND\n"}};
        for (const auto &[program, first_usage] : pages) {
            QFile page(QStringLiteral(OMBREL_MAN_DIR "/") + QLatin1String(program) + QStringLiteral(".1"));
            QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
            const QString text = QString::fromUtf8(page.readAll());
            // The page header must be ".TH" followed by the upper-cased program name and section
            // 1.
            QVERIFY(text.startsWith(QStringLiteral(".TH ") + QString::fromLatin1(program).toUpper() + QStringLiteral(" 1")));
            for (const char *section : {"\n.SH NAME\n", "\n.SH COMMANDS\n", "\n.SH EXIT STATUS\n"})
                QVERIFY2(text.contains(QLatin1String(section)), section);
            // The synopsis must start, after ".nf", with the first usage line exactly as given in
            // the table above.
            QVERIFY2(text.contains(QStringLiteral("\n.SH SYNOPSIS\n.nf\n") + QLatin1String(first_usage)), qPrintable(text));
        }
        QFile page(QStringLiteral(OMBREL_MAN_DIR "/ombrel-cli.1"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        // Each command from the live help must appear in the page on a new line indented by two
        // spaces, the same indent help uses.
        for (const QString &name : command_names())
            QVERIFY2(text.contains(QStringLiteral("\n  ") + name), qPrintable(name));
    }
};

OMBREL_TEST_MAIN(TestCliReport)
#include "test_cli_report.moc"
