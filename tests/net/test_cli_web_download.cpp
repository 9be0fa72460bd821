// ombrel-cli web-download against the local server and the emulated programmer: the whole
// flow into a download, the errors of the service with their exit codes, and its arguments
// (the password only ever from a file).
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "config/user_paths.h"
#include "sim/sim_storage_file.h"
#include "support/test_home.h"
#include "web_fixture.h"

class TestCliWebDownload : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds "pw&123" and a newline; the expected request carries pw%26123, so the newline does not
    // reach the service.
    QString m_password_file;
    // The emulated programmer keeps its memory here, so that the test sees what it holds.
    QString m_storage;

    // Runs the command line while this thread's event loop serves its requests.
    int run_cli(const QStringList &args, QString &output)
    {
        QProcess cli;
        // The built command line next to the test binary, not one on the search path.
        cli.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/ombrel-cli"));
        // Every run names the emulated programmer and English, so the error texts compared in the
        // rows are English.
        cli.setArguments(QStringList{"web-download", "--programmer=sim", "--lang=en"} + args);
        // Errors may go to standard error; merging them lets a single readAll capture everything
        // the rows look for.
        cli.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // OMBREL_SIM points the child process at the sim.ini written in initTestCase, which gives
        // the storage path.
        environment.insert(QStringLiteral("OMBREL_SIM"), m_dir.filePath(QStringLiteral("sim.ini")));
        cli.setProcessEnvironment(environment);
        // Waiting on the spy spins this thread's event loop, so the local server of the WebFixture
        // in this process can answer the child's requests while it runs.
        QSignalSpy finished(&cli, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
        cli.start();
        // A run still going after 60 s gives -1, which matches no expected exit code.
        if (!finished.wait(60000))
            return -1;
        output = QString::fromUtf8(cli.readAll());
        return cli.exitCode();
    }

private slots:
    void initTestCase()
    {
        // Needed so the spy can store the ExitStatus argument of finished.
        qRegisterMetaType<QProcess::ExitStatus>();
        const UserPaths paths = compute_user_paths(QCoreApplication::applicationDirPath());
        ensure_user_copies(paths);
        m_password_file = m_dir.filePath(QStringLiteral("password"));
        QFile file(m_password_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("pw&123\n");
        m_storage = m_dir.filePath(QStringLiteral("programmer.bin"));
        QFile sim(m_dir.filePath(QStringLiteral("sim.ini")));
        QVERIFY(sim.open(QIODevice::WriteOnly));
        // The emulator's settings file: its device group sets the storage to m_storage.
        sim.write("[device]\nstorage=" + m_storage.toUtf8() + "\n");
    }

    void init()
    {
        // Each run starts without a storage file, so the failure rows can check that none was
        // created.
        QFile::remove(m_storage);
    }

    void web_download_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("version_reply");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("says");
        QTest::addColumn<int>("requests");
        const QByteArray good = json_bytes(version_reply_object("ZKC-3001", "served.hex"));
        // A served version reply leads to a second request for the burn file, and the download
        // prints the end address.
        QTest::newRow("served burn file") << 200 << good << 0 << "End address: 0x0001f" << 2;
        // An HTTP 500 stops after the version request with exit code 1 and the same text
        // network_error_text gives for error 401.
        QTest::newRow("server error") << 500 << good << 1
                                      << "error: Internal server error,please contact the network administrator" << 1;
        // With success false the command gives up after the first request and only prints its
        // error prefix.
        QTest::newRow("account refused") << 200 << QByteArray(R"({"success":false})") << 1 << "error: " << 1;
    }
    void web_download()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, version_reply);
        QFETCH(int, exit_code);
        QFETCH(QString, says);
        QFETCH(int, requests);
        WebFixture web;
        web.conf_path = compute_user_paths(QCoreApplication::applicationDirPath()).user_conf_file;
        web.point_settings_here();
        web.serve_burn_file(version_reply, small_program_hex());
        // Set after serve_burn_file, so this row's status and body replace the version answer for
        // /getVersionJson.do.
        web.server.set_answer(QStringLiteral("/getVersionJson.do"), WebServer::Answer{status, version_reply, {}, -1, false});
        QString output;
        const int code = run_cli({"--version-id", "12", "--count", "100", "--user", "user01", "--password-file",
                                  m_password_file},
                                 output);
        QVERIFY2(code == exit_code, qPrintable(output));
        QVERIFY2(output.contains(says), qPrintable(output));
        QCOMPARE(web.server.targets().size(), requests);
        // The account and password are URL-encoded in the request, the & of the password as %26,
        // and a bare &0 follows.
        QCOMPARE(web.server.targets().first(),
                 QByteArray("/getVersionJson.do?versionId=12&account=user01&password=pw%26123&0"));
        // The programmer holds the served program only after a download.
        SimStorage memory;
        QString problem;
        // A failed download must not have written anything to the emulated programmer.
        if (exit_code != 0) {
            QVERIFY(!QFile::exists(m_storage));
            return;
        }
        QVERIFY2(sim_read_storage(m_storage, &memory, &problem), qPrintable(problem));
        QCOMPARE(memory.project.program, small_program_bytes());
        // The server's burn count is the limit of every channel.
        QCOMPARE(memory.project.counters, (std::array<uint16_t, 4>{100, 100, 100, 100}));
    }

    void arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        const QString file = QStringLiteral("@file");
        QTest::newRow("no password file") << QStringList{"--version-id", "1", "--count", "5", "--user", "u"}
                                          << "error: --password-file";
        QTest::newRow("password file missing")
            << QStringList{"--version-id", "1", "--count", "5", "--user", "u", "--password-file", "/nonexistent"}
            << "error: --password-file";
        QTest::newRow("password on the command line")
            << QStringList{"--version-id", "1", "--count", "5", "--user", "u", "--password-file", file, "--password", "x"}
            << "error: web-download does not take: --password x";
        // 0 and 60001 are refused, so the accepted counts lie somewhere between them; 60000 is the
        // largest count the URL test uses.
        QTest::newRow("count 0") << QStringList{"--version-id", "1", "--count", "0", "--user", "u", "--password-file", file}
                                 << "error: --count";
        QTest::newRow("count 60001")
            << QStringList{"--version-id", "1", "--count", "60001", "--user", "u", "--password-file", file}
            << "error: --count";
        QTest::newRow("version not a number")
            << QStringList{"--version-id", "x1", "--count", "5", "--user", "u", "--password-file", file}
            << "error: --version-id";
    }
    void arguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        // The data rows carry a placeholder so the path, known only after initTestCase, is
        // inserted here.
        args.replaceInStrings(QStringLiteral("@file"), m_password_file);
        QString output;
        // Every argument error ends with exit code 1 before any request is made, so no server is
        // needed.
        QCOMPARE(run_cli(args, output), 1);
        QVERIFY2(output.contains(says), qPrintable(output));
    }
};

OMBREL_TEST_MAIN(TestCliWebDownload)
#include "test_cli_web_download.moc"
