// Choosing a chip in the window runs the connection in the worker's own thread, and the
// emulator's report lands in the message pane.
#include <QAction>
#include <QComboBox>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

#include "app/mainwindow.h"
#include "backends/programmer_backends.h"
#include "support/test_home.h"
#include "worker/thread_main.h"

class TestWindowConnect : public QObject {
    Q_OBJECT
private slots:
    void choosing_a_chip_prints_the_report()
    {
        QString problem;
        QVERIFY(install_programmer(QStringLiteral("sim"), QString(), &problem));
        MainWindow window;
        emit window.signal_init();
        QSignalSpy lines(window.worker(), qOverload<QString, QColor>(&thread_main::signal_print_msg));
        auto *chips = window.findChild<QComboBox *>(QStringLiteral("comboBox_chip"));
        QVERIFY(chips && chips->count() > 2);
        // The window keeps the choice in the shared program file: put it back afterwards.
        const QVariant saved = window.program_conf()->value(QStringLiteral("MainSetting/current_chip_type"));
        struct Restore {
            MainWindow &w;
            QVariant value;
            ~Restore() { w.program_conf()->setValue(QStringLiteral("MainSetting/current_chip_type"), value); }
        } restore{window, saved};
        // Another chip than the one restored at start, so that choosing it connects.
        chips->setCurrentIndex(chips->currentIndex() == 1 ? 2 : 1);
        const QString chip_line =
            window.worker()->text(QStringLiteral("OPERATION_TIPS/current_chip")) + chips->currentText();
        auto *pane = window.findChild<QTextEdit *>(QStringLiteral("textEdit_output_msg"));
        // Lines arrive from the worker's thread; wait for them as the window does.
        for (int i = 0; i < 100 && !pane->toPlainText().contains(chip_line); ++i) {
            lines.wait(1000);
            QCoreApplication::processEvents();
        }
        const QString text = pane->toPlainText();
        QVERIFY2(text.contains(chip_line), qPrintable(text));
        QVERIFY2(text.contains(window.worker()->text(QStringLiteral("OPERATION_TIPS/version_lower_c")) +
                               QStringLiteral("4.12_")),
                 qPrintable(text));
        QVERIFY2(text.contains(window.worker()->text(QStringLiteral("OPERATION_TIPS/vpp1")) + QStringLiteral("6.5V")),
                 qPrintable(text));
    }

    void connect_entry_runs_the_handshake_again()
    {
        QString problem;
        QVERIFY(install_programmer(QStringLiteral("sim"), QString(), &problem));
        MainWindow window;
        emit window.signal_init();
        QSignalSpy connects(&window, &MainWindow::signal_connect);
        auto *action = window.findChild<QAction *>(QStringLiteral("action_connect"));
        QVERIFY(action);
        action->trigger();
        QCOMPARE(connects.count(), 1);
    }
};

OMBREL_TEST_MAIN(TestWindowConnect)
#include "test_window_connect.moc"
