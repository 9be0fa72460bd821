// The window's side of the firmware update and the maintenance commands: the update prompt
// of an old programmer, and requests that run in the worker's own thread against the
// emulator and land in the message pane.
#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "app/dialog_tip.h"
#include "app/mainwindow.h"
#include "backends/programmer_backends.h"
#include "sim/sim_d2xx.h"
#include "support/test_home.h"
#include "ui/prompts.h"
#include "worker/thread_main.h"

#include "../worker/firmware_files.h"

namespace {

QString worker_text(MainWindow &w, const char *key)
{
    QString value;
    QMetaObject::invokeMethod(w.worker(), [&] { value = w.worker()->text(QLatin1String(key)); },
                              Qt::BlockingQueuedConnection);
    return value;
}

// Waits, as the window does, until the pane shows the text; false when it never comes.
bool pane_shows(MainWindow &w, const QString &text)
{
    auto *pane = w.findChild<QTextEdit *>(QStringLiteral("textEdit_output_msg"));
    QSignalSpy finished(w.worker(), &thread_main::signal_request_finished);
    for (int i = 0; i < 100 && !pane->toPlainText().contains(text); ++i) {
        finished.wait(200);
        QCoreApplication::processEvents();
    }
    return pane->toPlainText().contains(text);
}

} // namespace

class TestWindowFirmware : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { set_dialog_handler({}); }

    void prompt_asks_for_the_update_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("updates");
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
        QCOMPARE(shown, worker_text(w, "OPERATION_TIPS/fir_update") + QStringLiteral("V0.04"));
        QCOMPARE(update.count(), updates);
    }

    // An old programmer met by the connection: the prompt, accepted, runs the whole update
    // in the worker; the pane reports it and the controls come back.
    void old_programmer_updated_from_the_prompt()
    {
        QString problem;
        QVERIFY(install_programmer(QStringLiteral("sim"), QString(), &problem));
        auto *sim = dynamic_cast<SimD2xx *>(d2xx_backend());
        QVERIFY(sim);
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
        emit w.signal_connect();
        QVERIFY(pane_shows(w, worker_text(w, "OPERATION_TIPS/firmware2_input_success")));
        QCOMPARE(prompts, 1);
        QVERIFY(pane_shows(w, QStringLiteral("v4.01")));
        QTRY_VERIFY(w.findChild<QPushButton *>(QStringLiteral("pushButton_download_to_burner"))->isEnabled());
        QCOMPARE(sim->device(0)->state().updated_firmware_version, uint16_t(412));
    }

    void clear_from_the_menu()
    {
        QString problem;
        QVERIFY(install_programmer(QStringLiteral("sim"), QString(), &problem));
        MainWindow w;
        emit w.signal_connect();
        w.findChild<QAction *>(QStringLiteral("action_clear_writer"))->trigger();
        QVERIFY(pane_shows(w, worker_text(w, "OPERATION_TIPS/clear_write_successful")));
    }
};

OMBREL_TEST_MAIN(TestWindowFirmware)
#include "test_window_firmware.moc"
