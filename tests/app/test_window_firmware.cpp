// The window's side of the firmware update and the maintenance commands: the update prompt
// of an old programmer, and every menu entry and button of both run in the worker's own
// thread against the emulator, landing in the message pane with the controls off until the
// request has ended.
#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "app/dialog_tip.h"
#include "app/mainwindow.h"
#include "backends/programmer_backends.h"
#include "config/chip_settings.h"
#include "config/program_files.h"
#include "sim/sim_d2xx.h"
#include "support/test_home.h"
#include "support/window_idle.h"
#include "ui/prompts.h"
#include "worker/thread_main.h"

#include "../worker/firmware_files.h"
#include "../worker/project_record.h"

namespace {

// Reads the text in the worker's own thread; the blocking queued call fills value before
// returning, so it must not be called from the worker's thread.
QString worker_text(MainWindow &w, const char *key)
{
    QString value;
    QMetaObject::invokeMethod(w.worker(), [&] { value = w.worker()->text(QLatin1String(key)); },
                              Qt::BlockingQueuedConnection);
    return value;
}

// Installs the "sim" backend and aborts the run if that fails; the result is null if the installed
// backend is not a SimD2xx.
SimD2xx *install_emulator()
{
    QString problem;
    if (!install_programmer(QStringLiteral("sim"), QString(), &problem))
        qFatal("%s", qPrintable(problem));
    return dynamic_cast<SimD2xx *>(d2xx_backend());
}

// Whether the download button was enabled at each line the pane received: a request's
// lines all arrive while its controls are off.
struct ControlsAtEachLine {
    // Each textChanged of the pane records whether the download button was enabled at that moment.
    explicit ControlsAtEachLine(MainWindow &w)
        : pane(w.findChild<QTextEdit *>(QStringLiteral("textEdit_output_msg"))),
          download(w.findChild<QPushButton *>(QStringLiteral("pushButton_download_to_burner")))
    {
        QObject::connect(pane, &QTextEdit::textChanged, pane, [this] { enabled << download->isEnabled(); });
    }
    // True only when at least one change was recorded and the button was off at every one; an
    // empty record counts as failure.
    bool all_off() const { return !enabled.isEmpty() && !enabled.contains(true); }

    QTextEdit *pane;
    QPushButton *download;
    QList<bool> enabled;
};

// The lasting change each table row expects to find in the emulator's state; none means nothing
// may have changed.
enum class Effect { updated, version_401, version_cleared, project_cleared, none };

} // namespace

class TestWindowFirmware : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, so a handler that captures a test's locals never outlives
    // them.
    void cleanup() { set_dialog_handler({}); }

    void prompt_asks_for_the_update_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("updates");
        // An accepted prompt must emit one update request; a closed one emits none.
        QTest::newRow("accepted") << int(QDialog::Accepted) << 1;
        QTest::newRow("closed") << int(QDialog::Rejected) << 0;
    }
    void prompt_asks_for_the_update()
    {
        QFETCH(int, answer);
        QFETCH(int, updates);
        MainWindow w;
        QString shown;
        set_dialog_handler([&](QDialog &dialog) {
            if (auto *tip = qobject_cast<Dialog_Tip *>(&dialog))
                shown = tip->shown_text();
            return answer;
        });
        QSignalSpy update(&w, &MainWindow::signal_firmware_update);
        w.slot_firmware_update_tip();
        // The prompt shows the update text from the worker followed by "V0.04".
        QCOMPARE(shown, worker_text(w, "OPERATION_TIPS/fir_update") + QStringLiteral("V0.04"));
        QCOMPARE(update.count(), updates);
    }

    // An old programmer met by the connection: the prompt, accepted, runs the whole update
    // in the worker; the pane reports it and the controls come back.
    void old_programmer_updated_from_the_prompt()
    {
        SimD2xx *sim = install_emulator();
        QVERIFY(sim);
        // Both the configured and the live status report firmware version 3, so the connection
        // meets an old programmer and prompts once.
        sim->device(0)->config().status.firmware_version = 3;
        sim->device(0)->state().status.firmware_version = 3;
        QTemporaryDir firmware;
        QVERIFY(write_synthetic_firmware(firmware.path()));
        MainWindow w;
        QMetaObject::invokeMethod(w.worker(), [&] { w.worker()->set_firmware_dir(firmware.path()); },
                                  Qt::BlockingQueuedConnection);
        int prompts = 0;
        set_dialog_handler([&prompts](QDialog &) {
            ++prompts;
            return int(QDialog::Accepted);
        });
        // Recording starts before the connection, so all_off covers the connection's lines and the
        // update's together.
        ControlsAtEachLine controls(w);
        emit w.signal_connect();
        QVERIFY(wait_until_idle(w));
        QCOMPARE(prompts, 1);
        const QString pane = controls.pane->toPlainText();
        QVERIFY2(pane.contains(worker_text(w, "OPERATION_TIPS/firmware2_input_success")), qPrintable(pane));
        QVERIFY2(pane.contains(QStringLiteral("v4.01")), qPrintable(pane));
        // The connection's lines and the update's, without the controls coming back between.
        QVERIFY(controls.all_off());
        QVERIFY(controls.download->isEnabled());
        // The emulator's state records the update as version 412.
        QCOMPARE(sim->device(0)->state().updated_firmware_version, uint16_t(412));
    }

    // Every firmware and maintenance entry of the window, after a connection to a
    // programmer that holds a project: the request runs in the worker against the
    // emulator, its lines reach the pane while the controls are off, and the controls come
    // back at its end, after a failure too.
    void entries_run_against_the_programmer_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("fault_step"); // empty: none
        QTest::addColumn<QString>("key");        // the report the pane shows
        QTest::addColumn<int>("effect");
        QTest::newRow("firmware update") << "action_fam_update" << QString()
                                         << "OPERATION_TIPS/firmware2_input_success" << int(Effect::updated);
        QTest::newRow("firmware update refused at the switch-over")
            << "action_fam_update" << "switch_over" << "COMMUNICATION_ERROR/firmware_update_error" << int(Effect::none);
        QTest::newRow("hardware version 4.1") << "actionv4_1" << QString() << "OPERATION_TIPS/Write_HWVersion_Succeed"
                                              << int(Effect::version_401);
        QTest::newRow("hardware version never answered")
            << "actionv4_1" << "hw_version" << "OPERATION_TIPS/Write_HWVersion_Failed" << int(Effect::none);
        QTest::newRow("clear hardware version") << "action_clear_version" << QString()
                                                << "OPERATION_TIPS/Clear_HWVersion_Succeed"
                                                << int(Effect::version_cleared);
        QTest::newRow("clear programmer") << "action_clear_writer" << QString()
                                          << "OPERATION_TIPS/clear_write_successful" << int(Effect::project_cleared);
        QTest::newRow("clear programmer, 2 not acknowledged")
            << "action_clear_writer" << "clear_confirm" << "OPERATION_TIPS/clear_write_error" << int(Effect::none);
        QTest::newRow("custom data") << "pushButton_view_custom_data" << QString()
                                     << "COMMUNICATION_ERROR/fourchip" << int(Effect::none);
        QTest::newRow("custom data refused") << "pushButton_view_custom_data" << "custom_read_status"
                                             << "COMMUNICATION_ERROR/read_custom_data_error" << int(Effect::none);
    }
    void entries_run_against_the_programmer()
    {
        QFETCH(QString, entry);
        QFETCH(QString, fault_step);
        QFETCH(QString, key);
        QFETCH(int, effect);
        SimD2xx *sim = install_emulator();
        QVERIFY(sim);
        ProgrammerSim &device = *sim->device(0);
        // A stored project lets clearing the programmer show an effect, and lets the failure rows
        // check that it survived.
        device.state().project.store_program(project_record(5, 4, 0x84000010), QByteArray(), QByteArray::fromHex("0102"),
                                             QByteArray());
        QTemporaryDir firmware;
        QVERIFY(write_synthetic_firmware(firmware.path()));
        ChipSettings chip;
        QVERIFY(ProgramFiles(QCoreApplication::applicationDirPath()).load_chip(QStringLiteral("ZKC-3001"), chip));
        MainWindow w;
        QMetaObject::invokeMethod(w.worker(), [&] {
            w.worker()->slot_set_chip(chip);
            w.worker()->set_firmware_dir(firmware.path());
        }, Qt::BlockingQueuedConnection);
        emit w.signal_connect();
        QVERIFY(wait_until_idle(w));
        // The fault is armed only after the connection has finished; the hw_version step goes
        // silent, and every other step gets a byte in place of its answer.
        if (!fault_step.isEmpty())
            device.config().fault = SimFault{fault_step == QLatin1String("hw_version") ? SimFaultKind::silence
                                                                                       : SimFaultKind::byte,
                                             0, fault_step, 0x55, 0, 0};

        ControlsAtEachLine controls(w);
        controls.pane->clear();
        // clear() itself fires textChanged while the button is on, so that entry is dropped before
        // the request starts.
        controls.enabled.clear();
        // An entry is looked up as a menu action first, and clicked as a button when no action has
        // that name.
        if (auto *action = w.findChild<QAction *>(entry))
            action->trigger();
        else
            w.findChild<QPushButton *>(entry)->click();
        // The controls go off as soon as the entry fires, before the worker has answered anything.
        QVERIFY(!controls.download->isEnabled());
        QVERIFY(wait_until_idle(w));
        const QString pane = controls.pane->toPlainText();
        QVERIFY2(pane.contains(worker_text(w, qPrintable(key))), qPrintable(pane));
        QVERIFY(controls.all_off());
        QVERIFY(controls.download->isEnabled());

        const SimDeviceState &state = device.state();
        switch (Effect(effect)) {
        case Effect::updated:
            QCOMPARE(state.updated_firmware_version, uint16_t(412));
            QCOMPARE(int(state.loaded_family), 2);
            break;
        case Effect::version_401:
            QCOMPARE(int(state.status.hardware_version), 401);
            break;
        case Effect::version_cleared:
            QCOMPARE(int(state.status.hardware_version), 0xFFFF);
            break;
        case Effect::project_cleared:
            QVERIFY(!state.project.has_program());
            break;
        // Each failure, and the custom-data read, expects no recorded update, a hardware version
        // of 109, and the project still stored.
        case Effect::none:
            QCOMPARE(state.updated_firmware_version, uint16_t(0));
            QCOMPARE(int(state.status.hardware_version), 109);
            QVERIFY(state.project.has_program());
            break;
        }
        // The link still serves the next request.
        controls.pane->clear();
        // A fresh connection after the request, failed or not, must still report success over the
        // same link.
        emit w.signal_connect();
        QVERIFY(wait_until_idle(w));
        QVERIFY2(controls.pane->toPlainText().contains(worker_text(w, "OPERATION_TIPS/successfully_connected_burner")),
                 qPrintable(controls.pane->toPlainText()));
    }

};

OMBREL_TEST_MAIN(TestWindowFirmware)
#include "test_window_firmware.moc"
