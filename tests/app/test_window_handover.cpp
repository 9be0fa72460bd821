// The window and the worker thread share nothing while a request runs: the worker works on
// its own copy of the chip, and the controls that start or change work stay off until the
// worker reports the end of the request. Driven hard, with the worker in its own thread.
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include "app/mainwindow.h"
#include "backends/programmer_backends.h"
#include "config/chip_settings.h"
#include "image/image_buffer.h"
#include "support/test_home.h"
#include "ui/prompts.h"
#include "worker/thread_main.h"

#include "../image/hex_records.h"

namespace {

// Runs the window's event loop until the worker has finished every request: each wake-up
// is an event arriving, such as the worker's report of an end.
bool wait_until_idle(MainWindow &window)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer wake_up;
    wake_up.start(1000);
    while (window.requests_pending() > 0 && !elapsed.hasExpired(120000))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    return window.requests_pending() == 0;
}

// 128 KiB of counting bytes from address 0, in 32-byte records.
QByteArray large_hex()
{
    QByteArray text;
    for (int upper = 0; upper < 2; ++upper) {
        text += hex_base(0x04, upper);
        for (int offset = 0; offset < 0x10000; offset += 32) {
            QByteArray data;
            for (int i = 0; i < 32; ++i)
                data.append(char((offset + i + upper) & 0xFF));
            text += hex_record(offset, 0x00, data);
        }
    }
    return text + hex_eof();
}

struct SavedChoice {
    explicit SavedChoice(MainWindow &w)
        : window(w), value(w.program_conf()->value(QStringLiteral("MainSetting/current_chip_type")))
    {
    }
    ~SavedChoice() { window.program_conf()->setValue(QStringLiteral("MainSetting/current_chip_type"), value); }
    MainWindow &window;
    QVariant value;
};

} // namespace

class TestWindowHandover : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString problem;
        QVERIFY2(install_programmer(QStringLiteral("sim"), QString(), &problem), qPrintable(problem));
    }

    void cleanup()
    {
        set_file_handler(nullptr);
        set_dialog_handler(nullptr);
    }

    // The worker connects while the window changes the chip under it many times: every
    // report stays the report of one chip (the voltage lines belong to OTP chips only).
    void each_report_belongs_to_one_chip()
    {
        MainWindow window;
        emit window.signal_init();
        SavedChoice saved(window);
        auto *chips = window.findChild<QComboBox *>(QStringLiteral("comboBox_chip"));
        QVERIFY(wait_until_idle(window));
        auto *pane = window.findChild<QTextEdit *>(QStringLiteral("textEdit_output_msg"));
        pane->clear();
        // Programmatic choices pass the disabled list, as a racing window would.
        const int switches = 400;
        for (int i = 0; i < switches; ++i) {
            chips->setCurrentIndex((i * 7 + 1) % chips->count());
            if (i % 16 == 0)
                QCoreApplication::processEvents();
        }
        QVERIFY(wait_until_idle(window));

        const QString connecting = window.worker()->text(QStringLiteral("OPERATION_TIPS/connecting_burner"));
        const QString chip_label = window.worker()->text(QStringLiteral("OPERATION_TIPS/current_chip"));
        const QString vpp_label = window.worker()->text(QStringLiteral("OPERATION_TIPS/vpp1"));
        const QStringList reports = pane->toPlainText().split(connecting, Qt::SkipEmptyParts);
        QVERIFY2(reports.size() >= switches / 2, qPrintable(QString::number(reports.size())));
        for (const QString &report : reports) {
            const int at = report.indexOf(chip_label);
            QVERIFY2(at >= 0, qPrintable(report));
            const QString name = report.mid(at + chip_label.size()).section(QLatin1Char('\n'), 0, 0).trimmed();
            ChipSettings chip;
            QVERIFY2(load_chip_settings(*window.chip_catalogue(), name, chip), qPrintable(name));
            QVERIFY2(report.contains(vpp_label) == (chip.chip_type == 1), qPrintable(report));
        }
    }

    // A large program is loading: the download button and the chip list do nothing until
    // the worker is done, and the options dialog then sees the whole image.
    void controls_wait_for_the_load()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("large.hex"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(large_hex());
        }
        MainWindow window;
        emit window.signal_init();
        SavedChoice saved(window);
        auto *chips = window.findChild<QComboBox *>(QStringLiteral("comboBox_chip"));
        chips->setCurrentIndex(chips->findText(QStringLiteral("ZKD-4003")));
        QVERIFY(wait_until_idle(window));

        int dialogs = 0;
        std::uint32_t length_in_record = 0;
        set_dialog_handler([&](QDialog &) {
            ++dialogs;
            const unsigned char *r = window.offline_buffers().flash_array.data();
            length_in_record = std::uint32_t(r[5]) << 24 | std::uint32_t(r[6]) << 16 | std::uint32_t(r[7]) << 8 | r[8];
            return int(QDialog::Rejected);
        });
        set_file_handler([&](const FileRequest &) { return path; });
        auto *download = window.findChild<QPushButton *>(QStringLiteral("pushButton_download_to_burner"));
        const int chip_index = chips->currentIndex();
        for (int round = 0; round < 5; ++round) {
            window.findChild<QAction *>(QStringLiteral("action_local_files"))->trigger();
            QVERIFY(!download->isEnabled());
            QVERIFY(!chips->isEnabled());
            QTest::mouseClick(download, Qt::LeftButton);
            QTest::keyClick(chips, Qt::Key_Down);
            QCOMPARE(dialogs, 0);
            QCOMPARE(chips->currentIndex(), chip_index);
            QVERIFY(wait_until_idle(window));
            QVERIFY(download->isEnabled() && chips->isEnabled());
            QTest::mouseClick(download, Qt::LeftButton);
            QCOMPARE(dialogs, 1);
            QCOMPARE(length_in_record, 0x20000u);
            dialogs = 0;
        }
    }
};

OMBREL_TEST_MAIN(TestWindowHandover)
#include "test_window_handover.moc"
