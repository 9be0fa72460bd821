// The worker's firmware update against the emulated programmer: the wire of both modes
// against the stream written from the protocol, the file-loading path of the connection,
// the prompt path of an old programmer, bad firmware files, and every reply of both modes
// refused, silenced or cut short.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

#include "config/chip_settings.h"
#include "config/program_files.h"
#include "config/report_colours.h"
#include "support/message_capture.h"
#include "support/test_home.h"
#include "worker/thread_main.h"

#include "../link/sim_fixture.h"
#include "../sim/sim_firmware_streams.h"
#include "firmware_files.h"

namespace {

const QColor red = report_colour(ReportKind::error);
const QColor black = report_colour(ReportKind::progress);

constexpr int MAIN_SIZE = 0x1000;
constexpr int FAMILY_SIZE = 0x600;

// One reply of the update and what its failure prints; a null key: the link opens the
// programmer again and the update goes through.
struct Reply {
    const char *step;
    const char *key;
    bool red;
};

const QList<Reply> &update_replies()
{
    static const QList<Reply> replies = {
        {"hello", nullptr, true},
        {"counters", "COMMUNICATION_ERROR/connection_error", true},
        {"counters_data", "COMMUNICATION_ERROR/connection_error", true},
        {"select", "COMMUNICATION_ERROR/sent_chip_type_error", true},
        {"operate", "COMMUNICATION_ERROR/sent_operate_error", true},
        {"vpp", "COMMUNICATION_ERROR/sent_vpp_error", false},
        {"start", "COMMUNICATION_ERROR/sent_start_error", false},
        {"address", "COMMUNICATION_ERROR/sent_address_error", false},
        {"byte_sum", "COMMUNICATION_ERROR/sent_byte_sum_error", false},
        {"firmware_header", "COMMUNICATION_ERROR/offline_operate_code_error", true},
        {"family_end", "COMMUNICATION_ERROR/offline_operate_end_error", true},
        {"switch_start", "COMMUNICATION_ERROR/firmware_update_error", true},
        {"switch_confirm", "COMMUNICATION_ERROR/firmware_update_error", true},
        {"switch_over", "COMMUNICATION_ERROR/firmware_update_error", true},
        {"main_select", "COMMUNICATION_ERROR/firmware_update_error", true},
        {"main_mode", "COMMUNICATION_ERROR/firmware_update_error", true},
        {"main_start", "COMMUNICATION_ERROR/sent_start_error", true},
        {"main_write", "COMMUNICATION_ERROR/sent_write_error", true},
        {"main_address", "COMMUNICATION_ERROR/sent_address_error", true},
        {"main_word_count", "COMMUNICATION_ERROR/sent_word_sum_error", true},
        {"main_end", "COMMUNICATION_ERROR/firmware_update_end_error", true},
    };
    return replies;
}
constexpr int FILE_LOADING_REPLIES = 14; // up to the switch-over

ChipSettings chip_named(const QString &name)
{
    ProgramFiles files(QCoreApplication::applicationDirPath());
    ChipSettings chip;
    if (!files.load_chip(name, chip))
        qFatal("no chip %s in the catalogue", qPrintable(name));
    return chip;
}

// A worker connected to a fresh emulator, with a firmware folder of synthetic files.
struct Bench {
    Bench(const QString &chip_name, const SimConfig &config) : sim(install_sim(config)), chip(chip_named(chip_name))
    {
        if (!write_synthetic_firmware(dir.path(), MAIN_SIZE, FAMILY_SIZE))
            qFatal("cannot write the firmware files");
        write_file(dir.filePath(QStringLiteral("conf.ini")), "[Info]\nHardware=v4.01\n");
        w.slot_set_language(Texts::load(english_texts()), dir.filePath(QStringLiteral("conf.ini")), QString(), true);
        w.slot_set_chip(chip);
        w.set_firmware_dir(dir.path());
    }
    ProgrammerSim &device() { return *sim->device(0); }
    // What the firmware update ends with: the last control and progress-bar signals.
    bool controls_enabled() const { return !enable.isEmpty() && enable.last()[0].toBool(); }
    bool progress_hidden() const { return bar.isEmpty() || !bar.last()[0].toBool(); }

    QTemporaryDir dir;
    SimD2xx *sim;
    ChipSettings chip;
    thread_main w;
    MessageCapture capture{&w};
    QSignalSpy enable{&w, &thread_main::signal_control_enable};
    QSignalSpy bar{&w, &thread_main::signal_progress_bar_flag_notimer};
};

SimConfig programmer(int firmware_version, int firmware_kind = SIM_FOLLOW_HOST)
{
    SimConfig config;
    config.status.firmware_version = uint16_t(firmware_version);
    config.status.firmware_kind = firmware_kind;
    config.status.updated_firmware_version = 415;
    return config;
}

// The family firmware of the chip and the main firmware, as the test wrote them.
HostFirmware host_firmware(const ChipSettings &chip, int firmware_version, bool update_mode)
{
    HostFirmware f;
    f.family = synthetic_firmware(FAMILY_SIZE, chip.family().otp ? 2 : 3);
    f.header_size = firmware_version <= 3 ? 300 : 512;
    f.family_byte = chip.family().otp ? 1 : 2;
    if (update_mode)
        f.main = synthetic_firmware(MAIN_SIZE, 1);
    return f;
}

QByteArray host_bytes(const WireScript &script)
{
    QByteArray out;
    for (const WireExchange &e : script)
        out += e.host;
    return out;
}

} // namespace

class TestFirmwareSequence : public QObject {
    Q_OBJECT
private slots:
    // Update mode from the menu: the wire is the protocol's, the programmer ends up on the
    // new firmware, the time-outs are the ones each step needs, and the data go in chunks.
    void update_mode_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<int>("version");
        QTest::newRow("flash chip, firmware 4.12: 512-byte header") << "ZKA-1001" << 412;
        QTest::newRow("OTP chip, firmware 0.03: 300-byte header") << "ZKO-0810" << 3;
    }
    void update_mode()
    {
        QFETCH(QString, chip);
        QFETCH(int, version);
        Bench b(chip, programmer(version));
        b.w.slot_connect();
        b.capture.lines.clear();
        const int received_before = b.device().received().size();
        const int calls_before = b.sim->calls().size();
        b.w.slot_set_firmware_update_needed(true);
        b.w.slot_firmware_update();

        QCOMPARE(b.w.last_request_outcome(), RequestOutcome::succeeded);
        const auto t = [&b](const char *key) { return b.w.text(QLatin1String(key)); };
        QCOMPARE(b.capture.texts(),
                 QStringList({"Firmware update in progress(do not plug or unplug USB until firmware update is "
                              "successful)...",
                              t("OPERATION_TIPS/load_successful"), t("OPERATION_TIPS/firmware1_input_success"),
                              t("OPERATION_TIPS/firmware2_input_success"), "v4.01"}));
        QCOMPARE(b.capture.count_in(red), 0);
        QVERIFY(b.controls_enabled() && b.progress_hidden());

        const HostFirmware f = host_firmware(b.chip, version, true);
        const QByteArray expected = host_bytes(connect_and_counters(QByteArray(10, '\0')) + firmware_update(f));
        QCOMPARE(b.device().received().mid(received_before).toHex(), expected.toHex());
        const SimDeviceState &state = b.device().state();
        QCOMPARE(int(state.loaded_family), int(f.family_byte));
        QCOMPARE(state.updated_firmware_version, uint16_t(415));

        QStringList timeouts;
        int writes = 0;
        for (const SimCall &c : b.sim->calls().mid(calls_before)) {
            if (c.kind == SimCall::set_timeouts)
                timeouts << QString::number(c.read_ms);
            writes += c.kind == SimCall::write ? 1 : 0;
        }
        QCOMPARE(timeouts, QStringList({"5000", "5000", "3000", "30000", "120000", "10000"}));
        // Bytes that need no reply in between go in a few chunks, not one call per frame.
        QVERIFY2(writes < 40, qPrintable(QString::number(writes)));

        b.capture.lines.clear();
        QSignalSpy tip(&b.w, &thread_main::signal_firmware_update_tip);
        b.w.slot_connect();
        QCOMPARE(tip.count(), 0);
        QVERIFY(b.capture.texts().contains(t("OPERATION_TIPS/version_lower_c") +
                                           QStringLiteral("4.15_0%1").arg(f.family_byte)));
    }

    // An old programmer: the connection raises the prompt and sets update mode; the update
    // that follows leaves a programmer that the next connection no longer prompts for.
    void old_programmer_is_prompted_then_updated()
    {
        Bench b(QStringLiteral("ZKA-1001"), programmer(2));
        QSignalSpy tip(&b.w, &thread_main::signal_firmware_update_tip);
        b.w.slot_connect();
        QCOMPARE(tip.count(), 1);
        QVERIFY(b.w.programmer_state().firmware_update_needed);
        b.w.slot_firmware_update();
        QCOMPARE(b.w.last_request_outcome(), RequestOutcome::succeeded);
        QCOMPARE(b.device().state().updated_firmware_version, uint16_t(415));
        b.w.slot_connect();
        QCOMPARE(tip.count(), 1);
        QVERIFY(!b.w.programmer_state().firmware_update_needed);
    }

    // A programmer on the other family's firmware: the connection loads the chip's family
    // firmware alone, and the next connection finds it suits.
    void connection_loads_the_family_firmware_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<int>("kind");
        QTest::newRow("OTP chip on flash firmware") << "ZKO-0810" << 2;
        QTest::newRow("flash chip on OTP firmware") << "ZKD-4003" << 1;
    }
    void connection_loads_the_family_firmware()
    {
        QFETCH(QString, chip);
        QFETCH(int, kind);
        Bench b(chip, programmer(412, kind));
        const int received_before = b.device().received().size();
        b.w.slot_connect();
        QCOMPARE(b.w.last_request_outcome(), RequestOutcome::succeeded);
        QCOMPARE(b.w.family_firmware_starts(), 1);
        QVERIFY(b.capture.texts().contains(QStringLiteral("File loading in progress(please wait for completion)...")));
        QVERIFY(b.capture.texts().contains(QStringLiteral("File loading completed")));
        QCOMPARE(b.capture.count_in(red), 0);
        const HostFirmware f = host_firmware(b.chip, 412, false);
        QVERIFY(b.device().received().mid(received_before).endsWith(host_bytes(firmware_update(f))));
        QCOMPARE(int(b.device().state().loaded_family), int(f.family_byte));
        QCOMPARE(b.device().state().updated_firmware_version, uint16_t(0));

        b.w.slot_connect();
        QCOMPARE(b.w.family_firmware_starts(), 1);
    }

    // Firmware whose used areas are not whole aligned 4-byte groups (the OTP chips' used
    // area is found in 2-byte groups): the family firmware goes exactly as used; the main
    // firmware, three words from offset 2, goes as the two whole groups from offset 0 with
    // the erased bytes around it, so that no byte of it is cut off.
    void used_areas_on_the_wire()
    {
        Bench b(QStringLiteral("ZKO-0810"), programmer(412));
        const QByteArray family = synthetic_firmware(0x602, 5);
        const QByteArray main = synthetic_firmware(6, 6);
        QVERIFY(write_firmware_files(b.dir.path(), firmware_hex(main, 2), firmware_hex(family, 0x102), QByteArray()));
        b.w.slot_connect();
        const int received_before = b.device().received().size();
        b.w.slot_set_firmware_update_needed(true);
        b.w.slot_firmware_update();
        QCOMPARE(b.w.last_request_outcome(), RequestOutcome::succeeded);

        HostFirmware f;
        f.family = family;
        f.start = 0x102;
        f.family_byte = 1;
        f.main = QByteArray(2, char(0xFF)) + main;
        const QByteArray expected = host_bytes(connect_and_counters(QByteArray(10, '\0')) + firmware_update(f));
        QCOMPARE(b.device().received().mid(received_before).toHex(), expected.toHex());
        QCOMPARE(b.device().state().main_firmware.toHex(), f.main.toHex());
    }

    // The switch-over ends on 0x45 alone: an acknowledgement or any other byte in its place
    // fails the update before the main firmware.
    void switch_over_wants_0x45_data()
    {
        QTest::addColumn<int>("reply");
        QTest::newRow("acknowledgement 0x88") << 0x88;
        QTest::newRow("refusal 0x55") << 0x55;
        QTest::newRow("0x44") << 0x44;
    }
    void switch_over_wants_0x45()
    {
        QFETCH(int, reply);
        Bench b(QStringLiteral("ZKA-1001"), programmer(412));
        b.w.slot_connect();
        b.capture.lines.clear();
        b.device().config().fault = {SimFaultKind::byte, 0, QStringLiteral("switch_over"), uint8_t(reply), 0, 0};
        b.w.slot_set_firmware_update_needed(true);
        b.w.slot_firmware_update();
        QCOMPARE(b.w.last_request_outcome(), RequestOutcome::failed);
        QCOMPARE(b.capture.lines.last().text, b.w.text(QStringLiteral("COMMUNICATION_ERROR/firmware_update_error")));
        QCOMPARE(b.capture.count_in(red), 1);
        QVERIFY(!b.capture.texts().contains(b.w.text(QStringLiteral("OPERATION_TIPS/firmware1_input_success"))));
        QVERIFY(!b.device().received().endsWith(QByteArray(1, char(0x44))));
    }

    // Firmware files that cannot be used: their one red line, the input refused, nothing
    // sent, and the controls back.
    void bad_firmware_files_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text"); // empty: the file is missing
        QTest::addColumn<bool>("update_mode");
        QTest::addColumn<QString>("key");
        const QString main("Firmware_main.ihex");
        const QString flash("Firmware_Flash.ihex");
        const QString main_fail("OPERATION_TIPS/firmware1_input_fail");
        const QString family_fail("OPERATION_TIPS/firmware2_input_fail");
        QTest::newRow("main firmware missing") << main << QByteArray() << true << main_fail;
        QTest::newRow("main firmware missing stops file loading too") << main << QByteArray() << false << main_fail;
        QTest::newRow("family firmware missing") << flash << QByteArray() << false << family_fail;
        QTest::newRow("main firmware empty") << main << hex_eof() << true << main_fail;
        QTest::newRow("family firmware all 0xFF") << flash << firmware_hex(QByteArray(64, char(0xFF))) << true
                                                  << family_fail;
        QTest::newRow("main firmware with a bad checksum")
            << main << hex_record(0, 0, QByteArray(16, '\1'), 1) + hex_eof() << true << main_fail;
        QTest::newRow("family firmware beyond 0x20000 bytes")
            << flash << firmware_hex(QByteArray(16, '\1'), 0x1FFF8) << true << family_fail;
        QTest::newRow("main firmware of 0x10000 words: the count would wrap")
            << main << firmware_hex(synthetic_firmware(0x20000, 4)) << true << main_fail;
    }
    void bad_firmware_files()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(bool, update_mode);
        QFETCH(QString, key);
        Bench b(QStringLiteral("ZKA-1001"), programmer(412));
        b.w.slot_connect();
        const QString path = b.dir.filePath(file);
        QFile::remove(path);
        if (!text.isEmpty())
            QVERIFY(write_file(path, text));
        b.capture.lines.clear();
        const int received = b.device().received().size();
        b.w.slot_set_firmware_update_needed(update_mode);
        b.w.slot_firmware_update();
        QCOMPARE(b.w.last_request_outcome(), RequestOutcome::refused);
        QCOMPARE(b.capture.count_in(red), 1);
        QVERIFY2(b.capture.lines.last().text.startsWith(b.w.text(key)), qPrintable(b.capture.lines.last().text));
        QVERIFY2(b.capture.lines.last().text.contains(path), qPrintable(b.capture.lines.last().text));
        QCOMPARE(b.device().received().size(), received);
        QVERIFY(b.controls_enabled() && b.progress_hidden());
    }

    // Every reply of both modes refused, silenced or cut short: one failure line with its
    // key, the controls back, the progress bar gone, and the next connection reports in
    // full on the same link.
    void every_failed_reply_ends_in_its_key_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("update_mode");
        QTest::addColumn<int>("kind");
        for (const auto &mode : {std::make_tuple("flash update", "ZKA-1001", 412, true),
                                 std::make_tuple("OTP update, short header", "ZKO-0810", 3, true),
                                 std::make_tuple("OTP file loading", "ZKO-0810", 412, false),
                                 std::make_tuple("flash file loading", "ZKA-1001", 412, false)}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, refused").arg(QLatin1String(std::get<0>(mode)))))
                << std::get<1>(mode) << std::get<2>(mode) << std::get<3>(mode) << int(SimFaultKind::byte);
            QTest::newRow(qPrintable(QStringLiteral("%1, silent").arg(QLatin1String(std::get<0>(mode)))))
                << std::get<1>(mode) << std::get<2>(mode) << std::get<3>(mode) << int(SimFaultKind::silence);
            QTest::newRow(qPrintable(QStringLiteral("%1, cut short").arg(QLatin1String(std::get<0>(mode)))))
                << std::get<1>(mode) << std::get<2>(mode) << std::get<3>(mode) << int(SimFaultKind::short_reply);
        }
    }
    void every_failed_reply_ends_in_its_key()
    {
        QFETCH(QString, chip);
        QFETCH(int, version);
        QFETCH(bool, update_mode);
        QFETCH(int, kind);
        const int replies = update_mode ? update_replies().size() : FILE_LOADING_REPLIES;
        for (int k = 0; k < replies; ++k) {
            const Reply &r = update_replies()[k];
            const QString where = QStringLiteral("reply %1 (%2)").arg(k).arg(QLatin1String(r.step));
            Bench b(chip, programmer(version));
            b.w.slot_connect();
            b.capture.lines.clear();
            b.enable.clear();
            ProgrammerSim &device = b.device();
            device.config().fault = {SimFaultKind(kind), int(device.replies()) + k + 1, QString(), 0x55, 0, 0};
            b.w.slot_set_firmware_update_needed(update_mode);
            b.w.slot_firmware_update();
            QVERIFY2(device.reply_steps().contains(QLatin1String(r.step)), qPrintable(where));
            if (!r.key) {
                QVERIFY2(b.w.last_request_outcome() == RequestOutcome::succeeded, qPrintable(where));
            } else {
                QVERIFY2(b.w.last_request_outcome() == RequestOutcome::failed, qPrintable(where));
                const MessageCapture::Line &last = b.capture.lines.last();
                QVERIFY2(last.text == b.w.text(QLatin1String(r.key)), qPrintable(where + ": " + last.text));
                QVERIFY2(last.colour == (r.red ? red : black), qPrintable(where));
                QVERIFY2(b.capture.count_in(red) == (r.red ? 1 : 0), qPrintable(where));
            }
            QVERIFY2(b.controls_enabled() && b.progress_hidden(), qPrintable(where));

            b.capture.lines.clear();
            b.w.slot_connect();
            QVERIFY2(b.w.last_request_outcome() == RequestOutcome::succeeded,
                     qPrintable(where + ": " + b.capture.texts().join('|')));
        }
    }
};

OMBREL_TEST_MAIN(TestFirmwareSequence)
#include "test_firmware_sequence.moc"
