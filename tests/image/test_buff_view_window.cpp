// The buffer view as the window opens it: captions, statistics, the dump the worker
// streams in for each arrangement, asked for once each, with the differing units in the
// highlight format.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <cstring>

#include "image/form_buff_view.h"
#include "support/test_home.h"
#include "window_fixture.h"

namespace {


QPlainTextEdit *pane(QWidget *view, const char *name)
{
    return view->findChild<QPlainTextEdit *>(QLatin1String(name));
}

QString field(QWidget *view, const char *name)
{
    return view->findChild<QLineEdit *>(QLatin1String(name))->text();
}

// The foreground of the character at position in a pane.
QColor colour_at(QPlainTextEdit *edit, int position)
{
    QTextCursor cursor(edit->document());
    cursor.setPosition(position + 1);
    return cursor.charFormat().foreground().color();
}

// An OTP chip of 8 KiB half full: 0x34 0x12 at offset 0, nothing read back.
void load_half_chip()
{
    std::memset(main_image.data, 0xFF, IMAGE_BLANK_SIZE);
    for (int i = 0; i < 4096; ++i)
        main_image.data[i] = static_cast<unsigned char>(i == 0 ? 0x34 : i == 1 ? 0x12 : 0x00);
    main_image.start_address = 0;
    main_image.end_address = 4095;
    main_image.length = 4096;
    main_image.crc16 = 0x1234;
    main_image.state = IMAGE_USABLE;
    std::memset(read_back_image.data, 0xFF, IMAGE_BLANK_SIZE);
    read_back_image.length = read_back_image.start_address = read_back_image.end_address = 0;
    read_back_image.crc16 = 0;
}

} // namespace

class TestBuffViewWindow : public QObject {
    Q_OBJECT
private slots:
    void shows_both_images_in_each_arrangement();
};

void TestBuffViewWindow::shows_both_images_in_each_arrangement()
{
    LoggedInWindow w(QStringLiteral("ZKO-0810"));
    load_half_chip();
    w.click("pushButton_view_buffer");
    QCOMPARE(w.last_line(), w.text("OPERATION_TIPS/buff_view"));
    auto *view = qobject_cast<Form_buff_view *>(QApplication::activeModalWidget());
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QVERIFY(w.idle());

    QCOMPARE(view->findChild<QGroupBox *>(QStringLiteral("groupBox_in"))->title(), w.text("buf_dialog/gro_in"));
    QCOMPARE(view->findChild<QLabel *>(QStringLiteral("label_program_recv"))->text(), w.text("buf_dialog/program_end"));
    QCOMPARE(field(view, "lineEdit_in_pre"), QStringLiteral("50.00"));
    QCOMPARE(field(view, "lineEdit_in_end_address"), QStringLiteral("0x00fff"));
    QCOMPARE(field(view, "lineEdit_in_byte_sum"), QStringLiteral("4096"));
    QCOMPARE(field(view, "lineEdit_in_check_code"), QString::number(0x1234));
    QCOMPARE(field(view, "lineEdit_recv_pre"), QStringLiteral("0.00"));

    // Words first: the OTP family's 16-bit words, high byte first.
    QPlainTextEdit *words = pane(view, "textEdit_in");
    QVERIFY(words->isVisibleTo(view));
    QVERIFY(!pane(view, "textEdit_in_byte")->isVisibleTo(view));
    QVERIFY(words->toPlainText().startsWith(QLatin1String("000000: 1234 0000 ")));
    QCOMPARE(words->document()->blockCount(), 8192 / 16);
    QVERIFY(pane(view, "textEdit_recv")->toPlainText().startsWith(QLatin1String("000000: ffff ffff ")));
    // Programmed units differ from the blank read-back; the address does not.
    QCOMPARE(colour_at(words, 0), QColor(Qt::black));
    QCOMPARE(colour_at(words, 8), QColor(Qt::red));
    QCOMPARE(colour_at(pane(view, "textEdit_recv"), 8), QColor(Qt::red));
    // Beyond the program both are blank.
    const int blank = words->toPlainText().indexOf(QLatin1String("001000: ")) + 8;
    QCOMPARE(colour_at(words, blank), QColor(Qt::black));

    view->findChild<QRadioButton *>(QStringLiteral("radioButton_byte"))->click();
    QVERIFY(w.idle());
    QPlainTextEdit *bytes = pane(view, "textEdit_in_byte");
    QVERIFY(bytes->isVisibleTo(view));
    QVERIFY(!words->isVisibleTo(view));
    QVERIFY(bytes->toPlainText().startsWith(QLatin1String("000000: 34 12 00 ")));

    // Back to words: shown again, not asked for nor appended a second time.
    const QString word_text = words->toPlainText();
    view->findChild<QRadioButton *>(QStringLiteral("radioButton_word"))->click();
    QCOMPARE(w.window.requests_pending(), 0);
    QVERIFY(words->isVisibleTo(view));
    QCOMPARE(words->toPlainText(), word_text);
    view->close();
}

OMBREL_TEST_MAIN(TestBuffViewWindow)
#include "test_buff_view_window.moc"
