// The worker's maintenance commands against the emulated programmer: clearing its project,
// writing and clearing its hardware version with every kind of reply, and reading back the
// custom data of both reply kinds, with refusals, silence and counts of 0 or too many.
#include <QSignalSpy>
#include <QtTest>

#include "config/chip_settings.h"
#include "config/program_files.h"
#include "config/report_colours.h"
#include "support/message_capture.h"
#include "support/test_home.h"
#include "worker/thread_main.h"

#include "../link/sim_fixture.h"
#include "project_record.h"

namespace {

// Expected colours of captured lines: error reports are compared against red and progress reports
// against black.
const QColor red = report_colour(ReportKind::error);
const QColor black = report_colour(ReportKind::progress);

// Builds expected bytes from hex digits, e.g. hex("0102") gives the two bytes 0x01 and 0x02.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A worker connected to a fresh emulator for the chip.
struct Bench {
    // The emulator is installed in the initialiser list, before the worker member is built,
    // because sim is declared first. An unknown chip name ends the whole run through qFatal.
    // English texts are set before the chip so that t() returns the same strings the worker
    // prints.
    explicit Bench(const QString &chip_name, const SimConfig &config = SimConfig()) : sim(install_sim(config))
    {
        ProgramFiles files(QCoreApplication::applicationDirPath());
        ChipSettings chip;
        if (!files.load_chip(chip_name, chip))
            qFatal("no chip %s", qPrintable(chip_name));
        w.slot_set_language(Texts::load(english_texts()), QString(), QString(), true);
        w.slot_set_chip(chip);
    }
    // The captured lines are cleared after connecting, so later assertions see only the lines of
    // the operation under test and not those of the connection.
    void connect()
    {
        w.slot_connect();
        capture.lines.clear();
    }
    ProgrammerSim &device() { return *sim->device(0); }
    QString t(const char *key) const { return w.text(QLatin1String(key)); }
    // True only when signal_control_enable was emitted at least once and its last emission carried
    // true. The tests use it to check that controls come back after every outcome, including
    // failures.
    bool controls_enabled() const { return !enable.isEmpty() && enable.last()[0].toBool(); }

    // Declaration order matters here. sim must come before w so the emulator exists when the
    // worker is built. capture and enable attach to w, so they must come after it.
    SimD2xx *sim;
    thread_main w;
    MessageCapture capture{&w};
    QSignalSpy enable{&w, &thread_main::signal_control_enable};
};

// Builds a fault of the given kind at the named emulator step. The replacement byte and the delay
// are passed through, and the two remaining fields are zero.
SimFault fault_at(const char *step, SimFaultKind kind, uint8_t byte = 0, int64_t delay_ms = 0)
{
    return SimFault{kind, 0, QLatin1String(step), byte, 0, delay_ms};
}

} // namespace

class TestMaintenanceSequence : public QObject {
    Q_OBJECT
private slots:
    // step names the emulator step that falls silent, and an empty step means no fault. Only the
    // fault-free row leaves the programmer's project cleared.
    void clear_programmer_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("both acknowledged") << QString() << true;
        QTest::newRow("6 acknowledged, 2 not") << "clear_confirm" << false;
        QTest::newRow("6 not acknowledged: 2 is not sent") << "clear" << false;
    }
    // A program is stored on the emulated programmer first, so that a successful clear shows as
    // has_program() turning false, and a failure leaves it true.
    void clear_programmer()
    {
        QFETCH(QString, step);
        QFETCH(bool, cleared);
        SimConfig config;
        if (!step.isEmpty())
            config.fault = fault_at(qPrintable(step), SimFaultKind::silence);
        Bench b(QStringLiteral("ZKC-3001"), config);
        b.device().state().project.store_program(project_record(5, 4, 0), QByteArray(), hex("0102"), QByteArray());
        b.connect();
        b.w.slot_clear_writer();
        const QString outcome = b.t(cleared ? "OPERATION_TIPS/clear_write_successful" : "OPERATION_TIPS/clear_write_error");
        QCOMPARE(b.capture.texts(), QStringList({b.t("OPERATION_TIPS/clear_write"), outcome}));
        QCOMPARE(b.capture.lines.last().colour, cleared ? black : red);
        QCOMPARE(b.w.last_request_outcome(), cleared ? RequestOutcome::succeeded : RequestOutcome::failed);
        QCOMPARE(b.device().state().project.has_program(), !cleared);
        QVERIFY(b.controls_enabled());
        // When the first command gets no reply, the last byte the emulator received is 0x06, which
        // shows the confirming command was never sent.
        if (step == QLatin1String("clear"))
            QVERIFY(b.device().received().endsWith(hex("06")));
    }

    // Every kind of reply to writing the version 4.1, and to clearing it. A reply that never
    // comes is a failure the operator reads; another byte than the two the programmer gives
    // clears nothing and prints nothing.
    void hardware_version_data()
    {
        // stored is the hardware version expected in the emulator after success. Writing {0x01,
        // 0x91} gives 0x01 * 256 + 0x91 = 401, and clearing gives 0xFFFF. The value 109 in failing
        // rows is never compared, because stored is checked only on success.
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("key"); // empty: no line
        QTest::addColumn<bool>("red");
        QTest::addColumn<int>("stored");
        const int none = int(SimFaultKind::none);
        const int byte = int(SimFaultKind::byte);
        const int silence = int(SimFaultKind::silence);
        const int late = int(SimFaultKind::late);
        QTest::newRow("write: 0x88") << true << none << 0 << "OPERATION_TIPS/Write_HWVersion_Succeed" << false << 401;
        QTest::newRow("write: 0x36") << true << byte << 0x36 << "OPERATION_TIPS/Write_HWVersion_Failed" << true << 109;
        QTest::newRow("write: another byte") << true << byte << 0x12 << "OPERATION_TIPS/Write_HWVersion_Failed" << true
                                             << 109;
        QTest::newRow("write: the reply comes at the second read")
            << true << late << 0 << "OPERATION_TIPS/Write_HWVersion_Succeed" << false << 401;
        QTest::newRow("write: no reply at all") << true << silence << 0 << "OPERATION_TIPS/Write_HWVersion_Failed" << true
                                                << 109;
        QTest::newRow("clear: 0x88") << false << none << 0 << "OPERATION_TIPS/Clear_HWVersion_Succeed" << false << 0xFFFF;
        QTest::newRow("clear: 0x36") << false << byte << 0x36 << "OPERATION_TIPS/Clear_HWVersion_Fail" << true << 109;
        QTest::newRow("clear: another byte prints nothing") << false << byte << 0x12 << "" << false << 109;
        QTest::newRow("clear: no reply") << false << silence << 0 << "OPERATION_TIPS/Clear_HWVersion_Fail" << true << 109;
    }
    void hardware_version()
    {
        QFETCH(bool, write);
        QFETCH(int, kind);
        QFETCH(int, byte);
        QFETCH(QString, key);
        QFETCH(bool, red);
        QFETCH(int, stored);
        SimConfig config;
        if (SimFaultKind(kind) != SimFaultKind::none)
            config.fault = fault_at("hw_version", SimFaultKind(kind), uint8_t(byte), 4000);
        Bench b(QStringLiteral("ZKC-3001"), config);
        b.connect();
        unsigned char version[2] = {0x01, 0x91};
        if (write)
            b.w.slot_fir_version(version);
        else
            b.w.slot_clear_fir_version();
        // An empty key means the operation must print no line at all; otherwise exactly one line,
        // the key's text, is expected.
        QCOMPARE(b.capture.texts(), key.isEmpty() ? QStringList() : QStringList{b.t(qPrintable(key))});
        if (!key.isEmpty())
            QCOMPARE(b.capture.lines[0].colour, red ? ::red : black);
        // Success is read from the key's suffix. Keys ending in "Failed" or "Fail", and the empty
        // key, count as failure. So the "another byte" clear row expects a failed outcome even
        // though it prints nothing.
        const bool succeeded = key.endsWith(QLatin1String("Succeed"));
        QCOMPARE(b.w.last_request_outcome(), succeeded ? RequestOutcome::succeeded : RequestOutcome::failed);
        if (succeeded)
            QCOMPARE(int(b.device().state().status.hardware_version), stored);
        QVERIFY(b.controls_enabled());
    }

    // Both operations use the link the connection opened: without one, nothing is written.
    void hardware_version_needs_a_connection()
    {
        // No connect() is called here, so the write is expected to fail with its message and leave
        // the emulator's received bytes empty.
        Bench b(QStringLiteral("ZKC-3001"));
        unsigned char version[2] = {0x01, 0x91};
        b.w.slot_fir_version(version);
        QCOMPARE(b.capture.texts(), QStringList{b.t("OPERATION_TIPS/Write_HWVersion_Failed")});
        QCOMPARE(b.device().received(), QByteArray());
    }

    void custom_data_data()
    {
        // In lines, an entry containing '/' is a text key that is replaced by the worker's text,
        // and anything after '|' is appended literally. Other entries, such as "ZKX-9999" or
        // "Data1:…", are compared as they stand.
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QByteArray>("record"); // empty: no project stored
        QTest::addColumn<QString>("fault_step");
        QTest::addColumn<int>("fault_kind");
        QTest::addColumn<QStringList>("lines"); // texts of the first lines; the keys' texts filled in
        QTest::addColumn<bool>("succeeds");
        const QString none;
        const int no_fault = int(SimFaultKind::none);
        const QStringList failed{"COMMUNICATION_ERROR/read_custom_data_error"};
        QTest::newRow("no project: refused") << "ZKC-3001" << QByteArray() << none << no_fault << failed << false;
        // The same stored value 0x84000010 is shown as 0x00001010 for the series 5 chip and as
        // 0x00008410 for the series 6 chip. With a count of 8, series 5 prints two four-byte Data
        // lines, while series 6 with a count of 6 prints one six-byte line.
        QTest::newRow("read-protected") << "ZKC-3001" << project_record(5, 8, 0x84000010) << "custom_read_status"
                                        << int(SimFaultKind::byte) << failed << false;
        QTest::newRow("kind never comes") << "ZKC-3001" << project_record(5, 8, 0x84000010) << "custom_read_kind"
                                          << int(SimFaultKind::silence) << failed << false;
        QTest::newRow("reply cut short") << "ZKC-3001" << project_record(5, 8, 0x84000010) << "custom_read_data"
                                         << int(SimFaultKind::short_reply) << failed << false;
        QTest::newRow("OTP, 2 bytes") << "ZKO-0810" << project_record(1, 2, 0x00000120) << none << no_fault
                                      << QStringList{"ZKX-9999", "-----------------------------",
                                                     "COMMUNICATION_ERROR/Defined_Data",
                                                     "COMMUNICATION_ERROR/custom_data_start_address|0x0120",
                                                     "COMMUNICATION_ERROR/firstchip|13H 17H "}
                                      << true;
        QTest::newRow("series 5, two values")
            << "ZKC-3001" << project_record(5, 8, 0x84000010) << none << no_fault
            << QStringList{"ZKX-9999", "------------------------------", "COMMUNICATION_ERROR/Defined_Data",
                           "COMMUNICATION_ERROR/custom_data_start_address|0x00001010", "COMMUNICATION_ERROR/firstchip",
                           "Data1:10H 11H 12H 13H", "Data2:14H 15H 16H 17H", "COMMUNICATION_ERROR/Seconedchip"}
            << true;
        QTest::newRow("series 6, a six-byte entry")
            << "ZKD-4001" << project_record(6, 6, 0x84000010) << none << no_fault
            << QStringList{"ZKX-9999", "------------------------------", "COMMUNICATION_ERROR/Defined_Data",
                           "COMMUNICATION_ERROR/custom_data_start_address|0x00008410", "COMMUNICATION_ERROR/firstchip",
                           "Data1:16H 17H 10H 11H 12H 13H", "COMMUNICATION_ERROR/Seconedchip"}
            << true;
        QTest::newRow("flash, custom data off") << "ZKC-3001" << project_record(5, 0, 0) << none << no_fault
                                                << QStringList{"ZKX-9999", "COMMUNICATION_ERROR/read_custom_data_no"}
                                                << true;
        QTest::newRow("OTP, custom data off") << "ZKO-0810" << project_record(1, 0, 0) << none << no_fault
                                              << QStringList{"ZKX-9999", "COMMUNICATION_ERROR/disenable_coustom_data"}
                                              << true;
    }
    // Unlike the clear and version tests, no connect() precedes the request here.
    void custom_data()
    {
        QFETCH(QString, chip);
        QFETCH(QByteArray, record);
        QFETCH(QString, fault_step);
        QFETCH(int, fault_kind);
        QFETCH(QStringList, lines);
        QFETCH(bool, succeeds);
        SimConfig config;
        if (!fault_step.isEmpty())
            config.fault = fault_at(qPrintable(fault_step), SimFaultKind(fault_kind), 0xAA);
        Bench b(chip, config);
        if (!record.isEmpty())
            b.device().state().project.store_program(record, QByteArray(), hex("0102"), QByteArray());
        b.w.slot_view_custom_data();
        QStringList expected;
        // For example, "COMMUNICATION_ERROR/custom_data_start_address|0x0120" becomes the key's
        // text followed by "0x0120".
        for (const QString &line : lines) {
            const QStringList parts = line.split('|');
            expected << (parts[0].contains('/') ? b.w.text(parts[0]) + parts.value(1) : line);
        }
        // Only the first expected.size() captured lines are compared, so any lines after them are
        // not checked.
        QCOMPARE(b.capture.texts().mid(0, expected.size()), expected);
        // A failure must produce exactly one red line, and a success must produce none.
        QCOMPARE(b.capture.count_in(red), succeeds ? 0 : 1);
        QCOMPARE(b.w.last_request_outcome(), succeeds ? RequestOutcome::succeeded : RequestOutcome::failed);
        QVERIFY(b.controls_enabled());
    }

    // A count larger than the reply holds: what the reply holds, then the count in red.
    void custom_data_count_too_large()
    {
        Bench b(QStringLiteral("ZKC-3001"));
        // A count of 40 is stored, but the emulated reply holds only 32 values, expected as 4 * 8
        // lines containing "Data". The final red line is the over-count text followed by "10".
        b.device().state().project.store_program(project_record(5, 40, 0), QByteArray(), hex("0102"), QByteArray());
        b.w.slot_view_custom_data();
        const QStringList texts = b.capture.texts();
        QCOMPARE(texts.filter(QStringLiteral("Data")).size(), 4 * 8);
        QCOMPARE(texts.last(), b.t("COMMUNICATION_ERROR/custom_data_count_over") + QStringLiteral("10"));
        QCOMPARE(b.capture.lines.last().colour, red);
        QCOMPARE(b.w.last_request_outcome(), RequestOutcome::failed);
    }
};

OMBREL_TEST_MAIN(TestMaintenanceSequence)
#include "test_maintenance_sequence.moc"
