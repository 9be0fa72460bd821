// The main window's download button opens the options dialog of the current chip's
// family with the record head filled in, refuses a record whose addresses meet the
// program, and hands an accepted one to the worker; the verify button asks for a
// verification.
#include <QtTest>

#include "app/mainwindow.h"
#include "ui/prompts.h"
#include "config/chip_settings.h"
#include "config/ini_file.h"
#include "image/image_buffer.h"
#include "login/login_flags.h"
#include "support/test_home.h"
#include "worker/meta_types.h"
#include "worker/thread_main.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextEdit>

class TestOfflineMainWindow : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void download_without_program();
    void opens_dialog_of_the_family_data();
    void opens_dialog_of_the_family();
    void refused_record_prints_its_key_in_red();
    void accepted_record_goes_to_the_worker_data();
    void accepted_record_goes_to_the_worker();
    void verify_button();
};

namespace {

void select_chip(const QString &name)
{
    auto catalogue = open_ini(QCoreApplication::applicationDirPath() + QStringLiteral("/ALL_chip_msg.ini"));
    QVERIFY(load_chip_settings(*catalogue, name, current_chip));
}

void press_download(MainWindow &w)
{
    w.findChild<QPushButton *>(QStringLiteral("pushButton_download_to_burner"))->click();
}

void load_program(std::uint32_t start, std::uint32_t length)
{
    main_image.state = IMAGE_USABLE;
    main_image.start_address = start;
    main_image.length = length;
    main_image.word_count = length / 2;
    main_image.end_address = start + length - 1;
    main_image.crc16 = 0xBEEF;
}

QTextEdit *log_of(MainWindow &w)
{
    return w.findChild<QTextEdit *>(QStringLiteral("textEdit_output_msg"));
}

QColor last_line_colour(MainWindow &w)
{
    return log_of(w)->document()->lastBlock().begin().fragment().charFormat().foreground().color();
}

QString last_line(MainWindow &w)
{
    return log_of(w)->document()->lastBlock().text();
}

// Runs the window's event loop until the worker has reported the end of every request.
bool wait_until_idle(MainWindow &w)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer wake_up;
    wake_up.start(1000);
    while (w.requests_pending() > 0 && !elapsed.hasExpired(10000))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return w.requests_pending() == 0;
}

QByteArray record_bytes(const unsigned char *record, int offset, int size)
{
    return QByteArray(reinterpret_cast<const char *>(record) + offset, size).toHex();
}

} // namespace

void TestOfflineMainWindow::cleanup()
{
    set_dialog_handler({});
    main_image = ImageBuffer();
    login_flags = LoginFlags();
}

void TestOfflineMainWindow::download_without_program()
{
    MainWindow w;
    select_chip(QStringLiteral("ZKC-3001"));
    int dialogs = 0;
    set_dialog_handler([&](QDialog &) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    main_image.state = IMAGE_NOT_LOADED;
    press_download(w);
    QCOMPARE(dialogs, 0);
    const QString log = w.findChild<QTextEdit *>(QStringLiteral("textEdit_output_msg"))->toPlainText();
    QVERIFY(!log.isEmpty());
    QCOMPARE(log, w.texts()->text(QStringLiteral("OPERATION_TIPS/files_is_null")));
}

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
    QCOMPARE(w.offline_buffers().user_data.size(), std::size_t(0x1A00));
}

void TestOfflineMainWindow::refused_record_prints_its_key_in_red()
{
    MainWindow w;
    select_chip(QStringLiteral("ZKC-3001"));
    load_program(0, 0x800);
    set_dialog_handler([&](QDialog &d) {
        // Temperature calibration at 0x100, inside the program.
        d.findChild<QCheckBox *>(QStringLiteral("checkBox_temperature_calibra"))->click();
        d.findChild<QLineEdit *>(QStringLiteral("lineEdit_temperature_calibra"))->setText(QStringLiteral("100"));
        d.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
        return d.result();
    });
    QSignalSpy download(&w, &MainWindow::signal_write_to_writor);
    press_download(w);
    QCOMPARE(download.count(), 0);
    QCOMPARE(last_line(w), w.texts()->text(QStringLiteral("OPERATION_TIPS/tem_ca_over")));
    QCOMPARE(last_line_colour(w), QColor(Qt::red));
    QCOMPARE(w.requests_pending(), 0);
}

void TestOfflineMainWindow::accepted_record_goes_to_the_worker_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<bool>("customer");
    QTest::addColumn<bool>("handler");
    QTest::addColumn<QString>("bytes"); // offset:hex of the record as emitted
    // ZKC-3001: supply 6.8 V, Crcsign, IDEnable, IDCode 12289 (0x3001), OnOffDelay480 on.
    QTest::newRow("flash, customer, handler mode")
        << "ZKC-3001" << true << true
        << "0:44000014000000080005 10:61 22:8d 23:beef 164:beef 166:3001 168:00 169:00 170:00 171:ffff 286:01";
    // ZKO-0810: supply 6.5 V, byte-wide, 8 KiB, FreTrim, FreTrimDif 2, FreCommendData 64.
    QTest::newRow("OTP") << "ZKO-0810" << false << false
                         << "0:41000014000000080001 10:61 13:08 22:01 23:beef 164:beef 166:0000 168:02 169:40 170:01 "
                            "173:00000000 279:0f 286:00";
}

void TestOfflineMainWindow::accepted_record_goes_to_the_worker()
{
    QFETCH(QString, chip);
    QFETCH(bool, customer);
    QFETCH(bool, handler);
    QFETCH(QString, bytes);
    MainWindow w;
    select_chip(chip);
    login_flags.customer_flag = customer ? 1 : 0;
    if (handler)
        w.findChild<QAction *>(QStringLiteral("actionV824"))->trigger();
    load_program(0x1400, 0x800);
    set_dialog_handler([&](QDialog &d) {
        d.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
        return d.result();
    });
    QSignalSpy download(&w, &MainWindow::signal_write_to_writor);
    press_download(w);
    QCOMPARE(last_line(w), w.texts()->text(QStringLiteral("OPERATION_TIPS/load_burnner")));
    QCOMPARE(last_line_colour(w), QColor(Qt::black));
    QCOMPARE(download.count(), 1);
    const QList<QVariant> args = download.takeFirst();
    const auto *record = args.at(0).value<unsigned char *>();
    QCOMPARE(record, w.offline_buffers().flash_array.data());
    const bool otp = chip.startsWith(QLatin1String("ZKO"));
    QCOMPARE(args.at(1).value<unsigned char *>() == nullptr, otp);
    QCOMPARE(args.at(2).value<unsigned char *>() == nullptr, otp);
    QCOMPARE(args.at(3).toBool(), false);
    for (const QString &item : bytes.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int colon = item.indexOf(QLatin1Char(':'));
        const QByteArray want = item.mid(colon + 1).toLatin1();
        QCOMPARE(record_bytes(record, item.left(colon).toInt(), want.size() / 2), want);
    }
    // The worker learnt the mode before the request: a download over all four channels.
    QVERIFY(wait_until_idle(w));
    QCOMPARE(w.worker()->operation_mode().verify_only, false);
    QCOMPARE(w.worker()->operation_mode().channel_mode, 0);
}

void TestOfflineMainWindow::verify_button()
{
    MainWindow w;
    select_chip(QStringLiteral("ZKC-3001"));
    QSignalSpy verify(&w, &MainWindow::signal_verify_burner);
    auto *button = w.findChild<QPushButton *>(QStringLiteral("pushButton_verify_burner"));
    main_image.state = IMAGE_NOT_LOADED;
    button->click();
    QCOMPARE(verify.count(), 0);
    QCOMPARE(log_of(w)->toPlainText(), w.texts()->text(QStringLiteral("OPERATION_TIPS/files_is_null")));

    load_program(0, 0x800);
    button->click();
    QCOMPARE(verify.count(), 1);
    QVERIFY(wait_until_idle(w));
    QCOMPARE(w.worker()->operation_mode().verify_only, true);
}

OMBREL_TEST_MAIN(TestOfflineMainWindow)
#include "test_offline_main_window.moc"
