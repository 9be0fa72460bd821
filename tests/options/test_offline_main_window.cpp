// The main window's download button opens the options dialog of the current chip's
// family with the record head filled in.
#include <QtTest>

#include "app/mainwindow.h"
#include "ui/prompts.h"
#include "config/chip_settings.h"
#include "config/ini_file.h"
#include "image/image_buffer.h"
#include "support/test_home.h"

#include <QComboBox>
#include <QPushButton>
#include <QTextEdit>

// QtTest runs each private slot as a test, calls cleanup after every one, and feeds the rows from
// opens_dialog_of_the_family_data into opens_dialog_of_the_family.
class TestOfflineMainWindow : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void download_without_program();
    void opens_dialog_of_the_family_data();
    void opens_dialog_of_the_family();
};

namespace {

// Loads the named chip into the shared current_chip; a failing QVERIFY here only returns from this
// helper, so the calling test goes on with whatever chip was loaded before.
void select_chip(const QString &name)
{
    auto catalogue = open_ini(QCoreApplication::applicationDirPath() + QStringLiteral("/ALL_chip_msg.ini"));
    QVERIFY(load_chip_settings(*catalogue, name, current_chip));
}

// Clicks the download button found by object name; if the button is renamed, findChild returns
// null.
void press_download(MainWindow &w)
{
    w.findChild<QPushButton *>(QStringLiteral("pushButton_download_to_burner"))->click();
}

} // namespace

// The dialog handler and main_image are globals, so each test's handler and image state are
// cleared before the next test starts.
void TestOfflineMainWindow::cleanup()
{
    set_dialog_handler({});
    main_image.state = IMAGE_EMPTY;
}

void TestOfflineMainWindow::download_without_program()
{
    MainWindow w;
    select_chip(QStringLiteral("ZKC-3001"));
    int dialogs = 0;
    // Counts and rejects any dialog, so an unexpected one shows as a nonzero count instead of
    // blocking the test.
    set_dialog_handler([&](QDialog &) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    // Set after select_chip, so only the missing program can stop the download.
    main_image.state = IMAGE_NOT_LOADED;
    press_download(w);
    QCOMPARE(dialogs, 0);
    const QString log = w.findChild<QTextEdit *>(QStringLiteral("textEdit_output_msg"))->toPlainText();
    QVERIFY(!log.isEmpty());
    QCOMPARE(log, w.texts()->text(QStringLiteral("OPERATION_TIPS/files_is_null")));
}

// The head is the first ten record bytes as lowercase hex; accuracy_items is checked only on OTP
// rows.
void TestOfflineMainWindow::opens_dialog_of_the_family_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<bool>("otp");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("accuracy_items");
    // Start 0x1400, length 0x2000 bytes or 0x1000 words.
    QTest::newRow("flash, byte-wide") << "ZKD-4003" << false << QByteArray("44000014000000200007") << 0;
    QTest::newRow("type 4 in pages and words, word-wide") << "ZKA-1003" << false
                                                          << QByteArray("44000005000000100004") << 0;
    QTest::newRow("OTP with the wide accuracy list") << "ZKO-0810" << true << QByteArray("41000014000000200001")
                                                     << 9;
    QTest::newRow("OTP with the narrow list") << "ZKO-1620" << true << QByteArray("7d000014000000100001") << 5;
}

void TestOfflineMainWindow::opens_dialog_of_the_family()
{
    QFETCH(QString, chip);
    QFETCH(bool, otp);
    QFETCH(QByteArray, head);
    QFETCH(int, accuracy_items);
    MainWindow w;
    select_chip(chip);
    main_image.state = IMAGE_USABLE;
    main_image.start_address = 0x1400;
    main_image.length = 0x2000;
    main_image.word_count = 0x1000;
    QString opened;
    int items = 0;
    // Records which dialog class opened and, when the dialog has one, the size of its accuracy
    // combo. It then presses OK so the dialog writes its record and returns its own result.
    set_dialog_handler([&](QDialog &d) {
        opened = QLatin1String(d.metaObject()->className());
        if (auto *combo = d.findChild<QComboBox *>(QStringLiteral("comboBox_jingdu")))
            items = combo->count();
        d.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
        return d.result();
    });
    press_download(w);
    QCOMPARE(opened, otp ? QStringLiteral("Dialog_offline_write_otp") : QStringLiteral("Dialog_offline_write"));
    const auto &record = w.offline_buffers().flash_array;
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(record.data()), 10).toHex(), head);
    // The dialog wrote its option byte: burn and verify on.
    QCOMPARE(record[10] & 0x41, 0x41);
    if (otp)
        QCOMPARE(items, accuracy_items);
    // The user data buffer is 0x1A00 bytes in every row.
    QCOMPARE(w.offline_buffers().user_data.size(), std::size_t(0x1A00));
}

OMBREL_TEST_MAIN(TestOfflineMainWindow)
#include "test_offline_main_window.moc"
