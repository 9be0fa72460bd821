// The connection handshake and its report against the emulator, and the formatting of
// the report values.
#include <QSignalSpy>
#include <QtTest>

#include <cstring>

#include "config/chip_settings.h"
#include "config/report_colours.h"
#include "../worker/firmware_files.h"
#include "golden_wire.h"
#include "link/status_report.h"
#include "login/login_flags.h"
#include "sim_fixture.h"
#include "support/message_capture.h"
#include "support/test_home.h"
#include "worker/thread_main.h"

class TestConnect : public QObject {
    Q_OBJECT

    ChipSettings m_chip;

    void choose_chip(int chip_type)
    {
        // Start from default settings on every call so that fields left by an earlier row or test
        // never reach the next connection.
        m_chip = ChipSettings();
        m_chip.chip_type = chip_type;
        m_chip.chip_name = QStringLiteral("ZKO-0810");
    }

private slots:
    void init()
    {
        // init runs before each test function, so clearing the global login flags keeps the line
        // mode set by a report_endings row from leaking into later tests.
        login_flags = LoginFlags();
    }

    void report_values_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The version 412 splits into "4.12", and the kind follows an underscore, padded to two
        // digits; the padding is only a minimum, so kind 0xFF prints all three digits as "255".
        QTest::newRow("firmware 412 kind 1") << firmware_version_text(412, 1) << "4.12_01";
        QTest::newRow("firmware 405 kind 1") << firmware_version_text(405, 1) << "4.05_01";
        QTest::newRow("firmware kind 0xFF") << firmware_version_text(300, 0xFF) << "3.00_255";
        // Volts are given in hundredths and shown to tenths with halves rounding up: 1234 gives
        // 12.3, 1235 gives 12.4, and 1296 carries into the units to give 13.0.
        QTest::newRow("1234 hundredths") << volts_text(1234) << "12.3V";
        QTest::newRow("1235 rounds up") << volts_text(1235) << "12.4V";
        QTest::newRow("1296 carries") << volts_text(1296) << "13.0V";
        QTest::newRow("hardware 109") << hardware_version_text(109) << "v1.09";
        QTest::newRow("hardware 120") << hardware_version_text(120) << "v1.20";
        // 0xFFFF stands for a hardware version that is not set, and it formats to an empty string
        // rather than "v655.35".
        QTest::newRow("hardware not set") << hardware_version_text(0xFFFF) << "";
        // The first byte is signed whole degrees and the second is 256ths: 0x80 is 128/256, so
        // 25.5; 0xF0 is 240/256 = 0.9375, and it is cut to 25.9, not rounded.
        QTest::newRow("25.5 degrees") << temperature_text(0x19, 0x80) << QString::fromUtf8("25.5℃");
        QTest::newRow("tenths truncate") << temperature_text(0x19, 0xF0) << QString::fromUtf8("25.9℃");
        // Negative values add the fraction to the signed byte: 0xFE is -2, so -2 + 0.5 = -1.5;
        // 0xFF is -1, so -1 + 0.5 = -0.5.
        QTest::newRow("-1.5 degrees") << temperature_text(0xFE, 0x80) << QString::fromUtf8("-1.5℃");
        QTest::newRow("-0.5 degrees") << temperature_text(0xFF, 0x80) << QString::fromUtf8("-0.5℃");
        // -1/256 and -1/16 both truncate to zero, and the minus sign is dropped with them; -2/16 =
        // -0.125 keeps its sign as -0.1.
        QTest::newRow("-1/256 degree shows no sign") << temperature_text(0xFF, 0xFF) << QString::fromUtf8("0.0℃");
        QTest::newRow("-1/16 degree shows no sign") << temperature_text(0xFF, 0xF0) << QString::fromUtf8("0.0℃");
        QTest::newRow("-2/16 degree") << temperature_text(0xFF, 0xE0) << QString::fromUtf8("-0.1℃");
        QTest::newRow("coldest") << temperature_text(0x80, 0x00) << QString::fromUtf8("-128.0℃");
    }
    void report_values()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The text was formatted in the data function, so this slot only compares strings.
        QCOMPARE(text, expected);
    }

    void full_report_of_an_otp_chip()
    {
        choose_chip(1);
        SimConfig config;
        config.status.vpp1 = 1234;
        config.status.vpp2 = 1235;
        config.status.vpp3 = 1296;
        // 500 hundredths gives the "5.0V" line of the expected report; the vpp values repeat the
        // report_values rows.
        config.status.vdd = 500;
        config.status.firmware_version = 405;
        config.status.hardware_version = 120;
        // 0xFE80 packs the same two bytes as the "-1.5 degrees" row, with the whole degrees in the
        // high byte.
        config.status.temperature = int16_t(0xFE80);
        config.status.firmware_kind = 1;
        SimD2xx *sim = install_sim(config);
        thread_main w;
        w.slot_set_language(Texts::load(english_texts()), QString(), QString(), true);
        w.slot_set_chip(m_chip);
        MessageCapture capture(&w);
        w.slot_connect();
        const auto t = [&w](const char *key) { return w.text(QLatin1String(key)); };
        // Thirteen lines are expected: two connection tips, a blank line, eight value lines, and
        // two closing blanks; index 10 is the current-chip line.
        const QStringList expected = {
            t("OPERATION_TIPS/connecting_burner"),
            t("OPERATION_TIPS/successfully_connected_burner"),
            QString(),
            t("OPERATION_TIPS/version_lower_c") + "4.05_01",
            t("OPERATION_TIPS/vpp1") + "12.3V",
            t("OPERATION_TIPS/vpp2") + "12.4V",
            t("OPERATION_TIPS/vpp3") + "13.0V",
            t("OPERATION_TIPS/vdd") + "5.0V",
            t("OPERATION_TIPS/hardware") + "v1.20",
            t("OPERATION_TIPS/temp") + QString::fromUtf8("-1.5℃"),
            t("OPERATION_TIPS/current_chip") + "ZKO-0810",
            QString(),
            QString(),
        };
        QCOMPARE(capture.texts(), expected);
        QCOMPARE(capture.count_in(QColor(Qt::red)), 0);
        // The chip-name line is the only one checked for the highlight colour, and no line of a
        // clean report is red.
        QCOMPARE(capture.lines[10].colour, report_colour(ReportKind::highlight));
        QCOMPARE(w.programmer_state().firmware_version, 405);
        QCOMPARE(w.programmer_state().hardware_version, 120);
        QCOMPARE(w.programmer_state().firmware_kind, 1);
        // The emulated programmer's state holds host version 4 after the handshake.
        QCOMPARE(sim->device(0)->state().host_version, uint16_t(4));
    }

    // Rows: what the programmer reports, and how the report ends.
    void report_endings_data()
    {
        QTest::addColumn<int>("chip_type");
        QTest::addColumn<QString>("fault_step"); // replaced by a 0x00 byte
        QTest::addColumn<int>("firmware");
        QTest::addColumn<int>("kind");
        // A non-zero value makes the emulator report a VPP fault in its status.
        QTest::addColumn<int>("vpp_fault");
        QTest::addColumn<bool>("line_mode");
        QTest::addColumn<bool>("web_busy");
        QTest::addColumn<QString>("error_key");
        // The number of captured report lines; a started family update adds two, as the comment
        // below says (13 becomes 15, 9 becomes 11).
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("tips");
        // How often the family firmware was started; kind_after is the firmware kind left in
        // programmer_state.
        QTest::addColumn<int>("family_starts");
        QTest::addColumn<int>("kind_after");

        const QString none;
        QTest::newRow("flash chip, matching firmware") << 2 << none << 412 << 2 << 0 << false << false << none << 9 << 0 << 0 << 2;
        // Turning the "status" step's reply into 0x00 stops the report after four lines with the
        // chip-model error, and the kind stays 0.
        QTest::newRow("status query refused") << 2 << "status" << 412 << 2 << 0 << false << false
                                              << "COMMUNICATION_ERROR/sent_chip_model_error" << 4 << 0 << 0 << 0;
        // A refused hello leaves only the "connecting" line and the connection error.
        QTest::newRow("hello refused") << 2 << "hello" << 412 << 2 << 0 << false << false
                                       << "COMMUNICATION_ERROR/connection_error" << 2 << 0 << 0 << 0;
        // Firmware 2 would prompt for an update (see the row "firmware 2: prompt"), but the VPP
        // fault ends the report first, so no tip is emitted.
        QTest::newRow("VPP fault stops before the firmware checks") << 2 << none << 2 << 1 << 0xFE << false << false
                                                                    << "COMMUNICATION_ERROR/vpp_err" << 8 << 0 << 0 << 1;
        QTest::newRow("firmware 1: no prompt") << 2 << none << 1 << 2 << 0 << false << false << none << 9 << 0 << 0 << 2;
        QTest::newRow("firmware 2: prompt") << 2 << none << 2 << 2 << 0 << false << false << none << 9 << 1 << 0 << 2;
        QTest::newRow("firmware 3: prompt") << 2 << none << 3 << 2 << 0 << false << false << none << 9 << 1 << 0 << 2;
        // Line mode suppresses the update prompt that firmware 3 otherwise gets.
        QTest::newRow("firmware 3 in line mode: no prompt") << 2 << none << 3 << 2 << 0 << true << false << none << 9 << 0 << 0 << 2;
        QTest::newRow("OTP chip on flash firmware: update starts") << 1 << none << 412 << 2 << 0 << false << false << none << 15 << 0 << 1 << 2;
        // Both a running web request and line mode keep the family update from starting, which
        // leaves the 13 lines of the plain report.
        QTest::newRow("... not while a web request runs") << 1 << none << 412 << 2 << 0 << false << true << none << 13 << 0 << 0 << 2;
        QTest::newRow("... not in line mode") << 1 << none << 412 << 2 << 0 << true << false << none << 13 << 0 << 0 << 2;
        QTest::newRow("flash chip on OTP firmware: update starts") << 2 << none << 412 << 1 << 0 << false << false << none << 11 << 0 << 1 << 1;
        QTest::newRow("kind 0xFF suits no chip") << 1 << none << 412 << 0xFF << 0 << false << false << none << 15 << 0 << 1 << 1;
        // Kind 7 still starts the family firmware, but the recorded kind ends at 0.
        QTest::newRow("unknown kind leaves the state") << 2 << none << 412 << 7 << 0 << false << false << none << 11 << 0 << 1 << 0;
    }
    void report_endings()
    {
        QFETCH(int, chip_type);
        QFETCH(QString, fault_step);
        QFETCH(int, firmware);
        QFETCH(int, kind);
        QFETCH(int, vpp_fault);
        QFETCH(bool, line_mode);
        QFETCH(bool, web_busy);
        QFETCH(QString, error_key);
        QFETCH(int, lines);
        QFETCH(int, tips);
        QFETCH(int, family_starts);
        QFETCH(int, kind_after);
        choose_chip(chip_type);
        login_flags.login_mode = line_mode ? LINE_MODE : 0;
        SimConfig config;
        config.status.firmware_version = uint16_t(firmware);
        config.status.firmware_kind = uint8_t(kind);
        config.status.vpp_fault = uint8_t(vpp_fault);
        // A fault is installed only for rows that name a step; its reply byte becomes 0x00.
        if (!fault_step.isEmpty())
            config.fault = {SimFaultKind::byte, 0, fault_step, 0x00, 0, 0};
        SimD2xx *sim = install_sim(config);
        thread_main w;
        w.slot_set_language(Texts::load(english_texts()), QString(), QString(), true);
        w.slot_set_chip(m_chip);
        w.set_web_request_busy(web_busy);
        // A family firmware that does not suit the chip is loaded: the file-loading mode's
        // two lines ("in progress", "completed") join the report.
        QTemporaryDir firmware_dir;
        // Synthetic firmware files in a temporary directory give the family update something to
        // load; the directory is removed at the end of the row.
        QVERIFY(write_synthetic_firmware(firmware_dir.path()));
        w.set_firmware_dir(firmware_dir.path());
        MessageCapture capture(&w);
        // The spies are counted right after slot_connect returns, so both signals must be emitted
        // within that call.
        QSignalSpy tip(&w, &thread_main::signal_firmware_update_tip);
        QSignalSpy finished(&w, &thread_main::signal_request_finished);
        w.slot_connect();
        QCOMPARE(capture.lines.size(), lines);
        // One end of the request, also when the connection started the firmware update;
        // its outcome follows the failure, not the colours (the chip line looks red).
        const RequestOutcome outcome = error_key.isEmpty() ? RequestOutcome::succeeded : RequestOutcome::failed;
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished[0][0].value<RequestOutcome>(), outcome);
        QCOMPARE(w.last_request_outcome(), outcome);
        const int errors = capture.count_in(QColor(Qt::red));
        // A failed row shows exactly one red line, and that line is the last one of the report.
        QCOMPARE(errors, error_key.isEmpty() ? 0 : 1);
        if (!error_key.isEmpty())
            QCOMPARE(capture.lines.last().text, w.text(error_key));
        QCOMPARE(tip.count(), tips);
        // firmware_update_needed must be set exactly when a tip was emitted.
        QCOMPARE(w.programmer_state().firmware_update_needed, tips > 0);
        QCOMPARE(w.family_firmware_starts(), family_starts);
        QCOMPARE(w.programmer_state().firmware_kind, kind_after);
        // The programmer now runs the chip's family firmware and reports it.
        const int loaded = sim->device(0)->state().loaded_family;
        // If no update started, the emulator must report no loaded family (0).
        QCOMPARE(loaded, family_starts ? int(m_chip.family().firmware_kind) : 0);
        // Nothing was read after the report: no reply is left waiting.
        QCOMPARE(sim->pending(0), int64_t(0));
    }

    void no_programmer_attached()
    {
        choose_chip(2);
        SimConfig config;
        // The emulator is configured at index 3, and then nothing is attached there, so no
        // programmer answers.
        config.index = 3;
        SimD2xx *sim = install_sim(config);
        sim->attach(3, nullptr);
        thread_main w;
        w.slot_set_language(Texts::load(english_texts()), QString(), QString(), true);
        w.slot_set_chip(m_chip);
        MessageCapture capture(&w);
        w.slot_connect();
        QCOMPARE(capture.texts(), QStringList({w.text("OPERATION_TIPS/connecting_burner"),
                                               w.text("COMMUNICATION_ERROR/connection_error")}));
        // The connection makes five open attempts before it reports the connection error.
        QCOMPARE(sim->counters().opens, 5);
    }

    void short_status_record()
    {
        choose_chip(2);
        SimConfig config;
        // The status record comes back shorter than expected, which must end in the receive error.
        config.fault = {SimFaultKind::short_reply, 0, QStringLiteral("status_data"), 0, 0, 0};
        install_sim(config);
        thread_main w;
        w.slot_set_language(Texts::load(english_texts()), QString(), QString(), true);
        w.slot_set_chip(m_chip);
        MessageCapture capture(&w);
        w.slot_connect();
        QCOMPARE(capture.lines.last().text, w.text("COMMUNICATION_ERROR/recv_data_error"));
        QCOMPARE(capture.count_in(QColor(Qt::red)), 1);
        // The next connection finds the programmer idle and reports in full.
        capture.lines.clear();
        // A second connection on the same worker must give the full nine lines, so the short
        // record left nothing behind.
        w.slot_connect();
        QCOMPARE(capture.count_in(QColor(Qt::red)), 0);
        QCOMPARE(capture.lines.size(), 9);
    }

    void status_query_byte_follows_the_chip_family_data()
    {
        QTest::addColumn<int>("chip_type");
        QTest::addColumn<int>("query");
        // The OTP family queries status with 0x92 and flash chips with 0x93, including type 6.
        QTest::newRow("OTP family") << 1 << 0x92;
        QTest::newRow("flash") << 2 << 0x93;
        QTest::newRow("flash with extra acknowledgements") << 6 << 0x93;
    }
    void status_query_byte_follows_the_chip_family()
    {
        QFETCH(int, chip_type);
        QFETCH(int, query);
        choose_chip(chip_type);
        SimD2xx *sim = install_sim();
        thread_main w;
        w.slot_set_language(Texts::load(english_texts()), QString(), QString(), true);
        w.slot_set_chip(m_chip);
        w.slot_connect();
        const QByteArray sent = sim->device(0)->received();
        QCOMPARE(sent.count(char(query)), 1);
        // query ^ 0x01 is the other family's byte (0x92 and 0x93), which must never be sent.
        QCOMPARE(sent.count(char(query ^ 0x01)), 0);
    }

    // The connection's wire, both ways, against the protocol; on an already open handle
    // it is the same.
    void connection_wire_matches_the_protocol()
    {
        choose_chip(2);
        SimD2xx *sim = install_sim();
        thread_main w;
        w.slot_set_chip(m_chip);
        w.slot_connect();
        // The second connection reuses the open handle and must produce the same transcript.
        QCOMPARE(sim->bridge(0)->transcript_text(), golden_transcript(golden_connection()));
        sim->bridge(0)->clear_transcript();
        w.slot_connect();
        QCOMPARE(sim->bridge(0)->transcript_text(), golden_transcript(golden_connection()));
        QCOMPARE(sim->pending(0), int64_t(0));
    }

    // Every reply of the connection silenced, replaced by garbage or cut short, and the
    // programmer vanishing after every byte: one red line with the reply's key, at most
    // the time-outs in force, and the next connection reports in full.
    void handshake_faults_leave_the_link_usable_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("silence") << int(SimFaultKind::silence);
        QTest::newRow("garbage") << int(SimFaultKind::byte);
        QTest::newRow("short") << int(SimFaultKind::short_reply);
        QTest::newRow("unplugged") << int(SimFaultKind::unplug);
    }
    void handshake_faults_leave_the_link_usable()
    {
        QFETCH(int, kind);
        choose_chip(2);
        QList<GoldenExchange> replies;
        int64_t host_bytes = 0;
        for (const GoldenExchange &e : golden_connection()) {
            // Each host field is hex text at two characters per byte; only exchanges with a
            // non-empty reply are targets for reply faults.
            host_bytes += int64_t(std::strlen(e.host) / 2);
            if (*e.reply)
                replies << e;
        }
        const bool unplug = SimFaultKind(kind) == SimFaultKind::unplug;
        // Unplugging is tried after every host byte, and the other kinds at every reply.
        const int64_t cases = unplug ? host_bytes : replies.size();
        for (int64_t n = 0; n < cases; ++n) {
            SimConfig config;
            // Unplug uses n as the byte count before the device vanishes; the other kinds hit
            // reply n + 1, counted from 1, and a garbage fault sends 0x37.
            config.fault = unplug ? SimFault{SimFaultKind::unplug, 0, QString(), 0, n, 0}
                                  : SimFault{SimFaultKind(kind), int(n + 1), QString(), 0x37, 0, 0};
            SimD2xx *sim = install_sim(config);
            thread_main w;
            w.slot_set_language(Texts::load(english_texts()), QString(), QString(), true);
            w.slot_set_chip(m_chip);
            MessageCapture capture(&w);
            const QString where = QStringLiteral("fault %1 at %2").arg(kind).arg(n);
            w.slot_connect();
            QVERIFY2(capture.count_in(QColor(Qt::red)) == 1, qPrintable(where));
            // An unplug can land in the middle of any exchange, so only reply faults are checked
            // against the table's key.
            if (!unplug)
                QVERIFY2(capture.lines.last().text == w.text(QStringLiteral("COMMUNICATION_ERROR/") + replies[int(n)].key),
                         qPrintable(where));
            // At most one 3000 ms handshake time-out may elapse, plus 500 ms of slack.
            QVERIFY2(sim->clock_us() < (3000 + 500) * 1000, qPrintable(where));
            // Plugging the device back in lets the same worker prove the link still gives a full
            // report.
            sim->device(0)->plug();
            capture.lines.clear();
            w.slot_connect();
            QVERIFY2(capture.count_in(QColor(Qt::red)) == 0, qPrintable(where));
            QCOMPARE(capture.lines.size(), 9);
        }
    }

    // On an open handle the connection purges the bridge and sets 5000 ms before the open
    // sets 3000 ms for the handshake; every reply of the connection is read under 3000 ms.
    void connection_time_outs_and_purge()
    {
        choose_chip(2);
        SimD2xx *sim = install_sim();
        thread_main w;
        w.slot_set_language(Texts::load(english_texts()), QString(), QString(), true);
        w.slot_set_chip(m_chip);
        w.slot_connect();
        // The first connection opens a fresh handle, so it has nothing to purge.
        QCOMPARE(sim->counters().purges, 0); // nothing was open to purge
        // Recording the call count here limits the check to the second connection, which runs on
        // the open handle.
        const int first = sim->calls().size();
        w.slot_connect();
        QStringList seen;
        QList<int> read_timeouts;
        for (const SimCall &c : sim->calls().mid(first)) {
            if (c.kind == SimCall::purge)
                seen << QStringLiteral("purge %1").arg(c.asked);
            if (c.kind == SimCall::set_timeouts)
                seen << QStringLiteral("timeouts %1/%2").arg(c.read_ms).arg(c.write_ms);
            if (c.kind == SimCall::read)
                read_timeouts << int(c.read_ms);
        }
        // The order matters: the purge (mask 3) comes first, then 5000/5000, then the 3000/3000
        // handshake time-outs.
        QCOMPARE(seen, QStringList({"purge 3", "timeouts 5000/5000", "timeouts 3000/3000"}));
        // All three replies of the connection are read under 3000 ms.
        QCOMPARE(read_timeouts, QList<int>({3000, 3000, 3000}));
        // Reconnecting neither closes nor duplicates the handle.
        QCOMPARE(sim->counters().closes, 0);
        QCOMPARE(sim->open_handles(), 1);
    }

    // A reply that came after its operation gave up waits in the bridge; the next
    // connection purges it before the handshake, so the report is the programmer's.
    void stale_reply_does_not_reach_the_next_connection()
    {
        choose_chip(2);
        SimConfig config;
        config.status.firmware_kind = 2;
        // The status reply is delivered late, after the connection has given up on it.
        config.fault = {SimFaultKind::late, 0, QStringLiteral("status"), 0, 0, 4000};
        SimD2xx *sim = install_sim(config);
        thread_main w;
        w.slot_set_language(Texts::load(english_texts()), QString(), QString(), true);
        w.slot_set_chip(m_chip);
        MessageCapture capture(&w);
        w.slot_connect();
        QCOMPARE(capture.lines.last().text, w.text("COMMUNICATION_ERROR/sent_chip_model_error"));
        w.slot_connect_writer(); // meets the late acknowledgement; the status record stays behind
        // Bytes of the late reply are still waiting in the bridge at this point.
        QVERIFY(sim->pending(0) > 0);
        capture.lines.clear();
        w.slot_connect();
        QCOMPARE(capture.count_in(QColor(Qt::red)), 0);
        QCOMPARE(capture.lines.size(), 9);
        QCOMPARE(capture.lines[3].text, w.text("OPERATION_TIPS/version_lower_c") + "4.12_02");
        QCOMPARE(sim->pending(0), int64_t(0));
    }

    void connection_probe()
    {
        choose_chip(2);
        SimConfig config;
        SimD2xx *sim = install_sim(config);
        thread_main w;
        w.slot_set_language(Texts::load(english_texts()), QString(), QString(), true);
        w.slot_set_chip(m_chip);
        MessageCapture capture(&w);
        QSignalSpy web(&w, &thread_main::signal_web_files);
        // With no handle open, the probe fails with the connection error and emits no web-files
        // signal.
        w.slot_connect_writer(); // nothing open yet
        QCOMPARE(web.count(), 0);
        QCOMPARE(w.last_request_outcome(), RequestOutcome::failed);
        QCOMPARE(capture.texts(), QStringList{w.text("COMMUNICATION_ERROR/connection_error")});
        w.slot_connect();
        const int opens = sim->counters().opens;
        w.slot_connect_writer();
        QCOMPARE(web.count(), 1);
        QCOMPARE(w.last_request_outcome(), RequestOutcome::succeeded);
        // After a connection, the probe succeeds on the existing handle without opening again and
        // emits signal_web_files once.
        QCOMPARE(sim->counters().opens, opens);
    }
};

OMBREL_TEST_MAIN(TestConnect)
#include "test_connect.moc"
