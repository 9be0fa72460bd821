// The worker's web requests against a real server on this machine: what goes out, every
// error of the table and every bad reply with its text, the burn file into the image with
// the firmware check after it, and the software update's description and program file.
#include <QCryptographicHash>
#include <QFile>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <functional>

#include "config/chip_settings.h"
#include "config/ini_file.h"
#include "config/report_colours.h"
#include "config/user_paths.h"
#include "image/hex_records.h"
#include "image/image_buffer.h"
#include "link/sim_fixture.h"
#include "net/version_reply.h"
#include "support/message_capture.h"
#include "support/permission_bits.h"
#include "support/test_home.h"
#include "web_fixture.h"
#include "../worker/firmware_files.h"
#include "worker/meta_types.h"
#include "worker/thread_main.h"

namespace {

// Returned by run when no finished signal arrives within ten seconds, so a hung request fails
// every outcome comparison instead of blocking the test.
constexpr int failed_to_end = -1;

// Starts a worker request and waits, in this thread's event loop, for its end.
int run(thread_main &worker, const std::function<void()> &start)
{
    // The spy is made before start runs, so a finished signal emitted inside start itself, as when
    // a request is refused at once, is already recorded and the wait is skipped.
    QSignalSpy finished(&worker, &thread_main::signal_request_finished);
    start();
    if (finished.isEmpty() && !finished.wait(10000))
        return failed_to_end;
    // Only the first emission's first argument counts; it is turned into an int so callers can
    // compare it with int(RequestOutcome::...).
    return int(finished.first().first().value<RequestOutcome>());
}

// Reads the named chip from the ALL_chip_msg.ini catalogue beside the test executable; the result
// of load_chip_settings is not checked here.
ChipSettings catalogue_chip(const QString &name)
{
    auto catalogue = open_ini(QCoreApplication::applicationDirPath() + QStringLiteral("/ALL_chip_msg.ini"));
    ChipSettings chip;
    load_chip_settings(*catalogue, name, chip);
    return chip;
}

// A text that a row names either as a message key ("key:GROUP/name") or as it stands.
QString expected_text(const thread_main &worker, const QString &row_text)
{
    // For "key:MESSAGEBOX/web_error", mid(4) leaves "MESSAGEBOX/web_error", which is looked up
    // through the worker so the expected text follows the loaded language.
    if (row_text.startsWith(QLatin1String("key:")))
        return worker.text(row_text.mid(4));
    return row_text;
}

// Copies the first size bytes of the shared main_image buffer, so size must stay within that
// buffer.
QByteArray image_bytes(int size)
{
    return QByteArray(reinterpret_cast<const char *>(main_image.data), size);
}

} // namespace

// Each test gets a fresh web fixture and worker from init, and cleanup destroys them, so no server
// answers, targets or worker state carry from one test to the next.
class TestWebServerRequests : public QObject {
    Q_OBJECT

    std::unique_ptr<WebFixture> web;
    // Driven directly from the test thread; every request is started through run so its end is
    // awaited in this thread's event loop.
    std::unique_ptr<thread_main> worker;

    void make_worker()
    {
        worker = std::make_unique<thread_main>();
        // The worker is given the fixture's configuration path, which holds the server addresses
        // that web->write_settings later changes.
        worker->slot_set_language(Texts::load(english_texts()), web->conf_path, QString(), true);
        // The worker starts on ZKO-0810 while replies name ZKC-3001, so a switch of chip after a
        // version reply can be seen.
        worker->slot_set_chip(catalogue_chip(QStringLiteral("ZKO-0810")));
        // The stalling-server row relies on this transfer timeout tripping, which makes the worker
        // report a timeout.
        worker->set_transfer_timeout(300);
    }

    // The version request of a flow, as the web form sends it.
    int ask_version(const QString &account = QStringLiteral("user01"), const QString &password = QStringLiteral("pw123"))
    {
        // Version id 12 and burn sum 100 reappear in the expected targets as versionId=12 and
        // burnSum=100, and 100 again as the last argument of signal_web_files_write.
        return run(*worker, [&] { worker->slot_web_files(12, 100, account, password); });
    }
    int ask_burn_file(const QString &chip = QStringLiteral("ZKC-3001"))
    {
        // The chip argument becomes the chipCode parameter of the burn-file request.
        return run(*worker, [&] { worker->slot_hex_web_data(12, 100, "user01", "pw123", chip); });
    }

    // An image the failed requests must leave alone.
    void load_known_image()
    {
        // Covers 0x40 to 0x7F, which gives length 0x40 (0x7F - 0x40 + 1 = 64); the fill pattern
        // 0xA5 makes any write by a failed request visible to check_known_image.
        main_image.state = IMAGE_USABLE;
        main_image.start_address = 0x40;
        main_image.end_address = 0x7F;
        main_image.length = 0x40;
        main_image.file_name = QStringLiteral("before.hex");
        std::memset(main_image.data, 0xA5, 0x100);
    }
    void check_known_image()
    {
        // All 0x100 filled bytes are compared, not just the 64 inside the address range.
        QCOMPARE(main_image.state, std::uint16_t(IMAGE_USABLE));
        QCOMPARE(main_image.file_name, QStringLiteral("before.hex"));
        QCOMPARE(main_image.length, 0x40u);
        QCOMPARE(image_bytes(0x100), QByteArray(0x100, char(0xA5)));
    }

private slots:
    void initTestCase()
    {
        // The meta types must be registered before any spy can hold a RequestOutcome inside a
        // QVariant.
        register_meta_types();
        ensure_user_copies(compute_user_paths(QCoreApplication::applicationDirPath()));
        // The read-only folder test depends on this; the run stops here when obey_permission_bits
        // does not hold.
        QVERIFY(obey_permission_bits());
    }

    void init()
    {
        // The default simulated programmer; tests needing another one call install_sim again with
        // their own SimConfig.
        install_sim();
        web = std::make_unique<WebFixture>();
        QVERIFY(web->server.isListening());
        // The settings are pointed at the local server before make_worker hands the worker the
        // configuration path.
        web->point_settings_here();
        make_worker();
    }

    void cleanup()
    {
        // The worker is destroyed before the web fixture it talks to.
        worker.reset();
        web.reset();
        // The proxy rows set a process-wide proxy; resetting it keeps it from reaching later
        // tests.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    // Four requests in order: version, burn file, version with awkward credentials, burn file; the
    // server records each target in arrival order.
    void requests_go_out_as_written()
    {
        web->serve_burn_file(json_bytes(version_reply_object("ZKC-3001")), small_program_hex());
        QCOMPARE(ask_version(), int(RequestOutcome::succeeded));
        QCOMPARE(ask_burn_file(), int(RequestOutcome::succeeded));
        // The account holds &, =, space, # and a non-ASCII letter, and the password contains
        // "&password=", which would add a second password parameter if it went out unencoded.
        QCOMPARE(ask_version(QString::fromUtf8("a&b=c #ü"), QStringLiteral("p&password=x")),
                 int(RequestOutcome::succeeded));
        QCOMPARE(ask_burn_file(), int(RequestOutcome::succeeded));
        const QList<QByteArray> &targets = web->server.targets();
        QCOMPARE(targets.size(), 4);
        // The trailing &0 counts version requests; the second version request ends in &1.
        QCOMPARE(targets[0], QByteArray("/getVersionJson.do?versionId=12&account=user01&password=pw123&0"));
        // Each special character is percent-encoded: & as %26, = as %3D, space as %20, # as %23,
        // and ü as its UTF-8 bytes %C3%BC.
        QCOMPARE(targets[2],
                 QByteArray("/getVersionJson.do?versionId=12&account=a%26b%3Dc%20%23%C3%BC&password=p%26password%3Dx&1"));
        // The doubled && before burnSum is part of the expected target; uniqueTag is captured as
        // group 1 and the trailing counter as group 2.
        const QRegularExpression burn(QStringLiteral(
            "^/burnFileAndLanguage\\.do\\?userAccount=user01&password=pw123&versionId=12&&burnSum=100&"
            "chipCode=ZKC-3001&language=1&uniqueTag=([^&]+)&(\\d+)$"));
        // Targets 1 and 3 are the burn requests; i / 2 gives 0 and then 1, so burn requests keep a
        // counter of their own.
        for (int i : {1, 3}) {
            const auto match = burn.match(QString::fromLatin1(targets[i]));
            QVERIFY2(match.hasMatch(), targets[i].constData());
            // The uniqueTag must decode to exactly six characters, whatever they are.
            QCOMPARE(QUrl::fromPercentEncoding(match.captured(1).toLatin1()).size(), 6);
            QCOMPARE(match.captured(2), QString::number(i / 2));
        }
    }

    // Each row names how the server misbehaves, the status and body it sends, and the start of the
    // error text the worker must show.
    void version_request_errors_data()
    {
        QTest::addColumn<QString>("server");   // how the server answers
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("tip");
        const QByteArray good = json_bytes(version_reply_object("ZKC-3001"));
        // The refused row serves a good body, but the address is rewritten to a closed port, so
        // nothing is ever read.
        QTest::newRow("refused port") << "refused" << 200 << good
                                      << "The server refused the connection,please contact the network administrator";
        // close drops the connection before any answer; cut drops it partway through the body;
        // both are expected to give the same text.
        QTest::newRow("closed without an answer")
            << "close" << 200 << good << "Remote server closes connection,please contact the network administrator";
        QTest::newRow("closed in the middle of the body")
            << "cut" << 200 << good << "Remote server closes connection,please contact the network administrator";
        // The server never answers, so the worker's own transfer timeout ends the request.
        QTest::newRow("stalling server") << "stall" << 200 << good
                                         << "Request timeout,Please check the network condition or contact the "
                                            "network administrator";
        // Only the "proxy" row is in the table; it points the application proxy at a closed port.
        QTest::newRow("proxy refuses") << "proxy" << 200 << good
                                       << "The server refused the connection,please contact the network administrator";
        // 401 and 404 fall back to the generic web_error text, while 403 and 500 have texts of
        // their own.
        QTest::newRow("401") << "status" << 401 << good << "key:MESSAGEBOX/web_error";
        QTest::newRow("403") << "status" << 403 << good
                             << "Server denies access,please contact the network administrator";
        QTest::newRow("404") << "status" << 404 << good << "key:MESSAGEBOX/web_error";
        QTest::newRow("500") << "status" << 500 << good
                             << "Internal server error,please contact the network administrator";
        // A reply stating success false is told apart from one without success, which is treated
        // like malformed or empty JSON.
        QTest::newRow("success false") << "body" << 200 << QByteArray(R"({"success":false})")
                                       << "key:MESSAGEBOX/web_error_id";
        QTest::newRow("success missing") << "body" << 200 << QByteArray(R"({"fileName":"a.hex"})")
                                         << "key:MESSAGEBOX/web_reply_invalid";
        QTest::newRow("malformed JSON") << "body" << 200 << QByteArray(R"({"success":tru)")
                                        << "key:MESSAGEBOX/web_reply_invalid";
        QTest::newRow("empty body") << "body" << 200 << QByteArray() << "key:MESSAGEBOX/web_reply_invalid";
        // ZKX-9999 is a chip code absent from the catalogue loaded by catalogue_chip.
        QJsonObject unknown_chip = version_reply_object("ZKX-9999");
        QTest::newRow("chip not in the catalogue") << "body" << 200 << json_bytes(unknown_chip)
                                                   << "key:MESSAGEBOX/web_chip_unknown";
        QJsonObject bad_address = version_reply_object("ZKC-3001");
        // With temperaturecal set, the parity-bit address is read as hexadecimal, so "18g0" is
        // rejected while "1800" becomes 0x1800 in the good burn-file test.
        bad_address["temperaturecal"] = true;
        bad_address["temperatureParitybit"] = "18g0";
        QTest::newRow("address not hexadecimal") << "body" << 200 << json_bytes(bad_address)
                                                 << "key:MESSAGEBOX/web_address_invalid";
        // The body is one byte over DESCRIPTION_LIMIT and sent without a length (see
        // close_delimited below), so the limit has to be applied while the reply is being read.
        QTest::newRow("description above its bound")
            << "huge" << 200 << QByteArray(int(DESCRIPTION_LIMIT) + 1, ' ') << "key:MESSAGEBOX/web_too_large";
    }
    void version_request_errors()
    {
        QFETCH(QString, server);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, tip);
        // One answer is built from the row; at most one fault flag applies per row.
        WebServer::Answer answer;
        answer.status = status;
        answer.body = body;
        if (server == QLatin1String("close"))
            answer.fault = WebServer::Fault::close;
        if (server == QLatin1String("cut"))
            answer.fault = WebServer::Fault::cut;
        if (server == QLatin1String("stall"))
            answer.fault = WebServer::Fault::stall;
        if (server == QLatin1String("huge"))
            answer.close_delimited = true;
        // The answer is registered for the version path only, so every other path keeps the
        // fixture's own answers.
        web->server.set_answer(QStringLiteral("/getVersionJson.do"), answer);
        // closed_port supplies a port nothing listens on, so the connection is refused.
        if (server == QLatin1String("refused"))
            web->write_settings(QStringLiteral("127.0.0.1:%1").arg(closed_port()), QString(), QString());
        // For "proxy", the settings name a non-local host and the application proxy is a closed
        // port, so the refusal comes from the proxy.
        if (server.startsWith(QLatin1String("proxy"))) {
            // The proxy is asked for hosts other than this machine; it names them itself.
            // Through a proxy an https address is a tunnel, which the proxy may close.
            const bool ours = server == QLatin1String("proxy close");
            web->write_settings(ours ? QStringLiteral("https://burn.example") : QStringLiteral("burn.example"),
                                QString(), QString());
            QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1",
                                                             ours ? web->server.serverPort() : closed_port()));
            // The CONNECT target burn.example:443 is given a closing answer as well.
            answer.fault = WebServer::Fault::close;
            web->server.set_answer(QStringLiteral("burn.example:443"), answer);
        }

        QSignalSpy tips(worker.get(), &thread_main::signal_web_dialog_error_tip);
        QSignalSpy bar(worker.get(), &thread_main::signal_web_file_bar);
        QSignalSpy chosen(worker.get(), &thread_main::signal_web_msg_successful);
        // A failure must give exactly one error tip and one bar update back to 0, and must not
        // report a chosen file.
        QCOMPARE(ask_version(), int(RequestOutcome::failed));
        QCOMPARE(tips.count(), 1);
        // Only the start is compared, since the tip may carry more text after the table's message.
        QVERIFY2(tips.first().first().toString().startsWith(expected_text(*worker, tip)),
                 qPrintable(tips.first().first().toString()));
        QCOMPARE(bar.count(), 1);
        QCOMPARE(bar.first().first().toInt(), 0);
        QCOMPARE(chosen.count(), 0);
        // Nothing asks for a burn file after a failed version request.
        QCOMPARE(ask_burn_file(), int(RequestOutcome::failed));
        for (const QByteArray &target : web->server.targets())
            QVERIFY(!target.startsWith("/burnFileAndLanguage.do"));
    }

    // An empty address and one that cannot be parsed each fail with a tip of their own, without
    // any request reaching the server.
    void missing_or_unusable_address()
    {
        QSignalSpy tips(worker.get(), &thread_main::signal_web_dialog_error_tip);
        // All three addresses are cleared; the next call then gets an unparsable host for the
        // first one.
        web->write_settings(QString(), QString(), QString());
        QCOMPARE(ask_version(), int(RequestOutcome::failed));
        web->write_settings(QStringLiteral("bad host:port"), QString(), QString());
        QCOMPARE(ask_version(), int(RequestOutcome::failed));
        QCOMPARE(tips.count(), 2);
        QCOMPARE(tips[0].first().toString(),
                 QString::fromUtf8("URL error，please check if the installation directory ALL_conf_msg.ini file "
                                   "URL_web_files is correct or contact the upper computer developer"));
        QCOMPARE(tips[1].first().toString(),
                 QStringLiteral("URL is empty,upper computer error,please continue to develop"));
        // Both failures happen before a connection is made, so the server records no target.
        QVERIFY(web->server.targets().isEmpty());
    }

    // The burn file is served either in one piece or slowly, and the result must be the same.
    void good_burn_file_reaches_the_image_data()
    {
        QTest::addColumn<bool>("slow");
        QTest::newRow("at once") << false;
        QTest::newRow("slow body") << true;
    }
    void good_burn_file_reaches_the_image()
    {
        QFETCH(bool, slow);
        // The reply names served.hex, which must become the image's file name and appear in the
        // report lines.
        QJsonObject reply = version_reply_object("ZKC-3001", "served.hex");
        // temperaturecal is sent as the string "true" and must still be taken as true (args[0]).
        reply["temperaturecal"] = "true";
        reply["temperatureParitybit"] = "1800";
        reply["precision"] = true;
        reply["freqAccuracy"] = 1.5;
        reply["encryptionBurn"] = true;
        web->serve_burn_file(json_bytes(reply), small_program_hex());
        // The slow row replaces the fixture's burn answer with the same HEX body sent under the
        // slow fault.
        if (slow) {
            WebServer::Answer burn;
            burn.body = small_program_hex();
            burn.fault = WebServer::Fault::slow;
            web->server.set_answer(QStringLiteral("/burnFileAndLanguage.do"), burn);
        }
        // Records every report line the worker emits together with its colour, for the checks at
        // the end.
        MessageCapture lines(worker.get());
        QSignalSpy chip(worker.get(), &thread_main::signal_web_file_chip_nane);
        QSignalSpy closed(worker.get(), &thread_main::signal_web_dialog_ok);
        QSignalSpy write(worker.get(), &thread_main::signal_web_files_write);
        QCOMPARE(ask_version(), int(RequestOutcome::succeeded));
        QCOMPARE(chip.count(), 1);
        QCOMPARE(chip.first().first().toString(), QStringLiteral("ZKC-3001"));
        // The version reply alone switches the worker from ZKO-0810 to ZKC-3001, with the chip
        // type taken from the catalogue entry.
        QCOMPARE(worker->chip().chip_name, QStringLiteral("ZKC-3001"));
        QCOMPARE(worker->chip().chip_type, 5);
        QCOMPARE(ask_burn_file(), int(RequestOutcome::succeeded));
        // A successful burn file closes the web dialog exactly once.
        QCOMPARE(closed.count(), 1);
        QVERIFY(image_usable(main_image));
        QCOMPARE(main_image.file_name, QStringLiteral("served.hex"));
        // The program fills 32 bytes from address 0, so end_address is 31 (0x1F).
        QCOMPARE(image_bytes(32), small_program_bytes());
        QCOMPARE(main_image.end_address, 31u);
        QCOMPARE(write.count(), 1);
        const QList<QVariant> args = write.first();
        // The expected values follow the reply: temperaturecal true, parity "1800" read as 0x1800,
        // precision true, freqAccuracy 1.5, encryptionBurn true, and burnSum 100.
        QCOMPARE(args[0].toBool(), true);
        QCOMPARE(args[1].toUInt(), 0x1800u);
        QCOMPARE(args[2].toBool(), false);
        QCOMPARE(args[4].toBool(), true);
        QCOMPARE(args[5].toDouble(), 1.5);
        QCOMPARE(args[6].toBool(), true);
        QCOMPARE(args[7].toInt(), 100);
        QCOMPARE(lines.count_in(report_colour(ReportKind::error)), 0);
        // The end address 31 is reported as "0x0001f", with five lower-case hex digits.
        QVERIFY(lines.texts().contains(worker->text("OPERATION_TIPS/end_address") + "0x0001f"));
        QVERIFY(lines.texts().contains(QStringLiteral("served.hex")));
    }

    // Each row either fails the request itself, giving an error tip, or delivers text the loader
    // rejects, giving one red line whose reason key is in the line column.
    void bad_burn_files_leave_the_image_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("tip");  // the error box, when the request failed
        QTest::addColumn<QString>("line"); // the red line, when the loader refused the text
        QTest::newRow("not HEX") << "body" << QByteArray("<html>no such file</html>") << "" << "OPERATION_TIPS/files_format_err";
        // The bad-checksum row is expected to give the same format error as a body that is not HEX
        // at all.
        QTest::newRow("bad checksum") << "body" << hex_record(0, 0, "\x01\x02", 1) + hex_eof() << ""
                                      << "OPERATION_TIPS/files_format_err";
        QTest::newRow("empty body") << "body" << QByteArray() << "" << "OPERATION_TIPS/files_null";
        // A single byte at 0x8000 must be refused as outside the chip's range.
        QTest::newRow("larger than the chip") << "body" << hex_record(0x8000, 0, "\x01") + hex_eof() << ""
                                              << "OPERATION_TIPS/files_address_err";
        QTest::newRow("500") << "500" << QByteArray() << "Internal server error,please contact the network administrator"
                             << "";
        QTest::newRow("closed in the middle") << "cut" << small_program_hex()
                                              << "Remote server closes connection,please contact the network administrator"
                                              << "";
        // The HEX body is small, but the length announced by the header is 64 MiB + 1 (67108865
        // bytes), so the request must fail on the announcement alone.
        QTest::newRow("announced above the loader's bound") << "huge" << small_program_hex()
                                                            << "key:MESSAGEBOX/web_too_large" << "";
    }
    void bad_burn_files_leave_the_image()
    {
        QFETCH(QString, server);
        QFETCH(QByteArray, body);
        QFETCH(QString, tip);
        QFETCH(QString, line);
        // The fixture serves a good version reply; the burn answer is then replaced by the row's
        // own.
        web->serve_burn_file(json_bytes(version_reply_object("ZKC-3001")), body);
        WebServer::Answer burn;
        burn.body = body;
        if (server == QLatin1String("500"))
            burn.status = 500;
        if (server == QLatin1String("cut"))
            burn.fault = WebServer::Fault::cut;
        // Only the announced length changes; the body sent is still small_program_hex.
        if (server == QLatin1String("huge"))
            burn.announced_length = 64 * 1024 * 1024 + 1;
        web->server.set_answer(QStringLiteral("/burnFileAndLanguage.do"), burn);
        // The image is filled after the answers are set up and before any request, so any change
        // must come from the failed burn file.
        load_known_image();
        MessageCapture lines(worker.get());
        QSignalSpy tips(worker.get(), &thread_main::signal_web_dialog_error_tip);
        QSignalSpy write(worker.get(), &thread_main::signal_web_files_write);
        QCOMPARE(ask_version(), int(RequestOutcome::succeeded));
        QCOMPARE(ask_burn_file(), int(RequestOutcome::failed));
        // A failed burn file must never emit the write signal, which carries the reply's burn
        // settings.
        QCOMPARE(write.count(), 0);
        check_known_image();
        // Request failures give exactly one tip; loader refusals give no tip and one red line.
        if (!tip.isEmpty()) {
            QCOMPARE(tips.count(), 1);
            QCOMPARE(tips.first().first().toString(), expected_text(*worker, tip));
        } else {
            QCOMPARE(tips.count(), 0);
            QCOMPARE(lines.count_in(report_colour(ReportKind::error)), 1);
            // The line names the served file, as it names a local one.
            const QString failed = worker->text("OPERATION_TIPS/failed_file").arg(worker->text(line), "web.hex");
            QVERIFY2(lines.texts().contains(failed), qPrintable(lines.texts().join('\n')));
        }
    }

    // The connection made for the reply's chip loads no family firmware while the request
    // runs; the check after the burn file does, and a failed request leaves connections free.
    void firmware_check_follows_the_burn_file()
    {
        // The simulated programmer reports family firmware kind 1, and the synthetic firmware
        // files sit in a temporary folder given to the worker.
        SimConfig config;
        config.status.firmware_kind = 1; // OTP family firmware in the programmer
        install_sim(config);
        QTemporaryDir firmware;
        QVERIFY(write_synthetic_firmware(firmware.path()));
        worker->set_firmware_dir(firmware.path());
        worker->slot_connect();
        // The first connection, made while the chip is still ZKO-0810, starts no family firmware
        // load.
        QCOMPARE(worker->family_firmware_starts(), 0);
        web->serve_burn_file(json_bytes(version_reply_object("ZKC-3001")), small_program_hex());
        QCOMPARE(ask_version(), int(RequestOutcome::succeeded));
        // The version reply has switched the chip to ZKC-3001, yet connecting now still starts no
        // load; the load is held back until the burn file is in.
        worker->slot_connect();
        QCOMPARE(worker->family_firmware_starts(), 0);
        QCOMPARE(ask_burn_file(), int(RequestOutcome::succeeded));
        // The check that follows the burn file starts exactly one load.
        QCOMPARE(worker->family_firmware_starts(), 1);

        // The loaded firmware suits the chip now; a programmer with the other family's again:
        install_sim(config);
        // The third field is the fault, as in the Answer at 487; a 500 makes the version request
        // fail.
        web->server.set_answer(QStringLiteral("/getVersionJson.do"), WebServer::Answer{500, {}, {}, -1, false});
        QCOMPARE(ask_version(), int(RequestOutcome::failed));
        worker->slot_connect();
        // After a failed request, connecting is free to load firmware again, which makes the
        // second start.
        QCOMPARE(worker->family_firmware_starts(), 2);
    }

    // A family firmware that cannot be loaded ends the web request: nothing goes on to a
    // download into a programmer that runs the other family's firmware.
    void failed_firmware_loading_stops_the_web_download()
    {
        // The programmer again reports firmware kind 1, but the firmware folder is left empty, so
        // loading cannot succeed.
        SimConfig config;
        config.status.firmware_kind = 1;
        install_sim(config);
        QTemporaryDir empty;
        worker->set_firmware_dir(empty.path());
        web->serve_burn_file(json_bytes(version_reply_object("ZKC-3001")), small_program_hex());
        QCOMPARE(ask_version(), int(RequestOutcome::succeeded));
        worker->slot_connect();
        QSignalSpy write(worker.get(), &thread_main::signal_web_files_write);
        // Any outcome other than success is accepted; what matters is that one load was tried and
        // no write signal followed.
        QVERIFY(ask_burn_file() != int(RequestOutcome::succeeded));
        QCOMPARE(worker->family_firmware_starts(), 1);
        QCOMPARE(write.count(), 0);
    }

    // A description that makes an offer, one without a [version] group, and two HTTP errors; red
    // holds the expected red line, or nothing for the offer.
    void update_description_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("red"); // the red line; empty when the offer is made
        // The quotes around Description must be stripped, as the three-value offer at 442 shows.
        QTest::newRow("offer") << 200 << QByteArray("[version]\nVersion=0.5\nName=Ombrel-0.5\nDescription=\"Faster, safer\"\n")
                               << "";
        QTest::newRow("no version group") << 200 << QByteArray("[other]\nVersion=0.5\n")
                                          << "key:UPDATE_TIP/description_invalid";
        QTest::newRow("404") << 404 << QByteArray() << "key:MESSAGEBOX/web_error";
        QTest::newRow("500") << 500 << QByteArray()
                             << "Internal server error,please contact the network administrator";
    }
    void update_description()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, red);
        web->server.set_answer(QStringLiteral("/update.ini"), WebServer::Answer{status, body, {}, -1, false});
        MessageCapture lines(worker.get());
        QSignalSpy offer(worker.get(), &thread_main::signal_update_soft);
        // An empty red column means the request must succeed; otherwise it must fail.
        QCOMPARE(run(*worker, [&] { worker->slot_view_update(); }),
                 int(red.isEmpty() ? RequestOutcome::succeeded : RequestOutcome::failed));
        if (red.isEmpty()) {
            QCOMPARE(offer.count(), 1);
            QCOMPARE(offer.first(), (QList<QVariant>{"0.5", "Ombrel-0.5", "Faster, safer"}));
            return;
        }
        QCOMPARE(offer.count(), 0);
        QCOMPARE(lines.count_in(report_colour(ReportKind::error)), 1);
        // The red line must be the last report line, and "key:" entries are resolved through the
        // worker's texts.
        QCOMPARE(lines.lines.last().text, expected_text(*worker, red));
    }

    // Two checks that happen before any request: a programmer must be present, and the software
    // address must be set.
    void update_check_needs_the_programmer_and_an_address()
    {
        MessageCapture lines(worker.get());
        SimConfig nobody;
        // SIM_NO_DEVICE gives a simulator with no programmer attached, so the update check fails
        // with the connection error.
        nobody.index = SIM_NO_DEVICE;
        install_sim(nobody);
        QCOMPARE(run(*worker, [&] { worker->slot_view_update(); }), int(RequestOutcome::failed));
        QCOMPARE(lines.texts().last(), worker->text("COMMUNICATION_ERROR/connection_error"));
        install_sim();
        // Only the first address is set to the local server and the other two are left empty; the
        // check is refused with the URL_software text.
        web->write_settings(web->server.address(), QString(), QString());
        // A missing address counts as refused, not failed.
        QCOMPARE(run(*worker, [&] { worker->slot_view_update(); }), int(RequestOutcome::refused));
        QCOMPARE(lines.texts().last(),
                 QString::fromUtf8("URL error，please check if the installation directory ALL_conf_msg.ini file "
                                   "URL_software is correct or contact the upper computer developer"));
        QVERIFY(web->server.targets().isEmpty());
    }

    void consecutive_update_checks_differ()
    {
        // The smallest description the worker accepts as an offer.
        web->server.set_answer(QStringLiteral("/update.ini"), WebServer::Answer{200, "[version]\nVersion=0.4\n", {}, -1, false});
        QCOMPARE(run(*worker, [&] { worker->slot_view_update(); }), int(RequestOutcome::succeeded));
        QCOMPARE(run(*worker, [&] { worker->slot_view_update(); }), int(RequestOutcome::succeeded));
        const QList<QByteArray> &targets = web->server.targets();
        QCOMPARE(targets.size(), 2);
        // The number after '?' is read from the first target; for example "/update.ini?7" requires
        // the second target to be exactly "/update.ini?8".
        const int first = targets[0].mid(targets[0].indexOf('?') + 1).toInt();
        QCOMPARE(targets[1], QByteArray("/update.ini?") + QByteArray::number(first + 1));
    }

    // One request at a time: a second one is refused and leaves the first to finish.
    void second_update_download_waits_its_turn()
    {
        const QString name = QStringLiteral("ombrel_update_test");
        // The destructor deletes the downloaded file beside the executable however the test ends,
        // including an early return from a failed QCOMPARE.
        struct Remove {
            QString path;
            ~Remove() { QFile::remove(path); }
        } remove{QCoreApplication::applicationDirPath() + QLatin1Char('/') + name};
        const QByteArray program(2000, 'p');
        // The slow fault keeps the first download running while the second call is made.
        web->server.set_answer(QStringLiteral("/files/") + name,
                               WebServer::Answer{200, program, WebServer::Fault::slow, -1, false});
        QSignalSpy finished(worker.get(), &thread_main::signal_request_finished);
        QSignalSpy tips(worker.get(), &thread_main::signal_web_dialog_error_tip);
        QSignalSpy stored(worker.get(), &thread_main::signal_down_soft_successful);
        // Both calls run back to back without the event loop, so the second one meets the first
        // still in progress.
        worker->slot_update_software(name);
        worker->slot_update_software(name);
        // The second call ends at once as failed, with one tip, before the first has finished.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().value<RequestOutcome>(), RequestOutcome::failed);
        QCOMPARE(tips.count(), 1);
        // Waits for the first download, which must succeed and store the whole 2000 bytes.
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.last().first().value<RequestOutcome>(), RequestOutcome::succeeded);
        QCOMPARE(stored.count(), 1);
        QFile file(remove.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), program);
    }

    // An installed program's folder cannot be written: the update says so, with the
    // folder, before the program file is asked for, and leaves nothing behind.
    void update_into_a_read_only_program_folder_is_refused()
    {
        QTemporaryDir installed;
        // The folder keeps read and search permission but loses write permission.
        QVERIFY(QFile::setPermissions(installed.path(), QFile::ReadOwner | QFile::ExeOwner));
        struct Writable {
            QString path;
            // Write permission comes back on exit so QTemporaryDir can remove the folder.
            ~Writable() { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
        } writable{installed.path()};
        worker->set_program_dir(installed.path());
        web->server.set_answer(QStringLiteral("/files/ombrel_update_test"),
                               WebServer::Answer{200, QByteArray(3000, 'x'), {}, -1, false});
        QSignalSpy tips(worker.get(), &thread_main::signal_web_dialog_error_tip);
        QSignalSpy ended(worker.get(), &thread_main::signal_update_end);
        QSignalSpy stored(worker.get(), &thread_main::signal_down_soft_successful);
        // The read-only folder is found before the download starts, so the outcome is refused and
        // the server records no target.
        QCOMPARE(run(*worker, [&] { worker->slot_update_software(QStringLiteral("ombrel_update_test")); }),
                 int(RequestOutcome::refused));
        QCOMPARE(tips.count(), 1);
        // The tip names the folder through the message's %1 argument.
        QCOMPARE(tips.first().first().toString(), worker->text("UPDATE_TIP/folder_read_only").arg(installed.path()));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(stored.count(), 0);
        QVERIFY(web->server.targets().isEmpty());
        // Hidden entries are listed too, so no temporary file may remain either.
        QCOMPARE(QDir(installed.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    // name is the program file's name in the description; server selects a fault on the file
    // download; sha256 is written to the description, with "right" replaced by the hash of the
    // served program.
    void update_program_download_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("sha256"); // of the description; "right" is the served file's
        QTest::addColumn<QString>("tip");    // the error box; empty when stored
        QTest::addColumn<QString>("red");    // the red line of a failed transfer
        QTest::newRow("stored, checksum right") << "ombrel_update_test" << "" << "right" << "" << "";
        QTest::newRow("stored, no checksum") << "ombrel_update_test" << "slow" << "" << "" << "";
        // Sixty-four zeros are well-formed hex, but they cannot match the program's hash.
        QTest::newRow("checksum wrong") << "ombrel_update_test" << "" << QString(64, '0')
                                        << "key:UPDATE_TIP/checksum_mismatch" << "";
        // Names with a folder part or a leading dot must be refused before anything is downloaded.
        QTest::newRow("name with a folder") << "../ombrel_update_test" << "" << "" << "key:UPDATE_TIP/name_refused"
                                            << "";
        QTest::newRow("hidden name") << ".ombrel_update_test" << "" << "" << "key:UPDATE_TIP/name_refused" << "";
        // The test expects the target named "language" beside the executable to fail to open for
        // writing.
        QTest::newRow("target not writable") << "language" << "" << "" << "Failed to open configuration file" << "";
        QTest::newRow("server error") << "ombrel_update_test" << "500" << "" << ""
                                      << "Internal server error,please contact the network administrator";
        QTest::newRow("closed in the middle") << "ombrel_update_test" << "cut" << "" << ""
                                              << "Remote server closes connection,please contact the network "
                                                 "administrator";
    }
    void update_program_download()
    {
        QFETCH(QString, name);
        QFETCH(QString, server);
        QFETCH(QString, sha256);
        QFETCH(QString, tip);
        QFETCH(QString, red);
        // A short shell script padded with 3000 bytes; it must arrive byte for byte and be made
        // executable.
        const QByteArray program = QByteArray("#!/bin/sh\necho new\n") + QByteArray(3000, 'x');
        const QString target = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        struct Remove {
            QString path;
            ~Remove() { QFile::remove(path); }
        } remove{QCoreApplication::applicationDirPath() + QStringLiteral("/ombrel_update_test")};
        // The right hash is computed from the same bytes the server sends, and written as
        // lower-case hex.
        if (sha256 == QLatin1String("right"))
            sha256 = QString::fromLatin1(QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex());
        // Rows without a checksum still send a Sha256 line, left empty.
        web->server.set_answer(QStringLiteral("/update.ini"),
                               WebServer::Answer{200,
                                                 "[version]\nVersion=0.5\nName=" + name.toUtf8() +
                                                     "\nSha256=" + sha256.toLatin1() + "\n",
                                                 {}, -1, false});
        WebServer::Answer file{200, program, {}, -1, false};
        if (server == QLatin1String("slow"))
            file.fault = WebServer::Fault::slow;
        if (server == QLatin1String("500"))
            file.status = 500;
        if (server == QLatin1String("cut"))
            file.fault = WebServer::Fault::cut;
        web->server.set_answer(QStringLiteral("/files/") + name, file);
        // The description is fetched first; it is where the worker gets the Name and Sha256 that
        // the download is checked against.
        QCOMPARE(run(*worker, [&] { worker->slot_view_update(); }), int(RequestOutcome::succeeded));

        MessageCapture lines(worker.get());
        QSignalSpy tips(worker.get(), &thread_main::signal_web_dialog_error_tip);
        QSignalSpy stored(worker.get(), &thread_main::signal_down_soft_successful);
        QSignalSpy ended(worker.get(), &thread_main::signal_update_end);
        QSignalSpy progress(worker.get(), &thread_main::signal_program_bar_value);
        // The spies are created after the description request, so they see only the download.
        const int outcome = run(*worker, [&] { worker->slot_update_software(name); });
        if (tip.isEmpty() && red.isEmpty()) {
            QCOMPARE(outcome, int(RequestOutcome::succeeded));
            QCOMPARE(stored.count(), 1);
            QCOMPARE(stored.first().first().toString(), name);
            QFile file_on_disk(target);
            QVERIFY(file_on_disk.open(QIODevice::ReadOnly));
            QCOMPARE(file_on_disk.readAll(), program);
            // A stored program must have the owner's execute bit set.
            QVERIFY(file_on_disk.permissions() & QFile::ExeOwner);
            QVERIFY(!progress.isEmpty());
            // The last progress value must be 100.
            QCOMPARE(progress.last().first().toInt(), 100);
            return;
        }
        // Every failure row must end the update once, store nothing and leave no
        // ombrel_update_test file, even on a checksum mismatch after a full download.
        QVERIFY(outcome != int(RequestOutcome::succeeded));
        QCOMPARE(stored.count(), 0);
        QCOMPARE(ended.count(), 1);
        QVERIFY(!QFile::exists(remove.path));
        if (!tip.isEmpty()) {
            QCOMPARE(tips.count(), 1);
            QVERIFY(tips.first().first().toString().startsWith(expected_text(*worker, tip)));
        } else {
            // A failed transfer's red line is compared with the raw text from the row.
            QCOMPARE(lines.texts().last(), red);
        }
        // Refused before anything was asked for: only the description went out.
        if (tip.contains(QLatin1String("name_refused")) || name == QLatin1String("language"))
            QCOMPARE(web->server.targets().size(), 1);
    }
};

OMBREL_TEST_MAIN(TestWebServerRequests)
#include "test_web_server_requests.moc"
