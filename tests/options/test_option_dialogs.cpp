// The option dialogs driven headlessly: fill widgets, press OK, read the record bytes
// and the message shown.
#include <QtTest>

#include "ui/prompts.h"
#include "config/chip_settings.h"
#include "config/ini_file.h"
#include "dialog_driver.h"
#include "options/dialog_offline_write.h"
#include "options/dialog_offline_write_otp.h"
#include "options/record_bytes.h"
#include "options/voice_store.h"
#include "support/test_home.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBrowser>
#include <QTextEdit>

#include <cerrno>
#include <memory>
#include <vector>

namespace {

// Unlike QVERIFY, qFatal ends the whole run. A helper that must return a ChipSettings needs that
// when the chip name is missing from the catalogue beside the executable.
ChipSettings chip_named(const QString &name)
{
    auto catalogue = open_ini(QCoreApplication::applicationDirPath() + QStringLiteral("/ALL_chip_msg.ini"));
    ChipSettings chip;
    if (!load_chip_settings(*catalogue, name, chip))
        qFatal("chip %s missing from the catalogue", qPrintable(name));
    return chip;
}

// The buffers the main window hands over, preset so that any write shows.
struct Buffers {
    // Every byte starts as 0xAB. A refused or cancelled OK can then be checked by finding all
    // bytes still 0xAB, and any write shows at its offset.
    std::vector<unsigned char> record = std::vector<unsigned char>(FLASH_ARRAY_SIZE, 0xAB);
    // Preset to 0x11, but opening the dialog fills it with 0xFF, as flash_record_after_ok and
    // cancel_leaves_buffers show; that fill survives Cancel.
    std::vector<unsigned char> user_data = std::vector<unsigned char>(USER_DATA_SIZE, 0x11);
    // Stays 0x22 after Cancel; after an accepted OK on ZKC-3001 its first byte reads 0.
    std::vector<unsigned char> system_data = std::vector<unsigned char>(SYSTEM_DATA_SIZE, 0x22);
    // The dialog writes this byte through its add pointer: after OK with checkBox_burn_times_add
    // ticked it reads 1, so 0x33 shows a missing write.
    unsigned char add = 0x33;
    // After OK with file type 0 it still reads 7; with file type 2 it holds the typed key.
    uint key = 7;

    // Returns count record bytes from offset as lowercase hex, two digits per byte; on a fresh
    // Buffers, at(10, 1) gives "ab".
    QByteArray at(int offset, int count) const
    {
        return QByteArray(reinterpret_cast<const char *>(record.data()) + offset, count).toHex();
    }
};

// Loads the chip and hands slot_init its type and name, the file type and pointers into b. OK
// later writes through those pointers, so b must outlive the dialog's last OK. Calling this again
// on the same dialog reopens it, which several tests use to see what carries over.
void open_flash(Dialog_offline_write &dialog, Buffers &b, const QString &chip_name,
                char file_type)
{
    const ChipSettings chip = chip_named(chip_name);
    dialog.slot_init(static_cast<char>(chip.chip_type), chip.chip_name, file_type, b.record.data(), &b.add,
                     b.user_data.data(), b.system_data.data(), &b.key);
}

// Finds a child by object name and aborts the run with qFatal instead of returning null, so a
// renamed widget stops the tests at once.
template <typename T>
T *widget(QWidget *dialog, const char *name)
{
    T *w = dialog->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

// setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice. The
// signal is therefore invoked by hand to run what the dialog connects to it, such as opening the
// custom-erase dialog.
void activate(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index);
    QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, index));
}

} // namespace

// Private slots run as tests in declaration order. A slot ending in _data supplies the rows for
// the slot of the same name, and init runs before every test.
class TestOptionDialogs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void flash_checks_data();
    void flash_checks();
    void flash_record_after_ok();
    void flash_keyed_layout_and_key();
    void six_byte_custom_words();
    void reopening_for_another_chip();
    void burn_count_field_shows_five_digits_data();
    void burn_count_field_shows_five_digits();
    void cancel_leaves_buffers();
    void family_options_data();
    void family_options();
    void custom_erase_flow();
    void custom_erase_range_error_keeps_dialog_open();
    void write_protect_flow();
    void file_type_zero_resets();
    void forced_burn_limit();
    void user_data_and_voice_files();
    void otp_checks_data();
    void otp_checks();
    void otp_record_and_settings();
    void otp_accuracy_lists();
};

// Runs before each test, so the voice store is allocated before any dialog is opened.
void TestOptionDialogs::init()
{
    allocate_voice_store();
}

// Each row names a chip and a file type. It gives a setup of name=value pairs separated by
// semicolons for DialogDriver::fill, where =1 ticks a box and =#n picks a combo entry by index. It
// also gives the text key of the one message OK must show, or an empty string when OK must accept.
void TestOptionDialogs::flash_checks_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<int>("file_type");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");

    // An empty message key means OK must accept and show nothing.
    const auto ok = QString();
    // For this type 6 chip, 3FC passes while both 1FFF and 3FD fail, so the temperature address is
    // checked against a limit and for alignment.
    QTest::newRow("type 6 temperature 1FFF above limit")
        << "ZKD-4001" << 0 << "checkBox_temperature_calibra=1;lineEdit_temperature_calibra=1FFF"
        << "offline_dialog_otp/temp";
    QTest::newRow("type 6 temperature 3FC") << "ZKD-4001" << 0
                                            << "checkBox_temperature_calibra=1;lineEdit_temperature_calibra=3FC"
                                            << ok;
    QTest::newRow("type 6 temperature 3FD not aligned")
        << "ZKD-4001" << 0 << "checkBox_temperature_calibra=1;lineEdit_temperature_calibra=3FD"
        << "offline_dialog_otp/temp";
    // A ticked box with an empty field is refused, not read as zero.
    QTest::newRow("temperature empty") << "ZKC-3001" << 0
                                       << "checkBox_temperature_calibra=1;lineEdit_temperature_calibra="
                                       << "offline_dialog_otp/temp";
    QTest::newRow("burn count not a number") << "ZKC-3001" << 0 << "checkBox_burn_times=1;lineEdit_burn_times=12a"
                                             << "offline_dialog_otp/burn_count";
    // 123456 is refused and 65535 accepted; otp_record_and_settings shows 65535 written as the two
    // bytes ffff.
    QTest::newRow("burn count the record cannot hold")
        << "ZKD-4001" << 0 << "checkBox_burn_times=1;lineEdit_burn_times=123456" << "offline_dialog_otp/burn_count";
    QTest::newRow("burn count highest") << "ZKD-4001" << 0 << "checkBox_burn_times=1;lineEdit_burn_times=65535" << ok;
    // Length entry 0 is refused as a custom block of no bytes.
    QTest::newRow("custom data of no bytes")
        << "ZKC-3001" << 0 << "checkBox_custom_data_burn_flash=1;comboBox_custom_data_burn_length_flash=#0"
        << "MESSAGEBOX/custom_length";
    QTest::newRow("user data burn without file") << "ZKC-3001" << 0 << "checkBox_burn_files=1"
                                                 << "offline_dialog_otp/user_data_area";
    // User bytes are checked only with checkBox_protect_level ticked: six digits are too many and
    // "xy" is not hex.
    QTest::newRow("user bytes too long") << "ZKA-1002" << 0 << "checkBox_protect_level=1;lineEdit_user_bytes=123456"
                                         << "MESSAGEBOX/user_byte_error";
    QTest::newRow("user bytes not hex") << "ZKA-1002" << 0 << "checkBox_protect_level=1;lineEdit_user_bytes=xy"
                                        << "MESSAGEBOX/user_byte_error";
    // Keys are read as decimal. Across both dialogs' rows, 10000 to 65535 are accepted while 9999,
    // 65536 and 1000a are refused.
    QTest::newRow("key too small") << "ZKC-3001" << 2 << "lineEdit_key=9999" << "offline_dialog_otp/hex";
    QTest::newRow("key not decimal") << "ZKC-3001" << 2 << "lineEdit_key=1000a" << "offline_dialog_otp/hex";
    QTest::newRow("key accepted") << "ZKC-3001" << 2 << "lineEdit_key=65535" << ok;
    // 000001000 has a small value but nine digits, so the digit count is checked as well as the
    // value.
    QTest::newRow("custom address nine digits")
        << "ZKC-3001" << 0 << "checkBox_custom_data_burn_flash=1;lineEdit_custom_data_burn_address_flash=000001000"
        << "MESSAGEBOX/custom_start_address";
    // With the user data area chosen, ZKC-3001's tip puts that area at 0x1000 to 0x29FF, so 2A00
    // is one past its end.
    QTest::newRow("custom address outside the data area")
        << "ZKC-3001" << 0
        << "checkBox_custom_data_burn_flash=1;radioButton_user_data=1;lineEdit_custom_data_burn_address_flash=2A00"
        << "MESSAGEBOX/custom_start_address";
    // At the length the dialog opens with, row 9 is in use, so its empty field is refused. Row 2
    // in the row below is disabled, and its "zz" is never parsed.
    QTest::newRow("custom word empty")
        << "ZKC-3001" << 0
        << "checkBox_custom_data_burn_flash=1;lineEdit_custom_data_burn_address_flash=100;lineEdit_data9_flash="
        << "MESSAGEBOX/custom_data";
    // 100000000 is nine hex digits, one more than a 32-bit word holds.
    QTest::newRow("custom word beyond 32 bits")
        << "ZKC-3001" << 0
        << "checkBox_custom_data_burn_flash=1;lineEdit_custom_data_burn_address_flash=100;"
           "lineEdit_data1_flash=100000000"
        << "MESSAGEBOX/custom_data";
    QTest::newRow("disabled word rows are not checked")
        << "ZKC-3001" << 0
        << "checkBox_custom_data_burn_flash=1;lineEdit_custom_data_burn_address_flash=100;lineEdit_data2_flash=zz"
        << ok;
    QTest::newRow("step not hex") << "ZKC-3001" << 0
                                  << "checkBox_custom_data_burn_flash=1;lineEdit_custom_data_burn_address_flash=100;"
                                     "lineEdit_step_self_add_flash=x"
                                  << "MESSAGEBOX/custom_data";
    // Both password entries need eight hex digits: seven digits fail, and so do eight that include
    // a g.
    QTest::newRow("password seven characters") << "ZKD-4003" << 0 << "comboBox_chip_jiami=#1;lineEdit_chip_jiami=1234567"
                                               << "MESSAGEBOX/input_8_pw";
    QTest::newRow("password not hex") << "ZKD-4003" << 0 << "comboBox_chip_jiami=#2;lineEdit_chip_jiami=1234567g"
                                      << "MESSAGEBOX/input_8_pw";
    QTest::newRow("voice burn without file") << "ZKD-4004" << 0
                                             << "checkBox_enable_voice_operate=1;checkBox_voice_burn=1"
                                             << "MESSAGEBOX/input_bin";
    // From here each row sets two wrong fields, and the message shows which one OK checks first.
    // Here 1E000 is refused as a temperature address for ZKA-1002B ahead of the overlong user
    // bytes.
    QTest::newRow("temperature before user bytes")
        << "ZKA-1002B" << 0
        << "checkBox_temperature_calibra=1;lineEdit_temperature_calibra=1E000;checkBox_protect_level=1;"
           "lineEdit_user_bytes=123456"
        << "offline_dialog_otp/temp";
    // Address 20000 lies beyond both areas in ZKD-4003's tip, and it is refused before the
    // one-digit password.
    QTest::newRow("custom data before password")
        << "ZKD-4003" << 0
        << "comboBox_chip_jiami=#1;lineEdit_chip_jiami=1;checkBox_custom_data_burn_flash=1;"
           "lineEdit_custom_data_burn_address_flash=20000"
        << "MESSAGEBOX/custom_start_address";
    QTest::newRow("temperature before burn count")
        << "ZKC-3001" << 0
        << "checkBox_burn_times=1;lineEdit_burn_times=12a;checkBox_temperature_calibra=1;"
           "lineEdit_temperature_calibra=3"
        << "offline_dialog_otp/temp";

    // The whole order of the OK checks, one neighbouring pair per row: both fields are
    // wrong and the one checked first names the message. No chip offers every option, so
    // each pair uses a chip that offers both.
    const QString bad_temp = QStringLiteral("checkBox_temperature_calibra=1;lineEdit_temperature_calibra=3;");
    const QString no_user_file = QStringLiteral("checkBox_burn_files=1;");
    const QString bad_user_bytes = QStringLiteral("checkBox_protect_level=1;lineEdit_user_bytes=123456;");
    const QString bad_key = QStringLiteral("lineEdit_key=9999;");
    // zz is not hex, so the custom address fails as soon as custom data is checked.
    const QString bad_custom = QStringLiteral("checkBox_custom_data_burn_flash=1;"
                                              "lineEdit_custom_data_burn_address_flash=zz;");
    // One digit, where the password needs eight.
    const QString bad_password = QStringLiteral("comboBox_chip_jiami=#1;lineEdit_chip_jiami=1;");
    const QString no_voice = QStringLiteral("checkBox_enable_voice_operate=1;checkBox_voice_burn=1;");
    // 70000 is above 65535, the highest count accepted.
    const QString bad_count = QStringLiteral("checkBox_burn_times=1;lineEdit_burn_times=70000;");
    // Together the pairs give the order: temperature, user data file, user bytes, key, custom
    // data, then password or voice file, then burn count. No row sets both password and voice
    // file, so their order relative to each other is not fixed here.
    QTest::newRow("order: temperature, user-data file")
        << "ZKC-3001" << 0 << bad_temp + no_user_file << "offline_dialog_otp/temp";
    QTest::newRow("order: user-data file, user bytes")
        << "ZKA-1002" << 0 << no_user_file + bad_user_bytes << "offline_dialog_otp/user_data_area";
    QTest::newRow("order: user bytes, key") << "ZKA-1002" << 2 << bad_user_bytes + bad_key
                                            << "MESSAGEBOX/user_byte_error";
    QTest::newRow("order: key, custom data") << "ZKC-3001" << 2 << bad_key + bad_custom << "offline_dialog_otp/hex";
    QTest::newRow("order: custom data, password") << "ZKD-4003" << 0 << bad_custom + bad_password
                                                  << "MESSAGEBOX/custom_start_address";
    QTest::newRow("order: custom data, voice file") << "ZKD-4004" << 0 << bad_custom + no_voice
                                                    << "MESSAGEBOX/custom_start_address";
    QTest::newRow("order: password, burn count") << "ZKD-4003" << 0 << bad_password + bad_count
                                                 << "MESSAGEBOX/input_8_pw";
    QTest::newRow("order: voice file, burn count") << "ZKD-4004" << 0 << no_voice + bad_count
                                                   << "MESSAGEBOX/input_bin";
    // The burn count alone shows that 70000 is refused by itself, so the two rows before it are
    // decided by order.
    QTest::newRow("order: burn count alone") << "ZKD-4004" << 0 << bad_count << "offline_dialog_otp/burn_count";
}

// Fills the setup and presses OK. It then checks either a clean accept, or exactly one message
// with the dialog still rejected, the record untouched and the last typed field unchanged.
void TestOptionDialogs::flash_checks()
{
    QFETCH(QString, chip);
    QFETCH(int, file_type);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    DialogDriver driver;
    Dialog_offline_write dialog(driver.files());
    Buffers b;
    open_flash(dialog, b, chip, static_cast<char>(file_type));
    QVERIFY(driver.fill(&dialog, setup));
    // Cleared so that only messages raised by OK are compared.
    driver.messages.clear();
    // Preset to Rejected, so a refused OK reads as Rejected whatever the result was before.
    dialog.setResult(QDialog::Rejected);
    DialogDriver::press(&dialog, "pushButton_ok");
    if (message.isEmpty()) {
        QCOMPARE(driver.messages, QStringList());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        return;
    }
    QCOMPARE(driver.messages, QStringList{driver.text(message)});
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // A refused OK writes nothing: every record byte still holds the 0xAB preset.
    QVERIFY(std::all_of(b.record.begin(), b.record.end(), [](unsigned char c) { return c == 0xAB; }));
    // What was typed stays.
    const QString last = setup.section(QLatin1Char(';'), -1);
    if (auto *line = dialog.findChild<QLineEdit *>(last.section(QLatin1Char('='), 0, 0)))
        QCOMPARE(line->text(), last.section(QLatin1Char('='), 1));
}

// Sets most flash options on ZKC-3001 and checks each at its record offset. Temperature 1A00
// becomes the big-endian word 00001a00 at 14, and address 1000 sits at 25. Word n sits at 31 +
// 4·(n-1), so word 10, typed as "a", lands at 67 as 0000000a.
void TestOptionDialogs::flash_record_after_ok()
{
    DialogDriver driver;
    Dialog_offline_write dialog(driver.files());
    Buffers b;
    open_flash(dialog, b, QStringLiteral("ZKC-3001"), 0);
    // Opening alone fills user data with 0xFF, replacing the 0x11 preset.
    QCOMPARE(b.user_data[0], static_cast<unsigned char>(0xFF));
    QVERIFY(driver.fill(&dialog, QStringLiteral("checkBox_check_null=1;checkBox_auto_burn=1;checkBox_burn_times=1;"
                                                "lineEdit_burn_times=4464;checkBox_burn_times_add=1;"
                                                "checkBox_temperature_calibra=1;lineEdit_temperature_calibra=1A00;"
                                                "checkBox_custom_data_burn_flash=1;"
                                                "comboBox_custom_data_burn_length_flash=#2;radioButton_user_data=1;"
                                                "lineEdit_custom_data_burn_address_flash=1000;"
                                                "lineEdit_data1_flash=11223344;lineEdit_data10_flash=a;"
                                                "lineEdit_step_self_add_flash=1;checkBox_erase_error=1")));
    DialogDriver::press(&dialog, "pushButton_ok");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(b.at(10, 1), QByteArray("f5"));
    QCOMPARE(b.at(14, 4), QByteArray("00001a00"));
    QCOMPARE(b.at(22, 1), QByteArray("eb"));
    QCOMPARE(b.at(25, 6), QByteArray("00001000080f"));
    QCOMPARE(b.at(31, 4), QByteArray("11223344"));
    QCOMPARE(b.at(31 + 4 * 9, 4), QByteArray("0000000a"));
    QCOMPARE(b.at(159, 4), QByteArray("00000001"));
    // 4464 is 0x1170, which the eight bytes from 271 repeat four times.
    QCOMPARE(b.at(271, 8), QByteArray("1170117011701170"));
    QCOMPARE(b.at(287, 4), QByteArray("ffffffff"));
    QCOMPARE(b.add, static_cast<unsigned char>(1));
    // File type 0 is not the keyed layout, so the key keeps its preset 7.
    QCOMPARE(b.key, 7u);
    QCOMPARE(b.system_data[0], static_cast<unsigned char>(0));
    // No user data file was chosen, so user data keeps the 0xFF from opening.
    QCOMPARE(b.user_data[100], static_cast<unsigned char>(0xFF));
    // The typed words, the length entry index and the area choice are saved under OFFLINE; p_or_d
    // is 1 because radioButton_user_data was ticked.
    QCOMPARE(driver.conf()->value(QStringLiteral("OFFLINE/flash_custom_data1")).toString(), QStringLiteral("11223344"));
    QCOMPARE(driver.conf()->value(QStringLiteral("OFFLINE/flash_custom_length")).toInt(), 2);
    QCOMPARE(driver.conf()->value(QStringLiteral("OFFLINE/flash_custom_p_or_d")).toInt(), 1);
    QCOMPARE(driver.conf()->value(QStringLiteral("OFFLINE/yy_burn_times")).toString(), QStringLiteral("4464"));

    // The next opening restores the words from the settings.
    Dialog_offline_write again(driver.files());
    Buffers b2;
    open_flash(again, b2, QStringLiteral("ZKC-3001"), 0);
    QCOMPARE(again.word_field(10)->text(), QStringLiteral("0000000a"));
    QCOMPARE(widget<QLineEdit>(&again, "lineEdit_temperature_calibra")->text(), QStringLiteral("0000"));
    driver.conf()->setValue(QStringLiteral("OFFLINE/xs01_temp_data"), QStringLiteral("19fc"));
    open_flash(again, b2, QStringLiteral("ZKC-3001"), 0);
    QCOMPARE(widget<QLineEdit>(&again, "lineEdit_temperature_calibra")->text(), QStringLiteral("19fc"));
    QVERIFY(driver.fill(&again, QStringLiteral("checkBox_temperature_calibra=1;lineEdit_temperature_calibra=100")));
    DialogDriver::press(&again, "pushButton_ok");
    // File type 0xFF keeps the dialog's current state: the accepted 100 reads back as 0100, and
    // address 1000 as 00001000.
    open_flash(again, b2, QStringLiteral("ZKC-3001"), 0xFF);
    QCOMPARE(widget<QLineEdit>(&again, "lineEdit_temperature_calibra")->text(), QStringLiteral("0100"));
    QCOMPARE(widget<QLineEdit>(&again, "lineEdit_custom_data_burn_address_flash")->text(),
             QStringLiteral("00001000"));
}

// On ZKA-1003, file type 2 enables the key group. OK writes the typed key through the key pointer
// and puts the option byte at offset 4, leaving offset 10 at its preset.
void TestOptionDialogs::flash_keyed_layout_and_key()
{
    DialogDriver driver;
    Dialog_offline_write dialog(driver.files());
    Buffers b;
    open_flash(dialog, b, QStringLiteral("ZKA-1003"), 2);
    QVERIFY(widget<QWidget>(&dialog, "groupBox_hex")->isEnabled());
    QVERIFY(driver.fill(&dialog, QStringLiteral("lineEdit_key=12345;checkBox_protect_level=1;"
                                                "comboBox_protect_level_read=#1;comboBox_protect_level_write=#1")));
    DialogDriver::press(&dialog, "pushButton_ok");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(b.key, 12345u);
    QCOMPARE(b.at(4, 1), QByteArray("cb")); // burn, verify on; bits 0, 1, 3 kept
    QCOMPARE(b.at(162, 11), QByteArray("010100000000010100ffae"));
    QCOMPARE(b.at(10, 1), QByteArray("ab")); // the standard option byte is not written
}

// Length entry 1 is the six-byte entry: the tip label changes, word row 2 is disabled, and byte 29
// reads 06.
void TestOptionDialogs::six_byte_custom_words()
{
    DialogDriver driver;
    Dialog_offline_write dialog(driver.files());
    Buffers b;
    open_flash(dialog, b, QStringLiteral("ZKD-4003"), 0);
    QVERIFY(driver.fill(&dialog, QStringLiteral("checkBox_custom_data_burn_flash=1;"
                                                "comboBox_custom_data_burn_length_flash=#1;"
                                                "lineEdit_custom_data_burn_address_flash=100;"
                                                "lineEdit_data1_flash=123456789abc;lineEdit_data9_flash=1;"
                                                "lineEdit_data17_flash=2;lineEdit_data25_flash=3")));
    QCOMPARE(widget<QLabel>(&dialog, "label_custom_tip")->text(), driver.text("OFFLINEWRITERDIALOG/custom_tip_6"));
    QVERIFY(!dialog.word_field(2)->isEnabled());
    DialogDriver::press(&dialog, "pushButton_ok");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(b.at(29, 1), QByteArray("06"));
    // The twelve digits 123456789abc are stored low word first: 56789abc, then the high part
    // padded to 00001234.
    QCOMPARE(b.at(31, 8), QByteArray("56789abc00001234"));

    Dialog_offline_write again(driver.files());
    Buffers b2;
    // A new dialog opened with file type 0xFF shows the twelve digits again from the saved
    // settings.
    open_flash(again, b2, QStringLiteral("ZKD-4003"), 0xFF);
    QCOMPARE(again.word_field(1)->text(), QStringLiteral("123456789abc"));

    // Another length shows the first row as words, so OK takes what is shown; back to the
    // six-byte entry shows the entry again.
    auto *length = widget<QComboBox>(&again, "comboBox_custom_data_burn_length_flash");
    // Entry 2 splits the twelve digits across word rows 1 and 2 and shows row 9's "1" as 00000001.
    length->setCurrentIndex(2);
    QCOMPARE(again.word_field(1)->text(), QStringLiteral("56789abc"));
    QCOMPARE(again.word_field(2)->text(), QStringLiteral("00001234"));
    QCOMPARE(again.word_field(9)->text(), QStringLiteral("00000001"));
    length->setCurrentIndex(1);
    QCOMPARE(again.word_field(1)->text(), QStringLiteral("123456789abc"));
    // With entry 3, byte 29 reads 0c and twelve bytes are written; the third word, never typed, is
    // ffffffff. Across these tests, byte 29 reads 06, 08 and 0c for entries 1, 2 and 3.
    length->setCurrentIndex(3);
    DialogDriver::press(&again, "pushButton_ok");
    QCOMPARE(again.result(), int(QDialog::Accepted));
    QCOMPARE(b2.at(29, 1), QByteArray("0c"));
    QCOMPARE(b2.at(31, 12), QByteArray("56789abc00001234ffffffff"));
}

// One handler serves both sub-dialogs and tells them apart by object name: the custom-erase dialog
// gets sectors 2,3, and the other gets box 0 ticked. It must be installed before activate and
// fill, because those open the sub-dialogs at once.
void TestOptionDialogs::reopening_for_another_chip()
{
    DialogDriver driver;
    Dialog_offline_write dialog(driver.files());
    Buffers b;
    open_flash(dialog, b, QStringLiteral("ZKA-1003"), 0);
    set_dialog_handler([&](QDialog &d) {
        const bool erase = d.objectName() == QLatin1String("Dialog_offline_custom_erase");
        driver.fill(&d, erase ? QStringLiteral("textEdit_nvr=2,3") : QStringLiteral("checkBox_0=1"));
        DialogDriver::press(&d, "pushButton_ok");
        return d.result();
    });
    activate(widget<QComboBox>(&dialog, "comboBox_erase_mode"), 2);
    QVERIFY(driver.fill(&dialog, QStringLiteral("checkBox_protect_level=1;comboBox_protect_level_write=#2;"
                                                "checkBox_temperature_calibra=1;lineEdit_temperature_calibra=19fc")));
    DialogDriver::press(&dialog, "pushButton_ok");
    // Block 0 ticked gives fffe in the first two bytes, which is ffff with bit 0 cleared.
    QCOMPARE(b.at(175, 4), QByteArray("fffe0000"));

    // A web burn file for another family keeps the choices that the new chip can take,
    // but not what was chosen for the other chip's memory.
    open_flash(dialog, b, QStringLiteral("ZKC-3001"), 1);
    QCOMPARE(widget<QComboBox>(&dialog, "comboBox_erase_mode")->currentIndex(), int(ERASE_NONE));
    QCOMPARE(widget<QComboBox>(&dialog, "comboBox_protect_level_write")->currentIndex(), 0);
    QVERIFY(widget<QCheckBox>(&dialog, "checkBox_protect_level")->isChecked());
    QCOMPARE(widget<QLineEdit>(&dialog, "lineEdit_temperature_calibra")->text(), QStringLiteral("0000"));
    DialogDriver::press(&dialog, "pushButton_ok");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(b.at(173, 1), QByteArray("04"));        // no full erase, no custom-erase marker
    QCOMPARE(b.at(175, 4), QByteArray("000000ff")); // family 5's level 0
    QCOMPARE(b.at(207, 1), QByteArray("00"));

    // The same chip again keeps everything.
    open_flash(dialog, b, QStringLiteral("ZKC-3001"), 1);
    QCOMPARE(widget<QComboBox>(&dialog, "comboBox_erase_mode")->currentIndex(), int(ERASE_NONE));
    QVERIFY(widget<QCheckBox>(&dialog, "checkBox_protect_level")->isChecked());
}

// Types 2 to 10 open the flash dialog as that chip type with an empty chip name.
void TestOptionDialogs::burn_count_field_shows_five_digits_data()
{
    QTest::addColumn<int>("chip_type"); // 1: the OTP dialog
    for (int type = 1; type <= 10; ++type)
        QTest::newRow(qPrintable(QStringLiteral("chip type %1").arg(type))) << type;
}

// Puts 65535, the highest accepted count, into the field. The style's text area must then fit its
// advance plus 4 px of slack.
void TestOptionDialogs::burn_count_field_shows_five_digits()
{
    QFETCH(int, chip_type);
    DialogDriver driver;
    Buffers b;
    std::unique_ptr<QDialog> dialog;
    if (chip_type == 1) {
        auto otp = std::make_unique<Dialog_offline_write_otp>(driver.files());
        otp->slot_init(0, b.record.data(), &b.add, &b.key);
        dialog = std::move(otp);
    } else {
        auto flash = std::make_unique<Dialog_offline_write>(driver.files());
        flash->slot_init(static_cast<char>(chip_type), QString(), 0, b.record.data(), &b.add, b.user_data.data(),
                         b.system_data.data(), &b.key);
        dialog = std::move(flash);
    }
    // At the smallest size the dialog allows.
    dialog->resize(dialog->minimumSizeHint());
    // show lays out the widgets, so the field's geometry reflects the minimum size before it is
    // measured.
    dialog->show();
    auto *field = widget<QLineEdit>(dialog.get(), "lineEdit_burn_times");
    field->setText(QStringLiteral("65535"));
    QStyleOptionFrame frame;
    frame.initFrom(field);
    // SE_LineEditContents gives the area left for text inside the frame and padding, which is
    // narrower than the field itself.
    const QRect text_area = field->style()->subElementRect(QStyle::SE_LineEditContents, &frame, field);
    QVERIFY2(text_area.width() >= field->fontMetrics().horizontalAdvance(field->text()) + 4,
             qPrintable(QStringLiteral("%1 px for the text").arg(text_area.width())));
}

// The key, a check box and the erase mode are changed before Cancel. Afterwards no buffer differs
// from its preset except user data, which opening already filled with 0xFF.
void TestOptionDialogs::cancel_leaves_buffers()
{
    DialogDriver driver;
    Dialog_offline_write dialog(driver.files());
    Buffers b;
    open_flash(dialog, b, QStringLiteral("ZKC-3001"), 2);
    QVERIFY(driver.fill(&dialog, QStringLiteral("lineEdit_key=20000;checkBox_check_null=1")));
    // Entry 1 is the no-erase entry, as the cancel case in custom_erase_flow shows.
    activate(widget<QComboBox>(&dialog, "comboBox_erase_mode"), 1);
    DialogDriver::press(&dialog, "pushButton_cancle");
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(std::all_of(b.record.begin(), b.record.end(), [](unsigned char c) { return c == 0xAB; }));
    QVERIFY(std::all_of(b.user_data.begin(), b.user_data.end(), [](unsigned char c) { return c == 0xFF; }));
    QVERIFY(std::all_of(b.system_data.begin(), b.system_data.end(), [](unsigned char c) { return c == 0x22; }));
    QCOMPARE(b.key, 7u);
    QCOMPARE(b.add, static_cast<unsigned char>(0x33));
    // What was changed before Cancel is forgotten too.
    QCOMPARE(dialog.options().erase_mode, int(ERASE_FULL));
}

// Each row lists widgets, separated by commas, that must be enabled and widgets that must be
// disabled or hidden. It then gives the erase-combo entry count and the exact area tip.
void TestOptionDialogs::family_options_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("disabled");
    QTest::addColumn<int>("erase_modes");
    QTest::addColumn<QString>("tip");
    QTest::newRow("ZKA-1001") << "ZKA-1001" << "checkBox_lower_rank,checkBox_protect_level"
                              << "checkBox_temperature_calibra,checkBox_chip_encry,checkBox_encrypt_burn,"
                                 "checkBox_erase_error,comboBox_SRAM,groupBox_voice_data"
                              << 2 << "TIP:用户程序区(0x08000000~0x0800DFFF)，用户数据区(0x1FFF8400~0X1FFF87FF)";
    QTest::newRow("ZKA-1002B") << "ZKA-1002B" << "checkBox_temperature_calibra" << "checkBox_encrypt_burn" << 2
                               << "TIP:用户程序区(0x08000000~0x0801DFFF)，用户数据区(0x1FFF8400~0X1FFF87FF)";
    QTest::newRow("ZKB-2002") << "ZKB-2002" << "checkBox_encrypt_burn,checkBox_temperature_calibra"
                              << "checkBox_check_null,checkBox_chip_encry,checkBox_lower_rank,lineEdit_user_bytes"
                              << 3 << "TIP:用户程序区(0x0000~0xFFFF)";
    QTest::newRow("ZKA-1003") << "ZKA-1003" << "checkBox_chip_encry" << "checkBox_encrypt_burn,lineEdit_user_bytes"
                              << 3 << "TIP:用户程序区(0x08000000~0x0800FFFF)，用户数据区(0x1FFF9000~0X1FFFA9FF)";
    QTest::newRow("ZKC-3001") << "ZKC-3001" << "checkBox_erase_error" << "checkBox_encrypt_burn,comboBox_bor" << 3
                              << "TIP:用户程序区(0x0000~0x7FFF)，用户数据区(0x1000~0X29FF)";
    QTest::newRow("ZKD-4001") << "ZKD-4001" << "checkBox_erase_error"
                              << "checkBox_encrypt_burn,checkBox_chip_encry" << 3
                              << "TIP:用户程序区(0x0000~0x7FFF)，用户数据区(0x8400~0X87FF)";
    QTest::newRow("ZKD-4003") << "ZKD-4003" << "comboBox_SRAM,comboBox_bor,comboBox_hardware_reset,comboBox_chip_jiami"
                              << "checkBox_temperature_calibra,checkBox_chip_encry,groupBox_voice_data" << 3
                              << "TIP:用户程序区(0x00000~0x1FFFF)，用户数据区(0x1000~0X29FF)";
    QTest::newRow("ZKE-5001") << "ZKE-5001" << "checkBox_check_null"
                              << "comboBox_erase_mode,checkBox_lower_rank,checkBox_data_erase,checkBox_burn_files,"
                                 "groupBox_pro_level,radioButton_user_data"
                              << 2 << "TIP:用户程序区(0x0000~0x3FFF)";
    QTest::newRow("ZKD-4004") << "ZKD-4004" << "groupBox_voice_data"
                              << "checkBox_chip_encry,checkBox_temperature_calibra" << 3
                              << "TIP:用户程序区(0x0000~0x1FFFF)，用户数据区(0x1000~0X29FF)";
    QTest::newRow("ZKD-4005") << "ZKD-4005" << "checkBox_erase_error" << "checkBox_temperature_calibra" << 3
                              << "TIP:用户程序区(0x0000~0x3FFF)，用户数据区(0x80~0XBF)";
}

void TestOptionDialogs::family_options()
{
    QFETCH(QString, chip);
    QFETCH(QString, enabled);
    QFETCH(QString, disabled);
    QFETCH(int, erase_modes);
    QFETCH(QString, tip);
    DialogDriver driver;
    Dialog_offline_write dialog(driver.files());
    Buffers b;
    // A dialog used for another family first must not carry its switches over.
    open_flash(dialog, b, QStringLiteral("ZKB-2002"), 0);
    QVERIFY(driver.fill(&dialog, QStringLiteral("checkBox_encrypt_burn=1")));
    DialogDriver::press(&dialog, "pushButton_ok");
    // File type 0xFF keeps state, yet the encrypt-burn tick from ZKB-2002 must be cleared for
    // every other family, as the last check confirms.
    open_flash(dialog, b, chip, 0xFF);
    for (const QString &name : enabled.split(QLatin1Char(',')))
        QVERIFY2(dialog.findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
    for (const QString &name : disabled.split(QLatin1Char(','))) {
        QWidget *w = dialog.findChild<QWidget *>(name);
        // A widget counts as unavailable when it is either disabled or hidden.
        QVERIFY2(!w->isEnabled() || w->isHidden(), qPrintable(name));
    }
    QCOMPARE(widget<QComboBox>(&dialog, "comboBox_erase_mode")->count(), erase_modes);
    QCOMPARE(widget<QLabel>(&dialog, "label_P_or_D_Tip")->text(), tip);
    // The key group is hidden, since neither opening used file type 2.
    QVERIFY(widget<QWidget>(&dialog, "groupBox_hex")->isHidden());
    if (chip != QLatin1String("ZKB-2002"))
        QVERIFY(!widget<QCheckBox>(&dialog, "checkBox_encrypt_burn")->isChecked());
}

// The handler notes whether the custom-erase dialog is fixed in size (minimum equals maximum) and
// records its size hint. It then types the sector list and presses OK.
void TestOptionDialogs::custom_erase_flow()
{
    DialogDriver driver;
    Dialog_offline_write dialog(driver.files());
    Buffers b;
    open_flash(dialog, b, QStringLiteral("ZKA-1003"), 0);
    QString typed = QStringLiteral("2,3,(5,8)");
    QSize fixed;
    QSize needed;
    set_dialog_handler([&](QDialog &d) {
        fixed = d.minimumSize() == d.maximumSize() ? d.size() : QSize();
        needed = d.sizeHint();
        driver.fill(&d, QStringLiteral("textEdit_nvr=") + typed);
        DialogDriver::press(&d, "pushButton_ok");
        return d.result();
    });
    auto *combo = widget<QComboBox>(&dialog, "comboBox_erase_mode");
    auto *tip = widget<QTextBrowser>(&dialog, "textBrowser_custom_erase_tip");
    activate(combo, 2);
    // Fixed at a size that holds its texts (the English ones are the longer).
    QVERIFY(fixed.isValid());
    QVERIFY2(fixed.width() >= needed.width() && fixed.height() >= needed.height(),
             qPrintable(QStringLiteral("%1 < %2").arg(fixed.width()).arg(needed.width())));
    // "2,3,(5,8)" expands to 2,3,5,6,7,8, since parentheses give an inclusive range. Bits 2, 3, 5,
    // 6 and 7 of one byte make 0xEC, the value checked at 207 below; sector 8 falls outside that
    // byte.
    QCOMPARE(tip->toPlainText(), QStringLiteral("Erase Nvr sector:2,3,5,6,7,8\nflash sector not erased"));
    DialogDriver::press(&dialog, "pushButton_ok");
    QCOMPARE(b.at(173, 1), QByteArray("80"));
    QCOMPARE(b.at(207, 1), QByteArray("ec"));

    // Cancelling falls back to "no erase", not to the previous mode.
    open_flash(dialog, b, QStringLiteral("ZKA-1003"), 0xFF);
    set_dialog_handler([](QDialog &d) {
        DialogDriver::press(&d, "pushButton_cancle");
        return d.result();
    });
    activate(combo, 2);
    // Cancel puts the combo on entry 1, no erase, and byte 173 goes from 80 to 00.
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(tip->toPlainText(), QStringLiteral("Do not erase Nvr sectors，Do not erase Flash sectors"));
    DialogDriver::press(&dialog, "pushButton_ok");
    QCOMPARE(b.at(173, 1), QByteArray("00"));

    // Chinese summary for a flash family with a flash list and the erase-all box unused.
    driver.files().use_english(false);
    open_flash(dialog, b, QStringLiteral("ZKB-2002"), 0);
    set_dialog_handler([&](QDialog &d) {
        // Full-width commas and spaces both separate items: "0，1 (3,4)" gives 0,1,3,4. As bits 0,
        // 1, 3 and 4 that is 0x1B, the first byte at 182.
        driver.fill(&d, QStringLiteral("textEdit_flash=0，1 (3,4)"));
        DialogDriver::press(&d, "pushButton_ok");
        return d.result();
    });
    activate(combo, 2);
    QCOMPARE(tip->toPlainText(), QString::fromUtf8("Nvr扇区不擦除\n擦除Flash扇区:0,1,3,4"));
    DialogDriver::press(&dialog, "pushButton_ok");
    QCOMPARE(b.at(182, 2), QByteArray("1b00"));
}

// Each of four entries must be refused with the same range message, while the sub-dialog stays
// open and keeps the typed text. A fifth entry, with erase-all ticked, is accepted.
void TestOptionDialogs::custom_erase_range_error_keeps_dialog_open()
{
    DialogDriver driver;
    Dialog_offline_write dialog(driver.files());
    Buffers b;
    open_flash(dialog, b, QStringLiteral("ZKC-3001"), 0);
    QStringList seen;
    set_dialog_handler([&](QDialog &d) {
        for (const char *text : {"1", "2,15", "(2,x)", "3(5,8)"}) {
            driver.fill(&d, QStringLiteral("textEdit_nvr=") + QLatin1String(text));
            // Reset so that only this OK can make the result Accepted.
            d.setResult(QDialog::Rejected);
            DialogDriver::press(&d, "pushButton_ok");
            // An early accept ends the loop and leaves seen short, so the comparison after
            // activate fails.
            if (d.result() == QDialog::Accepted)
                return int(QDialog::Accepted);
            seen << d.findChild<QTextEdit *>(QStringLiteral("textEdit_nvr"))->toPlainText();
        }
        driver.fill(&d, QStringLiteral("textEdit_nvr=14;checkBox_flash_allerase=1"));
        DialogDriver::press(&d, "pushButton_ok");
        return d.result();
    });
    activate(widget<QComboBox>(&dialog, "comboBox_erase_mode"), 2);
    QCOMPARE(seen, (QStringList{QStringLiteral("1"), QStringLiteral("2,15"), QStringLiteral("(2,x)"),
                                QStringLiteral("3(5,8)")}));
    // All four refusals show this one message, whatever was wrong with each entry.
    const QString range = driver.text(QStringLiteral("OFFLINEWRITERDIALOG/offline_custom_erase"));
    QCOMPARE(driver.messages, (QStringList{range, range, range, range}));
    DialogDriver::press(&dialog, "pushButton_ok");
    QCOMPARE(b.at(173, 1) , QByteArray("80"));
    QCOMPARE(b.at(198, 1), QByteArray("03")); // bit 0 kept, erase-all set
    QCOMPARE(b.at(207, 1), QByteArray("00")); // sector 14 is in the high byte, which this layout does not carry
}

// On ZKA-1003, choosing write level 2 during fill opens the block dialog at once; it shows 16 of
// its 32 boxes, and the handler ticks blocks 0 and 15.
void TestOptionDialogs::write_protect_flow()
{
    DialogDriver driver;
    Dialog_offline_write dialog(driver.files());
    Buffers b;
    open_flash(dialog, b, QStringLiteral("ZKA-1003"), 0);
    int shown = -1;
    set_dialog_handler([&](QDialog &d) {
        shown = 0;
        for (int i = 0; i < 32; ++i)
            shown += d.findChild<QCheckBox *>(QStringLiteral("checkBox_%1").arg(i))->isHidden() ? 0 : 1;
        driver.fill(&d, QStringLiteral("checkBox_0=1;checkBox_15=1"));
        DialogDriver::press(&d, "pushButton_ok");
        return d.result();
    });
    QVERIFY(driver.fill(&dialog, QStringLiteral("checkBox_protect_level=1;comboBox_protect_level_write=#2")));
    QCOMPARE(shown, 16);
    DialogDriver::press(&dialog, "pushButton_ok");
    QCOMPARE(b.at(173, 1), QByteArray("06"));
    // Each ticked block clears its bit in ffff: clearing bits 0 and 15 gives 7ffe.
    QCOMPARE(b.at(175, 4), QByteArray("7ffe0000"));

    // Cancel in the block dialog returns the write level to 0 and its mask.
    open_flash(dialog, b, QStringLiteral("ZKA-1003"), 0xFF);
    set_dialog_handler([](QDialog &d) {
        DialogDriver::press(&d, "pushButton_cancle");
        return d.result();
    });
    auto *write = widget<QComboBox>(&dialog, "comboBox_protect_level_write");
    // Level 1 sets the mask to 0. Level 2 opens the block dialog, whose Cancel returns the combo
    // to level 0.
    write->setCurrentIndex(1);
    QCOMPARE(dialog.options().write_mask, 0u);
    write->setCurrentIndex(2);
    QCOMPARE(write->currentIndex(), 0);
    DialogDriver::press(&dialog, "pushButton_ok");
    QCOMPARE(dialog.options().write_level, 0);
    // Level 0 writes the full ffff mask.
    QCOMPARE(b.at(175, 4), QByteArray("ffff0000"));
}

// File type 0xFF reopens with the previous choices. File type 0 resets them to the defaults: burn
// ticked, check null and protection off, read level 0 and user bytes ff.
void TestOptionDialogs::file_type_zero_resets()
{
    DialogDriver driver;
    Dialog_offline_write dialog(driver.files());
    Buffers b;
    open_flash(dialog, b, QStringLiteral("ZKC-3001"), 0);
    QVERIFY(driver.fill(&dialog, QStringLiteral("checkBox_check_null=1;checkBox_burn=0;checkBox_protect_level=1;"
                                                "comboBox_protect_level_read=#1")));
    DialogDriver::press(&dialog, "pushButton_ok");

    open_flash(dialog, b, QStringLiteral("ZKC-3001"), 0xFF);
    QVERIFY(widget<QCheckBox>(&dialog, "checkBox_check_null")->isChecked());
    QVERIFY(!widget<QCheckBox>(&dialog, "checkBox_burn")->isChecked());
    QCOMPARE(widget<QComboBox>(&dialog, "comboBox_protect_level_read")->currentIndex(), 1);

    open_flash(dialog, b, QStringLiteral("ZKC-3001"), 0);
    QVERIFY(!widget<QCheckBox>(&dialog, "checkBox_check_null")->isChecked());
    QVERIFY(widget<QCheckBox>(&dialog, "checkBox_burn")->isChecked());
    QVERIFY(!widget<QCheckBox>(&dialog, "checkBox_protect_level")->isChecked());
    QCOMPARE(widget<QComboBox>(&dialog, "comboBox_protect_level_read")->currentIndex(), 0);
    QCOMPARE(widget<QLineEdit>(&dialog, "lineEdit_user_bytes")->text(), QStringLiteral("ff"));
}

// File type 3 forces the burn limit: the box is ticked and locked, and so is the count field. File
// type 0 frees them again.
void TestOptionDialogs::forced_burn_limit()
{
    DialogDriver driver;
    Dialog_offline_write dialog(driver.files());
    Buffers b;
    open_flash(dialog, b, QStringLiteral("ZKC-3001"), 3);
    auto *limit = widget<QCheckBox>(&dialog, "checkBox_burn_times");
    QVERIFY(limit->isChecked());
    QVERIFY(!limit->isEnabled());
    QVERIFY(!widget<QLineEdit>(&dialog, "lineEdit_burn_times")->isEnabled());
    DialogDriver::press(&dialog, "pushButton_ok");
    QCOMPARE(b.at(10, 1), QByteArray("e1"));

    open_flash(dialog, b, QStringLiteral("ZKC-3001"), 0);
    QVERIFY(!limit->isChecked());
    QVERIFY(limit->isEnabled());

    // A web burn file presets the count and encrypted burning, which stay.
    dialog.options().burn_count = 250;
    dialog.options().encrypt_burn = true;
    open_flash(dialog, b, QStringLiteral("ZKC-3001"), 1);
    QVERIFY(limit->isChecked() && !limit->isEnabled());
    QCOMPARE(widget<QLineEdit>(&dialog, "lineEdit_burn_times")->text(), QStringLiteral("250"));
    DialogDriver::press(&dialog, "pushButton_ok");
    QCOMPARE(b.at(10, 1), QByteArray("e9"));
    QCOMPARE(b.at(271, 2), QByteArray("00fa"));
}

// Builds four files in a temporary directory: a user data text file, one whose only line lies
// outside the area, a 300-byte voice file, and one a byte too large. The file handler records each
// filter and returns answer.
void TestOptionDialogs::user_data_and_voice_files()
{
    QTemporaryDir dir;
    const QString text_path = dir.filePath(QStringLiteral("user.txt"));
    {
        QFile f(text_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Lone CR line ends, as old editors write them.
        f.write("1000:000102030405060708090A0B0C0D0E0F\r1010:101112131415161718191A1B1C1D1E1F\r"
                "2A00:000102030405060708090A0B0C0D0E0F\r");
    }
    const QString useless_path = dir.filePath(QStringLiteral("useless.txt"));
    {
        QFile f(useless_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 0100 is below the data area, so this file stores nothing.
        f.write("0100:000102030405060708090A0B0C0D0E0F\n");
    }
    const QString voice_path = dir.filePath(QStringLiteral("voice.bin"));
    {
        QFile f(voice_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300, '\x07'));
    }
    const QString big_path = dir.filePath(QStringLiteral("big.bin"));
    {
        QFile f(big_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // VOICE_DATA_SIZE + 1 is the smallest size that must be refused.
        f.write(QByteArray(int(VOICE_DATA_SIZE) + 1, '\x01'));
    }
    DialogDriver driver;
    QString answer;
    QStringList filters;
    set_file_handler([&](const FileRequest &request) {
        filters << request.filter;
        return answer;
    });
    Dialog_offline_write dialog(driver.files());
    Buffers b;
    open_flash(dialog, b, QStringLiteral("ZKD-4004"), 0);
    QVERIFY(driver.fill(&dialog, QStringLiteral("checkBox_burn_files=1;checkBox_enable_voice_operate=1;"
                                                "checkBox_voice_burn=1")));
    auto *user_file = widget<QLineEdit>(&dialog, "lineEdit_burn_file_name");
    answer = text_path;
    DialogDriver::press(&dialog, "pushButton_burn_files");
    // Of the three lines, 2A00 lies outside ZKD-4004's data area, 0x1000 to 0x29FF, so only two
    // lines are taken, as the count 2 in the message shows.
    QCOMPARE(driver.messages, QStringList{driver.text("MESSAGEBOX/user_data_lines").arg(2)});
    // A file that stores nothing is refused and does not replace what was taken before.
    answer = useless_path;
    DialogDriver::press(&dialog, "pushButton_burn_files");
    QCOMPARE(driver.messages.last(), driver.text("MESSAGEBOX/user_data_no_lines"));
    QVERIFY(user_file->text().isEmpty());
    answer = text_path;
    DialogDriver::press(&dialog, "pushButton_burn_files");
    QCOMPARE(user_file->text(), text_path);
    driver.messages.clear();

    // Each file problem has its own message, with the path, the limit or the system's reason.
    answer = big_path;
    DialogDriver::press(&dialog, "pushButton_voice_file");
    QCOMPARE(driver.messages, QStringList{driver.text("MESSAGEBOX/file_size_over") + '\n' +
                                          driver.text("OPERATION_TIPS/file_too_large").arg(big_path).arg(VOICE_DATA_SIZE)});
    QVERIFY(widget<QLineEdit>(&dialog, "lineEdit_voice_file")->text().isEmpty());
    // A missing file reports the system's text for ENOENT, and a directory is reported as not a
    // regular file.
    answer = dir.filePath(QStringLiteral("missing.bin"));
    DialogDriver::press(&dialog, "pushButton_voice_file");
    QCOMPARE(driver.messages.last(), driver.text("MESSAGEBOX/file_open_fail") + '\n' +
                                         driver.text("OPERATION_TIPS/file_missing").arg(answer, qt_error_string(ENOENT)));
    answer = dir.path();
    DialogDriver::press(&dialog, "pushButton_voice_file");
    QCOMPARE(driver.messages.last(), driver.text("MESSAGEBOX/file_open_fail") + '\n' +
                                         driver.text("OPERATION_TIPS/file_not_regular").arg(answer));
    answer = voice_path;
    DialogDriver::press(&dialog, "pushButton_voice_file");
    // The first request, for user data, asked for text files; the last, for voice, asked for
    // binary files.
    QCOMPARE(filters.first(), QStringLiteral("TEXT Files(*.txt *.TXT)"));
    QCOMPARE(filters.last(), QStringLiteral("BIN Files(*.BIN *bin)"));
    driver.messages.clear();
    DialogDriver::press(&dialog, "pushButton_ok");
    QCOMPARE(driver.messages, QStringList());
    // Address 0x1000 maps to index 0, so 0x101F puts 0x1F at index 31. The last index, 0x19FF
    // (address 0x29FF), still holds 0xFF.
    QCOMPARE(b.user_data[0], static_cast<unsigned char>(0x00));
    QCOMPARE(b.user_data[15], static_cast<unsigned char>(0x0F));
    QCOMPARE(b.user_data[31], static_cast<unsigned char>(0x1F));
    QCOMPARE(b.user_data[0x1A00 - 1], static_cast<unsigned char>(0xFF));
    QCOMPARE(b.at(173, 1), QByteArray("12"));
    QCOMPARE(b.at(279, 1), QByteArray("95"));
    // The voice length 300 appears as 0000012c, big-endian, from 287.
    QCOMPARE(b.at(287, 5), QByteArray("0000012ca5"));
    // The voice store's own block holds the file name with its terminating zero from 219. Its byte
    // 290 matches 0x2C, the low byte of the length.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(voice_store.record_block.data()) + 219, 10),
             QByteArray("voice.bin\0", 10));
    QCOMPARE(voice_store.record_block[279], static_cast<unsigned char>(0x0A));
    QCOMPARE(voice_store.record_block[290], static_cast<unsigned char>(0x2C));
}

// Each row gives a file type, a setup and the expected message key, empty when OK must accept.
// custom turns on custom data at address 100, the base the data rows build on.
void TestOptionDialogs::otp_checks_data()
{
    QTest::addColumn<int>("file_type");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    const QString custom = QStringLiteral("checkBox_custom_data_burn=1;lineEdit_address_start=100;");
    QTest::newRow("temperature address not hex") << 0 << "checkBox_tempjiaozhun=1;lineEdit_tempjiaozhun=3g16"
                                                 << "offline_dialog_otp/otp_temp";
    QTest::newRow("frequency address too long") << 0 << "checkBox_frejiaozhun=1;lineEdit_frejiaozhun=123456789"
                                                << "offline_dialog_otp/fre";
    // 20 and 0020 count as the same address, so addresses are compared as numbers, not as text.
    QTest::newRow("frequency equals temperature")
        << 0 << "checkBox_tempjiaozhun=1;lineEdit_tempjiaozhun=20;checkBox_frejiaozhun=1;lineEdit_frejiaozhun=0020"
        << "offline_dialog_otp/fre_tem";
    QTest::newRow("burn count empty") << 0 << "checkBox_burn_times=1;lineEdit_burn_times="
                                      << "offline_dialog_otp/burn_count";
    QTest::newRow("burn count the record cannot hold") << 0 << "checkBox_burn_times=1;lineEdit_burn_times=123456"
                                                       << "offline_dialog_otp/burn_count";
    QTest::newRow("custom temperature not a number") << 0 << "checkBox_custom_temp_set=1;lineEdit_custom_temp=2x"
                                                     << "offline_dialog_otp/custom_temp";
    QTest::newRow("custom address empty") << 0 << "checkBox_custom_data_burn=1;lineEdit_address_start="
                                          << "offline_dialog_otp/address_16";
    QTest::newRow("custom address empty while encrypting")
        << 2 << "lineEdit_key=10000;checkBox_custom_data_burn=1;lineEdit_address_start=" << "offline_dialog_otp/address";
    // Each of the four data fields takes a comma list; a list of three among lists of two is
    // refused.
    QTest::newRow("2,2,2,3 bytes") << 0 << custom + "lineEdit_data=1,2;lineEdit_data2=1,2;lineEdit_data3=1,2;"
                                                    "lineEdit_data4=1,2,3"
                                   << "offline_dialog_otp/custom_data_error";
    // Refused for its length of 25 characters, though it holds only eight values.
    QTest::newRow("25 characters") << 0 << custom + "lineEdit_data=01,02,03,04,05,06,07,,,08"
                                   << "offline_dialog_otp/data";
    QTest::newRow("nine bytes") << 0 << custom + "lineEdit_data4=1,2,3,4,5,6,7,8,9" << "offline_dialog_otp/data";
    // Values are read as hex, so 100 is 0x100 and does not fit in a byte.
    QTest::newRow("not a byte") << 0 << custom + "lineEdit_data2=100" << "offline_dialog_otp/data";
    // Both kinds of comma separate values; the two accepted rows read as 1,2 in the first field
    // and 7,8 in the fourth, which the success check expects.
    QTest::newRow("ASCII and full-width commas")
        << 0 << custom + QString::fromUtf8("lineEdit_data=1,2;lineEdit_data2=3，4;lineEdit_data3=5,6;lineEdit_data4=7，8")
        << "";
    QTest::newRow("leading zeros")
        << 0 << custom + QString::fromUtf8("lineEdit_data=001,0002;lineEdit_data2=3，4;lineEdit_data3=5,6;lineEdit_data4=07，008")
        << "";
    QTest::newRow("custom address equals temperature")
        << 0 << "checkBox_tempjiaozhun=1;lineEdit_tempjiaozhun=100;" + custom << "offline_dialog_otp/cus_tem";
    QTest::newRow("custom address equals frequency")
        << 0 << "checkBox_frejiaozhun=1;lineEdit_frejiaozhun=100;" + custom << "offline_dialog_otp/cus_fre";
    QTest::newRow("band gap not hex") << 0 << "checkBox_BG=1;lineEdit_BG=" << "offline_dialog_otp/bg_range";
    QTest::newRow("band gap equals temperature")
        << 0 << "checkBox_tempjiaozhun=1;lineEdit_tempjiaozhun=3f00;checkBox_BG=1;lineEdit_BG=3F00"
        << "offline_dialog_otp/bg_temp";
    // The frequency field opens with 0020, as otp_record_and_settings shows, so a band gap of 20
    // equals it.
    QTest::newRow("band gap equals frequency") << 0 << "checkBox_frejiaozhun=1;checkBox_BG=1;lineEdit_BG=20"
                                               << "offline_dialog_otp/bg_fre";
    QTest::newRow("band gap equals custom address") << 0 << custom + "checkBox_BG=1;lineEdit_BG=100"
                                                    << "offline_dialog_otp/cus_bg";
    // 65536 is one past the highest key accepted.
    QTest::newRow("key too large") << 2 << "lineEdit_key=65536" << "offline_dialog_otp/hex";
    // The standard layout holds these two addresses in 16 bits: 10020 would land on 0020.
    QTest::newRow("custom address beyond 16 bits")
        << 0 << "checkBox_frejiaozhun=1;lineEdit_frejiaozhun=20;checkBox_custom_data_burn=1;lineEdit_address_start=10020"
        << "offline_dialog_otp/address_16";
    // 13F16 cut to 16 bits is 3F16, the temperature address set here.
    QTest::newRow("band gap beyond 16 bits")
        << 0 << "checkBox_tempjiaozhun=1;lineEdit_tempjiaozhun=3F16;checkBox_BG=1;lineEdit_BG=13F16"
        << "offline_dialog_otp/bg_range";
}

// Opens the OTP dialog with the row's file type, fills it and presses OK. Accepted rows must write
// 1 and 2 from the first data field and 7 and 8 from the fourth.
void TestOptionDialogs::otp_checks()
{
    QFETCH(int, file_type);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    DialogDriver driver;
    Dialog_offline_write_otp dialog(driver.files());
    Buffers b;
    dialog.slot_init(static_cast<char>(file_type), b.record.data(), &b.add, &b.key);
    QVERIFY(driver.fill(&dialog, setup));
    dialog.setResult(QDialog::Rejected);
    DialogDriver::press(&dialog, "pushButton_ok");
    if (message.isEmpty()) {
        QCOMPARE(driver.messages, QStringList());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(b.at(29, 1), QByteArray("02"));
        // A field's two values land four bytes apart with ff between: 1 at 0x22 and 2 at 0x26,
        // then 7 at 0x82 and 8 at 0x86.
        QCOMPARE(b.at(0x22, 5), QByteArray("01ffffff02"));
        QCOMPARE(b.at(0x82, 5), QByteArray("07ffffff08"));
        return;
    }
    QCOMPARE(driver.messages, QStringList{driver.text(message)});
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(std::all_of(b.record.begin(), b.record.end(), [](unsigned char c) { return c == 0xAB; }));
}

// Checks the default addresses first, then sets most options and checks their record bytes and
// saved settings.
void TestOptionDialogs::otp_record_and_settings()
{
    DialogDriver driver;
    Dialog_offline_write_otp dialog(driver.files());
    Buffers b;
    dialog.slot_init(0, b.record.data(), &b.add, &b.key);
    QCOMPARE(widget<QLineEdit>(&dialog, "lineEdit_tempjiaozhun")->text(), QStringLiteral("3f16"));
    QCOMPARE(widget<QLineEdit>(&dialog, "lineEdit_frejiaozhun")->text(), QStringLiteral("0020"));
    QVERIFY(driver.fill(&dialog, QStringLiteral("checkBox_tempjiaozhun=1;lineEdit_tempjiaozhun=3fa0;"
                                                "checkBox_frejiaozhun=1;radioButton_yes=1;comboBox_jingdu=#3;"
                                                "checkBox_burn_times=1;lineEdit_burn_times=65535;"
                                                "checkBox_burn_times_add=1;checkBox_custom_temp_set=1;"
                                                "lineEdit_custom_temp=25.05;checkBox_crc_burn=1")));
    DialogDriver::press(&dialog, "pushButton_ok");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(b.at(10, 1), QByteArray("e7"));
    // Temperature 3fa0 and frequency 0020 are written from 14 as two big-endian 32-bit words.
    QCOMPARE(b.at(14, 8), QByteArray("00003fa000000020"));
    QCOMPARE(b.at(25, 2), QByteArray("ffff"));
    QCOMPARE(b.at(163, 1), QByteArray("03"));
    // Custom temperature 25.05 shows up as 19 and 05, that is 25 and 5, in the last two of these
    // bytes.
    QCOMPARE(b.at(170, 3), QByteArray("a71905"));
    QCOMPARE(b.at(271, 8), QByteArray("ffffffffffffffff"));
    QCOMPARE(b.add, static_cast<unsigned char>(1));
    // The settings keep the temperature address in upper case.
    QCOMPARE(driver.conf()->value(QStringLiteral("OFFLINE/otp_temp_check_value")).toString(), QStringLiteral("3FA0"));
    QCOMPARE(driver.conf()->value(QStringLiteral("OFFLINE/otp_burn_number")).toString(), QStringLiteral("65535"));

    // Keyed layout, with the remembered addresses and a forced limit on kind 3 elsewhere.
    Dialog_offline_write_otp keyed(driver.files());
    Buffers k;
    keyed.slot_init(2, k.record.data(), &k.add, &k.key);
    // The keyed dialog reads back the temperature address the first dialog saved.
    QCOMPARE(widget<QLineEdit>(&keyed, "lineEdit_tempjiaozhun")->text(), QStringLiteral("3fa0"));
    QVERIFY(!widget<QLineEdit>(&keyed, "lineEdit_key")->isHidden());
    QVERIFY(driver.fill(&keyed, QStringLiteral("checkBox_tempjiaozhun=1;lineEdit_key=10000")));
    DialogDriver::press(&keyed, "pushButton_ok");
    QCOMPARE(k.key, 10000u);
    // In the keyed layout the option byte is at 4 and the same two address words follow from 5;
    // the standard layout uses 10 and 14.
    QCOMPARE(k.at(4, 9), QByteArray("c400003fa000000020"));

    Dialog_offline_write_otp forced(driver.files());
    // File type 3 forces the burn limit, ticked and locked, and hides the key field.
    forced.slot_init(3, k.record.data(), &k.add, &k.key);
    QVERIFY(widget<QCheckBox>(&forced, "checkBox_burn_times")->isChecked());
    QVERIFY(!widget<QCheckBox>(&forced, "checkBox_burn_times")->isEnabled());
    QVERIFY(widget<QLineEdit>(&forced, "lineEdit_key")->isHidden());
}

void TestOptionDialogs::otp_accuracy_lists()
{
    DialogDriver driver;
    Dialog_offline_write_otp dialog(driver.files());
    Buffers b;
    // set_wide_range must come before slot_init, which builds the list. The wide setting gives 9
    // entries starting at 1%; otherwise there are 5 entries starting at 3%.
    dialog.set_wide_range(true);
    dialog.slot_init(0, b.record.data(), &b.add, &b.key);
    auto *combo = widget<QComboBox>(&dialog, "comboBox_jingdu");
    QCOMPARE(combo->count(), 9);
    QCOMPARE(combo->itemText(0), QStringLiteral("1%"));
    combo->setCurrentIndex(8);
    dialog.set_wide_range(false);
    // Switching to the short list resets the choice to entry 0, since entry 8 has no place among
    // five.
    dialog.slot_init(0xFF, b.record.data(), &b.add, &b.key);
    QCOMPARE(combo->count(), 5);
    QCOMPARE(combo->itemText(0), QStringLiteral("3%"));
    QCOMPARE(combo->currentIndex(), 0);

    // A choice made and then cancelled is not shown at the next opening.
    combo->setCurrentIndex(2);
    DialogDriver::press(&dialog, "pushButton_ok");
    dialog.slot_init(0xFF, b.record.data(), &b.add, &b.key);
    combo->setCurrentIndex(4);
    DialogDriver::press(&dialog, "pushButton_cancle");
    dialog.slot_init(0xFF, b.record.data(), &b.add, &b.key);
    QCOMPARE(combo->currentIndex(), 2);
}

OMBREL_TEST_MAIN(TestOptionDialogs)
#include "test_option_dialogs.moc"
