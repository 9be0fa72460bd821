// Encrypted program files in the window: the key button and its setting, a file written
// through the options dialog's key, and a file read back by the worker into the options
// dialog and on into a download; wrong keys, damaged files and cancelled steps.
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QDir>
#include <QTemporaryDir>

#include "packages/file_key.h"
#include "image_fixture.h"
#include "packages/sdf_file.h"
#include "options/flash_options.h"
#include "options/flash_record.h"
#include "options/record_bytes.h"
#include "support/test_home.h"
#include "window_fixture.h"
#include "worker/thread_main.h"

namespace {

// The chip every window in these tests logs in with. The program sits at 0x1400 and is 2 KiB long,
// so the file's start address is not zero.
const QString chip = QStringLiteral("ZKC-3001");
constexpr int program_start = 0x1400;
constexpr int program_length = 0x800;

// This is the key as the settings keep it, not the key itself;
// key_button_stores_twice_the_key_plus_five checks that it holds 2 * key + 5.
QString stored_key(LoggedInWindow &w)
{
    return w.window.user_conf()->value(QStringLiteral("OFFLINE/flash_self")).toString();
}

// The key button's key, read from the line it printed.
std::uint32_t press_key_button(LoggedInWindow &w)
{
    // The button prints its key after the pwdkey text. Any other last line makes this return 0,
    // which fails the range check in key_button_stores_twice_the_key_plus_five.
    w.click("pushButton_key");
    const QString line = w.last_line();
    const QString prefix = w.text("OPERATION_TIPS/pwdkey");
    if (!line.startsWith(prefix))
        return 0;
    return line.mid(prefix.size()).toUInt();
}

// An encrypted file of the program at program_start, its options those of a flash dialog
// with auto burn, a burn limit of 300 and custom data at 0x3000.
QString write_sdf(const QString &path, std::uint32_t key, int cut = 0)
{
    // A fresh blanked image with guard bytes, into which only the program at program_start is
    // copied.
    LocalImage image;
    const QByteArray program = program_bytes(program_length);
    std::copy(program.begin(), program.end(), image.record.data + program_start);
    image.record.start_address = program_start;
    image.record.length = program_length;
    image.record.end_address = program_start + program_length - 1;
    FlashOptions o;
    o.auto_burn = true;
    o.burn_limit = true;
    o.burn_count = 300;
    o.custom_data = true;
    o.custom_address = 0x3000;
    o.words[0] = 0x11223344;
    FlashChip flash_chip;
    // Chip type 5 with this test's chip name. encode_flash_keyed writes the options into the
    // record, and build_sdf then encrypts that record with the program under key.
    flash_chip.chip_type = 5;
    flash_chip.chip_name = chip;
    std::vector<unsigned char> record(RECORD_SIZE, 0);
    encode_flash_keyed(o, flash_chip, record.data());
    const QByteArray file = build_sdf(record.data(), image.record, key);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    // cut drops that many bytes from the end, giving decryption_refused a damaged file.
    out.write(file.left(file.size() - cut));
    return path;
}

} // namespace

class TestEncryptionWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void key_button_stores_twice_the_key_plus_five();
    void cleared_only_after_encryption_or_decryption();
    void encryption_writes_the_file();
    void key_outside_its_range_is_refused_data();
    void key_outside_its_range_is_refused();
    void save_cancelled_or_unwritable_data();
    void save_cancelled_or_unwritable();
    void decrypted_file_opens_the_dialog_and_downloads();
    void decrypted_file_downloads_like_its_program();
    void encryption_cancelled_at_the_program();
    void decryption_refused_data();
    void decryption_refused();

private:
    // Holds plain.hex and every file the tests write; it is removed with the test object.
    QTemporaryDir m_dir;
    QString m_hex; // the plain program at program_start
};

void TestEncryptionWindow::initTestCase()
{
    m_hex = m_dir.filePath(QStringLiteral("plain.hex"));
    // Written once and shared by the tests that encrypt the plain program.
    write_hex_file(m_hex, program_start, program_bytes(program_length));
}

void TestEncryptionWindow::key_button_stores_twice_the_key_plus_five()
{
    std::uint32_t key = 0;
    {
        // Scoped so that the first window is gone before the second one starts from the same
        // settings.
        LoggedInWindow w(chip);
        key = press_key_button(w);
        QVERIFY(key >= FILE_KEY_MIN && key <= FILE_KEY_MAX);
        QCOMPARE(w.last_colour(), QColor(Qt::black));
        // Key 12345, for example, is stored as 24695.
        QCOMPARE(stored_key(w), QString::number(2 * key + 5));
    }
    // The next start decrypts with the same key.
    LoggedInWindow w(chip);
    QSignalSpy decrypt(&w.window, &MainWindow::signal_decrypt);
    // The file need not exist: only the arguments of the decryption signal are checked.
    set_file_handler([this](const FileRequest &) { return m_dir.filePath(QStringLiteral("any.sdf")); });
    w.trigger("action_decrypt");
    QCOMPARE(decrypt.count(), 1);
    // Argument 0 is the key the second window recovered from the stored value; argument 2 is the
    // file type.
    QCOMPARE(decrypt.first().at(0).toUInt(), key);
    QCOMPARE(decrypt.first().at(2).toString(), QStringLiteral("sdf"));
}

void TestEncryptionWindow::cleared_only_after_encryption_or_decryption()
{
    LoggedInWindow w(chip);
    const std::uint32_t key = press_key_button(w);
    // Before any encryption or decryption, the worker's clear signal leaves the stored key as it
    // was.
    emit w.window.worker()->signal_clear_key();
    QCOMPARE(stored_key(w), QString::number(2 * key + 5));

    QList<FileRequest> asked;
    // The open dialog is cancelled by returning an empty name, yet the clear signal below still
    // takes effect afterwards.
    set_file_handler([&](const FileRequest &r) {
        asked << r;
        return QString();
    });
    // Made usable so the check below shows that the trigger resets the state even though no file
    // was chosen.
    main_image.state = IMAGE_USABLE;
    w.trigger("action_decrypt");
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].caption, QStringLiteral("Open"));
    QCOMPARE(asked[0].filter, QStringLiteral("SDF Files(*.SDF *.sdf)"));
    QCOMPARE(int(main_image.state), int(IMAGE_NOT_LOADED));
    emit w.window.worker()->signal_clear_key();
    // After the attempt, the same signal clears the stored key to 0.
    QCOMPARE(stored_key(w), QStringLiteral("0"));
}

void TestEncryptionWindow::encryption_writes_the_file()
{
    LoggedInWindow w(chip);
    const QString hex = m_hex;
    const QString out = m_dir.filePath(QStringLiteral("plain.sdf"));
    QList<FileRequest> asked;
    set_file_handler([&](const FileRequest &r) {
        asked << r;
        // The open request gets the plain program and the save request gets the output path.
        return r.save ? out : hex;
    });
    bool key_shown = false;
    set_dialog_handler([&](QDialog &d) {
        auto *key = d.findChild<QLineEdit *>(QStringLiteral("lineEdit_key"));
        // Records whether the key line is shown in the encryption dialog before filling it and
        // accepting.
        key_shown = key->isVisibleTo(&d);
        key->setText(QStringLiteral("12345"));
        d.findChild<QCheckBox *>(QStringLiteral("checkBox_auto_burn"))->setChecked(true);
        d.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
        return d.result();
    });
    w.trigger("action_file_encryption");
    QVERIFY(w.idle());
    QVERIFY(key_shown);
    // First the program to encrypt, then where to save it, with no start directory.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].caption, w.text("OPERATION_TIPS/local_file"));
    QCOMPARE(asked[0].filter, QStringLiteral("HEX Files(*.hex *.HEX)"));
    QCOMPARE(asked[1].caption, QStringLiteral("Save File"));
    QCOMPARE(asked[1].directory, QString());
    QCOMPARE(asked[1].filter, QStringLiteral("Settings files (*.sdf)"));
    QCOMPARE(w.last_line(), w.text("OPERATION_TIPS/file_encry_success"));

    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    SdfFile decoded;
    // Reading with the key typed into the dialog must succeed and give back the program and its
    // start address.
    QCOMPARE(int(read_sdf(bytes.constData(), std::size_t(bytes.size()), 12345, decoded)), int(SdfRead::ok));
    QCOMPARE(decoded.start_address, std::uint32_t(program_start));
    QCOMPARE(decoded.program, program_bytes(program_length));
    // Burn, verify and auto burn in the file's option byte.
    QCOMPARE(decoded.header[4] & 0xE0, 0xE0);
}

void TestEncryptionWindow::key_outside_its_range_is_refused_data()
{
    QTest::addColumn<QString>("key");
    // The rows sit just outside both ends of the accepted range, which runs from 10000 to 65535 as
    // the row names give it.
    QTest::newRow("zero") << "0";
    QTest::newRow("below 10000") << "9999";
    QTest::newRow("above 65535") << "65536";
}

void TestEncryptionWindow::key_outside_its_range_is_refused()
{
    QFETCH(QString, key);
    LoggedInWindow w(chip);
    const QString hex = m_hex;
    int saves = 0;
    set_file_handler([&](const FileRequest &r) {
        saves += r.save ? 1 : 0;
        return r.save ? m_dir.filePath(QStringLiteral("never.sdf")) : hex;
    });
    QStringList warnings;
    set_message_handler([&](const MessageRequest &r) {
        warnings << r.text;
        return QMessageBox::Ok;
    });
    set_dialog_handler([&](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("lineEdit_key"))->setText(key);
        d.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
        // The dialog stays open on the refused key; the operator gives up.
        if (d.result() != QDialog::Accepted)
            d.reject();
        return d.result();
    });
    w.trigger("action_file_encryption");
    QVERIFY(w.idle());
    // Exactly one warning, with the text shown for a refused key, and no save request follows it.
    QCOMPARE(warnings, QStringList{w.text("offline_dialog_otp/hex")});
    QCOMPARE(saves, 0);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("never.sdf"))));
}

void TestEncryptionWindow::save_cancelled_or_unwritable_data()
{
    QTest::addColumn<QString>("name");
    // An empty name is what a cancelled save dialog returns.
    QTest::newRow("save dialog cancelled") << "";
    // A path in a folder that does not exist, so the write fails.
    QTest::newRow("folder missing") << "missing/plain.sdf";
}

void TestEncryptionWindow::save_cancelled_or_unwritable()
{
    QFETCH(QString, name);
    LoggedInWindow w(chip);
    const QString hex = m_hex;
    const QString out = name.isEmpty() ? QString() : m_dir.filePath(name);
    set_file_handler([&](const FileRequest &r) { return r.save ? out : hex; });
    set_dialog_handler([&](QDialog &d) {
        // A key inside the range, so any failure comes from the save step alone.
        d.findChild<QLineEdit *>(QStringLiteral("lineEdit_key"))->setText(QStringLiteral("40000"));
        d.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
        return d.result();
    });
    w.trigger("action_file_encryption");
    QVERIFY(w.idle());
    QCOMPARE(w.last_line(), w.text("OPERATION_TIPS/file_encry_fail"));
    QCOMPARE(w.last_colour(), QColor(Qt::red));
    // The failed save must not create the missing folder.
    QVERIFY(!QDir(m_dir.filePath(QStringLiteral("missing"))).exists());
}

void TestEncryptionWindow::decrypted_file_opens_the_dialog_and_downloads()
{
    LoggedInWindow w(chip);
    const std::uint32_t key = press_key_button(w);
    // Written with the key the window holds, so the decryption succeeds.
    const QString path = write_sdf(m_dir.filePath(QStringLiteral("job.sdf")), key);
    set_file_handler([&](const FileRequest &) { return path; });
    QString burn_count;
    bool auto_burn = false;
    bool custom_data = false;
    // Records what the options dialog shows on opening, before accepting it.
    set_dialog_handler([&](QDialog &d) {
        burn_count = d.findChild<QLineEdit *>(QStringLiteral("lineEdit_burn_times"))->text();
        auto_burn = d.findChild<QCheckBox *>(QStringLiteral("checkBox_auto_burn"))->isChecked();
        custom_data = d.findChild<QCheckBox *>(QStringLiteral("checkBox_custom_data_burn_flash"))->isChecked();
        d.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
        return d.result();
    });
    QSignalSpy download(&w.window, &MainWindow::signal_write_to_writor);
    w.trigger("action_decrypt");
    QVERIFY(w.idle());

    QVERIFY(w.lines().contains(w.text("OPERATION_TIPS/file_jiemi_succ")));
    // The dialog opens on the options write_sdf stored: a burn limit of 300, auto burn and custom
    // data.
    QCOMPARE(burn_count, QStringLiteral("300"));
    QVERIFY(auto_burn);
    QVERIFY(custom_data);
    // Accepting the dialog sends exactly one download.
    QCOMPARE(download.count(), 1);
    // The program where the plain file had it, and the record head naming it there.
    QCOMPARE(main_image.start_address, std::uint32_t(program_start));
    QCOMPARE(main_image.length, std::uint32_t(program_length));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(main_image.data) + program_start, program_length),
             program_bytes(program_length));
    const unsigned char *record = w.window.offline_buffers().flash_array.data();
    // The record head stores the start address big-endian at offset 1 and the length at offset 5.
    QCOMPARE(get_be32(record + 1), std::uint32_t(program_start));
    QCOMPARE(get_be32(record + 5), std::uint32_t(program_length));
    // Not for the download button.
    QCOMPARE(int(main_image.state), int(IMAGE_NOT_LOADED));
}

// The programmer receives the same bytes for the download that follows a decryption as for
// a download of the plain program with the options the file was written with. Both files
// are named "prog", so that the text field naming the loaded file is the same too.
void TestEncryptionWindow::decrypted_file_downloads_like_its_program()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("plain"));
    QDir(m_dir.path()).mkpath(QStringLiteral("encrypted"));
    const QString hex = m_dir.filePath(QStringLiteral("plain/prog"));
    write_hex_file(hex, program_start, program_bytes(program_length));
    const QString sdf = m_dir.filePath(QStringLiteral("encrypted/prog"));
    // Auto burn and a burn limit of 300, the options the file carries.
    auto choose_options = [](QDialog &d, const QString &key) {
        // The key line is filled only where it is shown, so the same choices serve both the plain
        // download's dialog and the encryption dialog with its key.
        if (auto *field = d.findChild<QLineEdit *>(QStringLiteral("lineEdit_key")); field && field->isVisibleTo(&d))
            field->setText(key);
        d.findChild<QCheckBox *>(QStringLiteral("checkBox_auto_burn"))->setChecked(true);
        auto *limit = d.findChild<QCheckBox *>(QStringLiteral("checkBox_burn_times"));
        // The burn limit box is ticked only when it is enabled.
        if (limit->isEnabled())
            limit->setChecked(true);
        d.findChild<QLineEdit *>(QStringLiteral("lineEdit_burn_times"))->setText(QStringLiteral("300"));
        d.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
        return d.result();
    };

    // The bytes the programmer receives for a plain download with these options, which serve as
    // the reference for the comparison below.
    const QByteArray from_program = program_download(chip, hex, [&](QDialog &d) { return choose_options(d, QString()); });
    QVERIFY(!from_program.isEmpty());

    LoggedInWindow w(chip);
    const std::uint32_t key = press_key_button(w);
    // Encrypts the plain file into encrypted/prog with the key the button gave.
    set_file_handler([&](const FileRequest &r) { return r.save ? sdf : hex; });
    set_dialog_handler([&](QDialog &d) { return choose_options(d, QString::number(key)); });
    w.trigger("action_file_encryption");
    QVERIFY(w.idle());
    QCOMPARE(w.last_line(), w.text("OPERATION_TIPS/file_encry_success"));

    // The decrypted file's dialog opens on the file's options; it is accepted as it is.
    set_file_handler([&](const FileRequest &) { return sdf; });
    set_dialog_handler([](QDialog &d) {
        d.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
        return d.result();
    });
    // Captures every byte the programmer receives while the decryption and its download run.
    const QByteArray from_file = w.download_stream([&w] { w.trigger("action_decrypt"); });
    // The decryption's handshake comes first; then the download.
    QVERIFY(from_file.size() > from_program.size());
    // The download is the tail of the stream and must match the plain one byte for byte. Both
    // sides are compared as hex text.
    QCOMPARE(from_file.right(from_program.size()).toHex(), from_program.toHex());
}

void TestEncryptionWindow::encryption_cancelled_at_the_program()
{
    LoggedInWindow w(chip);
    // Counts encryption requests; none may be sent when no program is chosen.
    QSignalSpy loads(&w.window, &MainWindow::signal_file_encryption);
    set_file_handler([](const FileRequest &) { return QString(); });
    main_image.state = IMAGE_USABLE;
    w.trigger("action_file_encryption");
    QVERIFY(w.idle());
    QCOMPARE(loads.count(), 0);
    // Triggering the action resets the image state even when the action is cancelled at once.
    QCOMPARE(int(main_image.state), int(IMAGE_NOT_LOADED));
}

void TestEncryptionWindow::decryption_refused_data()
{
    QTest::addColumn<int>("key_offset");
    QTest::addColumn<int>("cut");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("silent");
    // The file is written with a key one above the window's, so reading it ends in a format error
    // that marks the image.
    QTest::newRow("wrong key") << 1 << 0 << "COMMUNICATION_ERROR/key_no" << int(IMAGE_FORMAT_ERROR) << false;
    // One byte short: the file is reported as damaged and the image state is left as it was.
    QTest::newRow("file cut short") << 0 << 1 << "OPERATION_TIPS/file_sdf_damaged" << int(IMAGE_USABLE) << false;
    // Nothing is decoded without a programmer that answers the handshake.
    QTest::newRow("programmer unplugged")
        << 0 << 0 << "COMMUNICATION_ERROR/connection_error" << int(IMAGE_USABLE) << true;
}

void TestEncryptionWindow::decryption_refused()
{
    QFETCH(int, key_offset);
    QFETCH(int, cut);
    QFETCH(QString, key);
    QFETCH(int, state);
    QFETCH(bool, silent);
    LoggedInWindow w(chip);
    const std::uint32_t k = press_key_button(w);
    // For the unplugged row, the simulated programmer gets an unplug fault that is passed the
    // count of bytes received so far. The decryption then ends with the connection error.
    if (silent)
        w.sim->device(0)->config().fault = {SimFaultKind::unplug, 0, QString(), 0, w.received().size(), 0};
    // key_offset shifts the key the file is written with, and cut shortens the file.
    const QString path = write_sdf(m_dir.filePath(QStringLiteral("refused.sdf")), k + std::uint32_t(key_offset), cut);
    set_file_handler([&](const FileRequest &) { return path; });
    int dialogs = 0;
    set_dialog_handler([&](QDialog &) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    // Set usable so each row's state check shows whether the refusal changed it.
    main_image.state = IMAGE_USABLE;
    w.trigger("action_decrypt");
    QVERIFY(w.idle());
    // key holds a text path, which is looked up in the window's texts.
    QCOMPARE(w.last_line(), w.window.texts()->text(key));
    QCOMPARE(w.last_colour(), QColor(Qt::red));
    QCOMPARE(int(main_image.state), state);
    // None of the refusals reaches the options dialog.
    QCOMPARE(dialogs, 0);
}

OMBREL_TEST_MAIN(TestEncryptionWindow)
#include "test_encryption_window.moc"
