// The window's main job against the emulated programmer, driven headlessly as an operator
// would: choose the chip, open the program, press download, accept the options, and read
// the four channels' verdicts in the message pane; then verify again with the button.
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include "../link/sim_fixture.h"
#include "app/mainwindow.h"
#include "support/test_home.h"
#include "ui/prompts.h"
#include "worker/thread_main.h"

namespace {

// Runs the window's event loop until the worker has reported the end of every request.
bool wait_until_idle(MainWindow &w)
{
    // The 60-second deadline bounds the wait, so a worker that never reports an end fails the test
    // instead of hanging it.
    QElapsedTimer elapsed;
    elapsed.start();
    // This timer is never connected; it only posts an event every 100 ms, so processEvents with
    // WaitForMoreEvents returns and the loop re-checks the count and the deadline even when the
    // worker sends nothing.
    QTimer wake_up;
    wake_up.start(100);
    while (w.requests_pending() > 0 && !elapsed.hasExpired(60000))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The result is false when the deadline passed with requests still pending; every caller wraps
    // it in QVERIFY.
    return w.requests_pending() == 0;
}

} // namespace

class TestWindowDownload : public QObject {
    Q_OBJECT
private slots:
    void download_button_to_the_verdicts()
    {
        install_sim();
        MainWindow window;
        emit window.signal_init();
        // The saved chip choice is restored by Restore's destructor, which also clears both
        // handlers, so an early return from a failed QVERIFY still leaves the settings and
        // handlers as they were.
        const QVariant saved = window.program_conf()->value(QStringLiteral("MainSetting/current_chip_type"));
        struct Restore {
            MainWindow &w;
            QVariant value;
            ~Restore()
            {
                w.program_conf()->setValue(QStringLiteral("MainSetting/current_chip_type"), value);
                set_dialog_handler({});
                set_file_handler({});
            }
        } restore{window, saved};
        auto *chips = window.findChild<QComboBox *>(QStringLiteral("comboBox_chip"));
        auto *pane = window.findChild<QTextEdit *>(QStringLiteral("textEdit_output_msg"));
        auto *download = window.findChild<QPushButton *>(QStringLiteral("pushButton_download_to_burner"));
        auto *verify = window.findChild<QPushButton *>(QStringLiteral("pushButton_verify_burner"));
        QVERIFY(chips && pane && download && verify);
        const thread_main *worker = window.worker();

        // Choosing a chip is followed by a wait so that whatever the choice started in the worker
        // has ended before the program is opened.
        chips->setCurrentIndex(chips->findText(QStringLiteral("ZKD-4003")));
        QVERIFY(wait_until_idle(window));
        // The file handler answers the open-file request with the bundled sample, so no dialog is
        // shown.
        set_file_handler([](const FileRequest &) {
            return QCoreApplication::applicationDirPath() + QStringLiteral("/samples/sample.hex");
        });
        window.findChild<QAction *>(QStringLiteral("action_local_files"))->trigger();
        QVERIFY(wait_until_idle(window));
        int dialogs = 0;
        // Each dialog is counted and accepted through its OK button; the handler returns the
        // dialog's own result.
        set_dialog_handler([&dialogs](QDialog &d) {
            ++dialogs;
            d.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
            return d.result();
        });

        pane->clear();
        download->click();
        // The button is already off right after the click, while the request is still running.
        QVERIFY(!download->isEnabled());
        QVERIFY(wait_until_idle(window));
        QCOMPARE(dialogs, 1);
        QString text = pane->toPlainText();
        // The success line is accepted in either language the pane may use.
        QVERIFY2(text.contains(QStringLiteral("Download successdul")) ||
                     text.contains(QString::fromUtf8("下载成功")),
                 qPrintable(text));
        for (int k = 1; k <= 4; ++k)
            QVERIFY2(text.contains(worker->text(QStringLiteral("DATA_ERROR/chip%1_error_no").arg(k))), qPrintable(text));
        // Chip 4's verdict is the last thing in the pane, so no line follows the four verdicts.
        QVERIFY(text.trimmed().endsWith(worker->text(QStringLiteral("DATA_ERROR/chip4_error_no"))));
        QVERIFY(download->isEnabled() && verify->isEnabled() && chips->isEnabled());

        pane->clear();
        verify->click();
        QVERIFY(wait_until_idle(window));
        // Verifying opens no dialog, so the count stays at the one options dialog from the
        // download.
        QCOMPARE(dialogs, 1);
        text = pane->toPlainText();
        QVERIFY(!text.contains(worker->text(QStringLiteral("OPERATION_TIPS/load_burnner"))));
        for (int k = 1; k <= 4; ++k)
            QVERIFY2(text.contains(worker->text(QStringLiteral("DATA_ERROR/chip%1_error_no").arg(k))), qPrintable(text));
        QVERIFY(download->isEnabled());
    }
};

OMBREL_TEST_MAIN(TestWindowDownload)
#include "test_window_download.moc"
