// The file menu's local-file action: dialog, file type by chip family, last directory,
// cancel, and a program loaded by the worker thread reported in the message pane.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTextEdit>

#include "app/mainwindow.h"
#include "ui/prompts.h"
#include "config/chip_settings.h"
#include "config/texts.h"
#include "image/image_buffer.h"
#include "support/test_home.h"
#include "worker/thread_main.h"

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(OMBREL_IMAGE_FIXTURES "/") + name;
}

// Finds the menu action by its object name and triggers it, as the menu would.
void trigger_local_files(MainWindow &w)
{
    w.findChild<QAction *>(QStringLiteral("action_local_files"))->trigger();
}

} // namespace

class TestMainWindowFiles : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void dialog_and_type_data();
    void dialog_and_type();
    void cancel_marks_no_file();
    void loaded_program_is_reported();
};

// The file handler and current_chip are global, so each test clears them for the next one.
void TestMainWindowFiles::cleanup()
{
    set_file_handler(nullptr);
    current_chip = ChipSettings();
}

void TestMainWindowFiles::dialog_and_type_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("filter");

    // The filters are compared character for character, including their spacing and patterns.
    const QString hex = QStringLiteral("HEX Files(*.hex *.HEX)");
    const QString ihex = QStringLiteral("IHEX Files(*.IHEX *ihex)");
    // Families 2, 3 and 4 ask for ihex; families 1, 5 and 10 ask for hex.
    QTest::newRow("OTP") << 1 << QStringLiteral("hex") << hex;
    QTest::newRow("family 2") << 2 << QStringLiteral("ihex") << ihex;
    QTest::newRow("family 3") << 3 << QStringLiteral("ihex") << ihex;
    QTest::newRow("family 4") << 4 << QStringLiteral("ihex") << ihex;
    QTest::newRow("family 5") << 5 << QStringLiteral("hex") << hex;
    QTest::newRow("family 10") << 10 << QStringLiteral("hex") << hex;
}

void TestMainWindowFiles::dialog_and_type()
{
    QFETCH(int, chip_type);
    QFETCH(QString, type);
    QFETCH(QString, filter);

    MainWindow w;
    current_chip.chip_type = chip_type;
    QList<FileRequest> asked;
    const QString first = QStringLiteral("/nowhere/first/prog.HEX");
    const QString second = QStringLiteral("/nowhere/second/prog.ihex");
    QStringList answers = {first, second};
    // The handler records each request and gives the next answer, so two triggers use both paths
    // in order.
    set_file_handler([&](const FileRequest &r) {
        asked << r;
        return answers.takeFirst();
    });
    QSignalSpy local_files(&w, &MainWindow::signal_local_files);
    trigger_local_files(w);
    trigger_local_files(w);

    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].save, false);
    QCOMPARE(asked[0].caption, w.texts()->text(QStringLiteral("OPERATION_TIPS/local_file")));
    QCOMPARE(asked[0].filter, filter);
    // The first dialog opens in the application folder, and the second in the folder of the file
    // chosen first.
    QCOMPARE(asked[0].directory, QCoreApplication::applicationDirPath());
    QCOMPARE(asked[1].directory, QStringLiteral("/nowhere/first"));
    QCOMPARE(local_files.size(), 2);
    // Each choice is sent with the type picked for the chip family, whatever the chosen file's own
    // suffix.
    QCOMPARE(local_files[0], (QVariantList{first, type}));
    QCOMPARE(local_files[1], (QVariantList{second, type}));
}

// An empty answer from the dialog marks the image as not loaded and sends nothing to the worker.
void TestMainWindowFiles::cancel_marks_no_file()
{
    MainWindow w;
    main_image.state = IMAGE_USABLE;
    set_file_handler([](const FileRequest &) { return QString(); });
    QSignalSpy local_files(&w, &MainWindow::signal_local_files);
    trigger_local_files(w);
    QCOMPARE(int(main_image.state), int(IMAGE_NOT_LOADED));
    QCOMPARE(local_files.size(), 0);
}

void TestMainWindowFiles::loaded_program_is_reported()
{
    MainWindow w;
    // slot_init is needed before the chip box has entries to select.
    w.slot_init();
    auto *chips = w.findChild<QComboBox *>(QStringLiteral("comboBox_chip"));
    chips->setCurrentIndex(chips->findText(QStringLiteral("ZKA-1002")));
    QCOMPARE(current_chip.chip_type, 2);

    const QString path = fixture(QStringLiteral("objcopy_window.hex"));
    set_file_handler([&](const FileRequest &) { return path; });
    auto *files_msg = w.findChild<QTextEdit *>(QStringLiteral("textEdit_files_msg"));
    // The file pane changes only after the worker has reported, so waiting for it means the output
    // pane already holds the report.
    QSignalSpy shown(files_msg, &QTextEdit::textChanged);
    trigger_local_files(w);
    // The worker thread loads and reports; the pane shows its lines once the file box is set.
    QVERIFY(shown.wait(60000));
    QCOMPARE(files_msg->toPlainText(), path);
    const QString pane = w.findChild<QTextEdit *>(QStringLiteral("textEdit_output_msg"))->toPlainText();
    const QString check = w.texts()->text(QStringLiteral("OPERATION_TIPS/check_number")) + "28345";
    QVERIFY2(pane.contains(check), qPrintable(pane));
    QVERIFY(pane.contains(w.texts()->text(QStringLiteral("OPERATION_TIPS/address_start")) + "0x0fc00"));

    // Another chip: the window hands the file's path and suffix to the worker.
    QSignalSpy changed(&w, &MainWindow::signal_change_input_file);
    QSignalSpy asked(w.worker(), &thread_main::signal_change_input_file_thread);
    // Choosing another chip makes the window send the loaded path, its suffix "hex" and the value
    // 3.
    chips->setCurrentIndex(chips->findText(QStringLiteral("ZKB-2001")));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0], (QVariantList{path, QStringLiteral("hex"), 3}));
    // The worker marks the image unusable and the window asks, alone in its pane, for a reload.
    auto *output = w.findChild<QTextEdit *>(QStringLiteral("textEdit_output_msg"));
    // The worker may already have answered: poll the count instead of waiting for a new emission.
    QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 60000);
    // Delivers the worker's queued reply to the window before the pane is read.
    QCoreApplication::processEvents();
    QCOMPARE(int(main_image.state), int(IMAGE_FORMAT_ERROR));
    // After the chip change the output pane holds only the reload prompt; the earlier report is
    // gone.
    QCOMPARE(output->toPlainText(), w.texts()->text(QStringLiteral("LOGIN/file_type_input_error")));
}

OMBREL_TEST_MAIN(TestMainWindowFiles)
#include "test_mainwindow_files.moc"
