// Several programmers on one PC: ombrel-cli picks one by serial number or bus place, lists
// them, runs beside another ombrel-cli on another programmer, and says so when the
// programmer it asks for is held by another process.
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include "cli/cli_process.h"
#include "config/program_files.h"
#include "sim/sim_d2xx.h"
#include "support/test_home.h"

namespace {

QString message_text(const char *key, bool english)
{
    static ProgramFiles files(QCoreApplication::applicationDirPath());
    files.use_english(english);
    return files.text(QLatin1String(key));
}

// Intel HEX of bytes at address 0, sixteen to a line.
QByteArray intel_hex(const QByteArray &bytes)
{
    QByteArray text;
    for (int at = 0; at < bytes.size(); at += 16) {
        const QByteArray data = bytes.mid(at, 16);
        QByteArray record;
        record.append(char(data.size())).append(char(at >> 8)).append(char(at & 0xFF)).append(char(0)).append(data);
        int sum = 0;
        for (char c : record)
            sum += uchar(c);
        record.append(char(-sum & 0xFF));
        text += ':' + record.toHex().toUpper() + '\n';
    }
    return text + ":00000001FF\n";
}

QJsonObject last_message(const QJsonObject &report)
{
    return report.value(QStringLiteral("messages")).toArray().last().toObject();
}

} // namespace

class TestCliProgrammers : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

    QString sim_ini(const QByteArray &text) const
    {
        write_test_file(path(QStringLiteral("sim.ini")), text);
        return path(QStringLiteral("sim.ini"));
    }

    // Two programmers, each keeping its memory in its own file.
    QString two_programmers()
    {
        for (const char *name : {"a.bin", "b.bin"})
            QFile::remove(path(QLatin1String(name)));
        return sim_ini("[device]\ncount=2\nserials=LINE-A, LINE-B\nstorage=" + path(QStringLiteral("a.bin")).toUtf8() +
                       "," + path(QStringLiteral("b.bin")).toUtf8() + "\n");
    }

    QString sample() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/samples/sample.hex"); }

    QString other_program()
    {
        QByteArray bytes;
        for (int i = 0; i < 512; ++i)
            bytes.append(char(i * 7 + 3));
        write_test_file(path(QStringLiteral("other.hex")), intel_hex(bytes));
        return path(QStringLiteral("other.hex"));
    }

    QStringList job(const QString &command, const QString &programmer, const QString &hex, const QString &json) const
    {
        return {command, QStringLiteral("--chip"), QStringLiteral("ZKC-3001"), QStringLiteral("--lang"),
                QStringLiteral("en"), QStringLiteral("--programmer"), programmer, QStringLiteral("--hex"), hex,
                QStringLiteral("--json"), json};
    }

    // The verdicts of a report's verification, "matches" or "differs" for each channel.
    static QStringList verdicts(const QJsonObject &report)
    {
        QStringList out;
        for (const QJsonValue &channel : report[QStringLiteral("verify")][QStringLiteral("channels")].toArray())
            out << channel[QStringLiteral("verdict")].toString();
        return out;
    }

private slots:
    // Every bridge with its index, serial number and place; a foreign bridge shows too, as
    // a real bus scan cannot tell it from a programmer.
    void list_shows_every_bridge()
    {
        const QString ini = sim_ini("[device]\nindex=1\ncount=3\nserials=LINE-A,LINE-B\nforeign=0\n");
        const CliRun run = run_cli({"list", "--programmer", "sim", "--json", path(QStringLiteral("list.json"))}, ini);
        QCOMPARE(run.exit_code, 0);
        const QJsonArray listed = read_json(path(QStringLiteral("list.json")))[QStringLiteral("programmers")].toArray();
        QCOMPARE(listed.size(), 4);
        const QStringList serials{"FOREIGN0", "LINE-A", "LINE-B", "OMBSIM3"};
        for (int i = 0; i < listed.size(); ++i) {
            QCOMPARE(listed[i][QStringLiteral("index")].toInt(), i);
            QCOMPARE(listed[i][QStringLiteral("serial")].toString(), serials[i]);
            QCOMPARE(listed[i][QStringLiteral("bus")].toInt(), 1);
            QCOMPARE(listed[i][QStringLiteral("address")].toInt(), i + 1);
            QVERIFY(run.out.contains(serials[i]));
        }
    }

    // The programmer named is the one driven: the trace shows its bridge behind device 0.
    void the_chosen_programmer_is_driven_data()
    {
        QTest::addColumn<QString>("programmer");
        QTest::addColumn<QString>("serial");
        QTest::newRow("by serial number") << "sim:serial=LINE-B" << "LINE-B";
        QTest::newRow("by place") << "sim:bus=1,address=1" << "LINE-A";
        QTest::newRow("second by place") << "sim:bus=1,address=2" << "LINE-B";
    }
    void the_chosen_programmer_is_driven()
    {
        QFETCH(QString, programmer);
        QFETCH(QString, serial);
        const QString trace = path(QStringLiteral("trace.txt"));
        const CliRun run = run_cli({"connect", "--chip", "ZKC-3001", "--programmer", programmer, "--trace", trace,
                                    "--json", path(QStringLiteral("connect.json"))},
                                   two_programmers());
        QVERIFY2(run.exit_code == 0, qPrintable(run.out));
        QFile t(trace);
        QVERIFY(t.open(QIODevice::ReadOnly));
        const QString calls = QString::fromUtf8(t.readAll());
        QVERIFY2(calls.contains(QStringLiteral("FT_Open(0) ") + serial), qPrintable(calls));
        QCOMPARE(calls.count(QStringLiteral("FT_Open(")), 1);
        const QJsonObject chosen = read_json(path(QStringLiteral("connect.json")))[QStringLiteral("programmer")].toObject();
        QCOMPARE(chosen[QStringLiteral("serial")].toString(), serial);
        QCOMPARE(chosen[QStringLiteral("requested")].toString(), programmer);
    }

    // A choice that names no attached programmer, or more than one, or is malformed, stops
    // the command before any USB call, with status 1 and its reason.
    void choice_that_names_no_single_programmer_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("programmer");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("said");
        const QByteArray two = "[device]\ncount=2\nserials=LINE-A,LINE-B\n";
        QTest::newRow("serial nobody has") << two << "sim:serial=LINE-C" << "COMMUNICATION_ERROR/no_programmer_matches"
                                           << "serial LINE-C (LINE-A (bus 1, address 1), LINE-B (bus 1, address 2))";
        QTest::newRow("place nobody has") << two << "sim:bus=1,address=3" << "COMMUNICATION_ERROR/no_programmer_matches"
                                          << "bus 1, address 3";
        QTest::newRow("no programmer at all") << QByteArray("[device]\nindex=none\n") << "sim:serial=LINE-A"
                                              << "COMMUNICATION_ERROR/no_programmer_matches" << "(none)";
        QTest::newRow("serial given twice") << QByteArray("[device]\ncount=2\nserials=TWIN,TWIN\n") << "sim:serial=TWIN"
                                            << "COMMUNICATION_ERROR/several_programmers_match"
                                            << "TWIN (bus 1, address 1), TWIN (bus 1, address 2)";
        QTest::newRow("serial left out") << two << "sim:serial=" << QString() << "serial= takes";
        QTest::newRow("address left out") << two << "sim:bus=1" << QString() << "bus=B,address=A takes";
        QTest::newRow("address out of range") << two << "ftdi:bus=1,address=128" << QString() << "bus=B,address=A takes";
        QTest::newRow("unknown choice") << two << "sim:index=1" << QString() << "serial=SERIAL or bus=B,address=A";
    }
    void choice_that_names_no_single_programmer()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, programmer);
        QFETCH(QString, key);
        QFETCH(QString, said);
        const QString trace = path(QStringLiteral("trace.txt"));
        const QString json = path(QStringLiteral("refused.json"));
        const CliRun run = run_cli({"connect", "--lang", "en", "--programmer", programmer, "--trace", trace, "--json", json},
                                   sim_ini(ini));
        QCOMPARE(run.exit_code, 1);
        QCOMPARE(run.out.count(QStringLiteral("error: ")), 1);
        QVERIFY2(run.out.contains(said), qPrintable(run.out));
        QFile t(trace);
        QVERIFY(t.open(QIODevice::ReadOnly));
        QVERIFY(!t.readAll().contains("FT_Open"));
        const QJsonObject report = read_json(json);
        QCOMPARE(report[QStringLiteral("exit_status")].toInt(), 1);
        QCOMPARE(last_message(report)[QStringLiteral("key")].toString(), key);
        if (!key.isEmpty())
            QVERIFY(run.out.contains(message_text(qPrintable(key), true)));
    }

    // Two downloads, each to its own programmer, at the same time: both succeed and each
    // programmer holds its own program afterwards, which a verification in two further
    // processes confirms channel by channel.
    void two_processes_side_by_side()
    {
        const QString ini = two_programmers();
        const QString program_a = sample();
        const QString program_b = other_program();
        QProcess a;
        QProcess b;
        prepare_cli(a, ini);
        prepare_cli(b, ini);
        a.setArguments(job(QStringLiteral("download"), QStringLiteral("sim:serial=LINE-A"), program_a,
                           path(QStringLiteral("a.json"))));
        b.setArguments(job(QStringLiteral("download"), QStringLiteral("sim:serial=LINE-B"), program_b,
                           path(QStringLiteral("b.json"))));
        QElapsedTimer clock;
        clock.start();
        a.start();
        b.start();
        const CliRun ran_a = finished_cli(a);
        const CliRun ran_b = finished_cli(b);
        qInfo("two downloads side by side: %lld ms", static_cast<long long>(clock.elapsed()));
        QVERIFY2(ran_a.exit_code == 0, qPrintable(ran_a.out));
        QVERIFY2(ran_b.exit_code == 0, qPrintable(ran_b.out));
        const QJsonObject report_a = read_json(path(QStringLiteral("a.json")));
        const QJsonObject report_b = read_json(path(QStringLiteral("b.json")));
        // Started together; on a loaded machine one may still end before the other begins, so
        // the overlap is reported, not required: what must hold is that neither disturbed the other.
        const bool overlapped =
            report_a[QStringLiteral("start")].toString() < report_b[QStringLiteral("end")].toString() &&
            report_b[QStringLiteral("start")].toString() < report_a[QStringLiteral("end")].toString();
        qInfo("the two runs %s", overlapped ? "overlapped" : "did not overlap this time");

        const QStringList all_match{"matches", "matches", "matches", "matches"};
        const struct {
            const char *serial;
            QString program;
            bool own;
        } checks[] = {{"LINE-A", program_a, true}, {"LINE-B", program_b, true}, {"LINE-A", program_b, false}};
        for (const auto &check : checks) {
            const QString json = path(QStringLiteral("verify.json"));
            const CliRun run = run_cli(job(QStringLiteral("verify"), QStringLiteral("sim:serial=") + check.serial,
                                           check.program, json),
                                       ini);
            // Another program's record is refused by the programmer or compares unequal.
            const bool matches = run.exit_code == 0 && verdicts(read_json(json)) == all_match;
            QVERIFY2(matches == check.own, qPrintable(run.out));
        }
    }

    // While another process holds a programmer, a command that needs it stops with status 3
    // and says so in the chosen language; once it is let go, the command works.
    void programmer_in_use_data()
    {
        QTest::addColumn<QString>("programmer");
        QTest::addColumn<bool>("english");
        QTest::newRow("by serial number, English") << "sim:serial=LINE-A" << true;
        QTest::newRow("by place, Chinese") << "sim:bus=1,address=1" << false;
    }
    void programmer_in_use()
    {
        QFETCH(QString, programmer);
        QFETCH(bool, english);
        const QString ini = two_programmers();
        SimConfig config;
        config.storage = path(QStringLiteral("a.bin"));
        std::unique_ptr<SimD2xx> holder = make_sim_backend(config);
        FT_HANDLE held = nullptr;
        QCOMPARE(holder->open(0, &held), FT_OK);

        const QString json = path(QStringLiteral("busy.json"));
        const QStringList args{"download", "--chip", "ZKC-3001", "--hex", sample(), "--programmer", programmer,
                               "--lang", english ? "en" : "zh", "--json", json};
        const CliRun busy = run_cli(args, ini);
        QCOMPARE(busy.exit_code, 3);
        const QString in_use = message_text("COMMUNICATION_ERROR/programmer_in_use", english);
        QVERIFY2(busy.out.contains(QStringLiteral("error: ") + in_use), qPrintable(busy.out));
        const QJsonObject report = read_json(json);
        QCOMPARE(report[QStringLiteral("exit_status")].toInt(), 3);
        QCOMPARE(last_message(report)[QStringLiteral("key")].toString(),
                 QStringLiteral("COMMUNICATION_ERROR/programmer_in_use"));

        QCOMPARE(holder->close(held), FT_OK);
        const CliRun free = run_cli(args, ini);
        QVERIFY2(free.exit_code == 0, qPrintable(free.out));
    }

    // Without a choice the scan passes over the programmer in use to the next one; with
    // none left, the command says that the programmer is in use.
    void scan_passes_over_a_programmer_in_use()
    {
        const QString ini = two_programmers();
        SimConfig config;
        config.storage = path(QStringLiteral("a.bin"));
        std::unique_ptr<SimD2xx> holder = make_sim_backend(config);
        FT_HANDLE held = nullptr;
        QCOMPARE(holder->open(0, &held), FT_OK);
        const QString trace = path(QStringLiteral("trace.txt"));
        const CliRun next = run_cli({"connect", "--chip", "ZKC-3001", "--programmer", "sim", "--trace", trace}, ini);
        QVERIFY2(next.exit_code == 0, qPrintable(next.out));
        QFile t(trace);
        QVERIFY(t.open(QIODevice::ReadOnly));
        QVERIFY(t.readAll().contains("FT_Open(1) LINE-B -> FT_OK"));

        const QString alone = sim_ini("[device]\nstorage=" + config.storage.toUtf8() + "\n");
        QCOMPARE(run_cli({"connect", "--chip", "ZKC-3001", "--programmer", "sim"}, alone).exit_code, 3);
    }
};

OMBREL_TEST_MAIN(TestCliProgrammers)
#include "test_cli_programmers.moc"
