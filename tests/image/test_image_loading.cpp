// The worker's program loading: report lines and their colours, the chip's size limit,
// the chip-change reaction, and ombrel-cli load printing the same report.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>

#include "config/chip_settings.h"
#include "config/ini_file.h"
#include "config/texts.h"
#include "hex_records.h"
#include "image/image_buffer.h"
#include "login/login_flags.h"
#include "support/message_capture.h"
#include "support/test_home.h"
#include "worker/thread_main.h"

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(OMBREL_IMAGE_FIXTURES "/") + name;
}

// The English text file sits beside the test binary, so the expected lines come from the same file
// the worker reads.
QString english_file()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/language/english.ini");
}

// Loads the text file again on each call and returns the text for one key.
QString english(const char *key)
{
    return Texts::load(english_file())->text(QLatin1String(key));
}

ChipSettings chip(int chip_type, unsigned code_size, bool crcsign = false)
{
    ChipSettings c;
    c.chip_type = chip_type;
    c.code_size = code_size;
    c.Crcsign = crcsign;
    return c;
}

} // namespace

// Each test function gets a fresh worker. The temporary folder belongs to the test object and is
// shared by every function of the run.
class TestImageLoading : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void report_of_a_usable_image_data();
    void report_of_a_usable_image();
    void one_red_line_per_failure_data();
    void one_red_line_per_failure();
    void size_limit_only_for_programming();
    void chip_change_forgets_the_image_data();
    void chip_change_forgets_the_image();
    void command_line_load_data();
    void command_line_load();
    void command_line_usage_data();
    void command_line_usage();

private:
    void write(const QString &name, const QByteArray &text);
    std::unique_ptr<thread_main> m_worker;
    QTemporaryDir m_dir;
};

// The global login_flags is reset before and after each test so that the config_user rows cannot
// affect the ones that follow.
void TestImageLoading::init()
{
    m_worker = std::make_unique<thread_main>();
    m_worker->slot_set_language(Texts::load(english_file()), QString(), QString(), true);
    login_flags = LoginFlags();
}

void TestImageLoading::cleanup()
{
    m_worker.reset();
    login_flags = LoginFlags();
}

// Writes text into the temporary folder; the file is closed when the QFile leaves scope, before
// the worker reads it.
void TestImageLoading::write(const QString &name, const QByteArray &text)
{
    QFile file(m_dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void TestImageLoading::report_of_a_usable_image_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<int>("config_user");
    QTest::addColumn<QString>("check_number");

    // Values from srec_cat (fixtures/manifest.txt): family 3 reports the CRC of its
    // byte-swapped words.
    QTest::newRow("flash chip") << 2 << 0 << QStringLiteral("28345");
    QTest::newRow("family 3") << 3 << 0 << QStringLiteral("21265");
    // Setting config_user to 1 adds one signal_ini_hex_open_ini after the load, while the report
    // stays the same.
    QTest::newRow("configuration role goes on") << 2 << 1 << QStringLiteral("28345");
}

// A usable load gives four black lines, the addresses written as 0x plus five lower-case hex
// digits, then the path in grey. The file pane gets the path once.
void TestImageLoading::report_of_a_usable_image()
{
    QFETCH(int, chip_type);
    QFETCH(int, config_user);
    QFETCH(QString, check_number);

    m_worker->slot_set_chip(chip(chip_type, 0x20000));
    login_flags.config_user = config_user;
    MessageCapture capture(m_worker.get());
    QSignalSpy files_msg(m_worker.get(), &thread_main::signal_input_files_msg);
    QSignalSpy follow_up(m_worker.get(), &thread_main::signal_ini_hex_open_ini);
    const QString path = fixture(QStringLiteral("objcopy_window.hex"));
    m_worker->slot_local_files(path, QStringLiteral("ihex"));

    const QStringList expected = {english("OPERATION_TIPS/files_input_successful"),
                                  english("OPERATION_TIPS/address_start") + "0x0fc00",
                                  english("OPERATION_TIPS/end_address") + "0x103ff",
                                  english("OPERATION_TIPS/check_number") + check_number, path};
    QCOMPARE(capture.texts(), expected);
    QCOMPARE(capture.count_in(Qt::black), 4);
    QCOMPARE(capture.lines.last().colour, QColor(128, 128, 128));
    QCOMPARE(files_msg.size(), 1);
    QCOMPARE(files_msg.at(0).at(0).toString(), path);
    QCOMPARE(follow_up.size(), config_user);
    // main_image keeps the bare file name, not the path handed to the worker.
    QCOMPARE(main_image.file_name, QStringLiteral("objcopy_window.hex"));
}

void TestImageLoading::one_red_line_per_failure_data()
{
    // file tells the test what to create at the path, and text is used only when that is "text".
    QTest::addColumn<QString>("file"); // what stands at the path: text, missing, folder, pipe, large
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("key");

    // Two data bytes at 0 with no end-of-file record are enough for a usable load.
    const QByteArray data = hex_record(0, 0, QByteArray("\x01\x02", 2));
    // Problems with the file itself: the failure's key, then the problem in its own words,
    // with the path and the system's reason.
    QTest::newRow("missing") << "missing" << QByteArray() << QStringLiteral("hex") << int(IMAGE_NOT_LOADED)
                             << QStringLiteral("OPERATION_TIPS/file_missing");
    QTest::newRow("a folder") << "folder" << QByteArray() << QStringLiteral("hex") << int(IMAGE_NOT_LOADED)
                              << QStringLiteral("OPERATION_TIPS/file_not_regular");
    // A named pipe would block the worker until something writes to it.
    QTest::newRow("a named pipe") << "pipe" << QByteArray() << QStringLiteral("hex") << int(IMAGE_NOT_LOADED)
                                  << QStringLiteral("OPERATION_TIPS/file_not_regular");
    // The file is one byte over the 64 MiB limit, and the limit is printed in the message.
    QTest::newRow("over the size limit") << "large" << QByteArray() << QStringLiteral("hex") << int(IMAGE_FORMAT_ERROR)
                                         << QStringLiteral("OPERATION_TIPS/file_too_large");
    // Problems with the contents: the failure's key, naming the file.
    QTest::newRow("bad checksum") << "text" << hex_record(0, 0, "AB", 1) << QStringLiteral("hex")
                                  << int(IMAGE_FORMAT_ERROR) << QStringLiteral("OPERATION_TIPS/files_format_err");
    // Valid HEX text handed over as type bin fails as a format error, since the given type and not
    // the contents decides the parser.
    QTest::newRow("other file type") << "text" << data << QStringLiteral("bin") << int(IMAGE_FORMAT_ERROR)
                                     << QStringLiteral("OPERATION_TIPS/files_format_err");
    // Base 3 puts the data outside the image, giving an address error.
    QTest::newRow("beyond the image") << "text" << hex_base(4, 3) + data << QStringLiteral("hex")
                                      << int(IMAGE_ADDRESS_ERROR) << QStringLiteral("OPERATION_TIPS/files_address_err");
    QTest::newRow("no data") << "text" << hex_eof() << QStringLiteral("hex") << int(IMAGE_EMPTY)
                             << QStringLiteral("OPERATION_TIPS/files_null");
    // The text parses, but eight 0xFF bytes leave no used area, so the load ends as empty just as
    // with no data.
    QTest::newRow("only blank bytes") << "text" << hex_record(0x10, 0, QByteArray(8, '\xFF')) + hex_eof()
                                      << QStringLiteral("ihex") << int(IMAGE_EMPTY)
                                      << QStringLiteral("OPERATION_TIPS/files_null");
}

// Each failure must print exactly one red line, clear the file pane with an empty string, and
// replace the usable image loaded first.
void TestImageLoading::one_red_line_per_failure()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(QString, type);
    QFETCH(int, state);
    QFETCH(QString, key);

    m_worker->slot_set_chip(chip(2, 0x20000, true));
    // A usable image from before must not survive a failed load.
    m_worker->slot_local_files(fixture(QStringLiteral("srec_with_ram.hex")), QStringLiteral("ihex"));
    QVERIFY(image_usable(main_image));

    const QString path = m_dir.filePath(file + QStringLiteral(".hex"));
    if (file == QLatin1String("text")) {
        write(file + QStringLiteral(".hex"), text);
    } else if (file == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (file == QLatin1String("pipe")) {
        // The pipe is only created and never opened here. The worker has to turn it away as not a
        // regular file.
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (file == QLatin1String("large")) {
        QFile large(path);
        QVERIFY(large.open(QIODevice::WriteOnly));
        QVERIFY(large.resize(64 * 1024 * 1024 + 1)); // sparse: no time spent writing
    }
    MessageCapture capture(m_worker.get());
    QSignalSpy files_msg(m_worker.get(), &thread_main::signal_input_files_msg);
    m_worker->slot_local_files(path, type);

    // Builds the expected line. Content errors wrap the key in failed_file with the path; a
    // missing file adds the system text for ENOENT; a large file adds the limit. Folder and pipe
    // add only the path.
    QString line = english(qPrintable(key));
    if (file == QLatin1String("text"))
        line = english("OPERATION_TIPS/failed_file").arg(line, path);
    else if (file == QLatin1String("missing"))
        line = english("OPERATION_TIPS/files_not_open") + ' ' + line.arg(path, qt_error_string(ENOENT));
    else if (file == QLatin1String("large"))
        line = english("OPERATION_TIPS/files_format_err") + ' ' + line.arg(path).arg(64 * 1024 * 1024);
    else
        line = english("OPERATION_TIPS/files_not_open") + ' ' + line.arg(path);
    QCOMPARE(int(main_image.state), state);
    QCOMPARE(capture.texts(), QStringList{line});
    QCOMPARE(capture.count_in(Qt::red), 1);
    QCOMPARE(files_msg.size(), 1);
    QCOMPARE(files_msg.at(0).at(0).toString(), QString());
    // An empty image also resets the length and both CRCs, to 0 and 0xFFFF, the values the CRC
    // functions give for no data.
    if (state == IMAGE_EMPTY) {
        QCOMPARE(main_image.length, 0u);
        QCOMPARE(uint(main_image.crc16), 0u);
        QCOMPARE(uint(main_image.crc16_modbus), 0xFFFFu);
    }
}

void TestImageLoading::size_limit_only_for_programming()
{
    // 300 bytes of program, on a chip with room for 256.
    m_worker->slot_set_chip(chip(2, 0x100));
    const QString path = fixture(QStringLiteral("srec_with_ram.hex"));
    QSignalSpy encryption_ready(m_worker.get(), &thread_main::signal_file_encryption_input_successful);

    // Loading for programming measures the program against code_size and refuses it with an
    // address error.
    m_worker->slot_local_files(path, QStringLiteral("ihex"));
    QCOMPARE(int(main_image.state), int(IMAGE_ADDRESS_ERROR));

    // The encryption load skips that limit: the same file becomes usable with length 0x12C, which
    // is 300, and the ready signal is sent once.
    m_worker->slot_file_encryption(path, QStringLiteral("ihex"));
    QCOMPARE(int(main_image.state), int(IMAGE_USABLE));
    QCOMPARE(main_image.length, 0x12Cu);
    QCOMPARE(encryption_ready.size(), 1);
}

void TestImageLoading::chip_change_forgets_the_image_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::newRow("image loaded") << true;
    QTest::newRow("nothing loaded") << false;
}

// Changing the input file for a loaded image emits the change signal and marks the image as a
// format error. With nothing loaded, there is no signal and the state stays as it was.
void TestImageLoading::chip_change_forgets_the_image()
{
    QFETCH(bool, loaded);
    m_worker->slot_set_chip(chip(2, 0x20000));
    if (loaded)
        m_worker->slot_local_files(fixture(QStringLiteral("srec_with_ram.hex")), QStringLiteral("ihex"));
    else
        m_worker->slot_local_files(m_dir.filePath(QStringLiteral("missing.hex")), QStringLiteral("ihex"));
    const int before = main_image.state;
    QSignalSpy changed(m_worker.get(), &thread_main::signal_change_input_file_thread);
    m_worker->slot_change_input_file_thread(QStringLiteral("x.ihex"), QStringLiteral("ihex"), 3);
    QCOMPARE(changed.size(), loaded ? 1 : 0);
    QCOMPARE(int(main_image.state), loaded ? int(IMAGE_FORMAT_ERROR) : before);
}

void TestImageLoading::command_line_load_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QStringList>("lines");

    const QString window = fixture(QStringLiteral("objcopy_window.hex"));
    // ZKA-1002 is the chip the window test finds as type 2, and the CLI must print the same report
    // lines as the worker with exit code 0.
    QTest::newRow("usable") << window << QStringLiteral("ZKA-1002") << 0
                            << QStringList{english("OPERATION_TIPS/files_input_successful"),
                                           english("OPERATION_TIPS/address_start") + "0x0fc00",
                                           english("OPERATION_TIPS/end_address") + "0x103ff",
                                           english("OPERATION_TIPS/check_number") + "28345", window};
    // The same file on ZKC-3001 is refused as an address error, printed after "error: " with exit
    // code 1.
    QTest::newRow("longer than the chip")
        << window << QStringLiteral("ZKC-3001") << 1
        << QStringList{QStringLiteral("error: ") +
                       english("OPERATION_TIPS/failed_file").arg(english("OPERATION_TIPS/files_address_err"), window)};
    const QString missing = fixture(QStringLiteral("missing.hex"));
    QTest::newRow("missing file") << missing << QStringLiteral("ZKA-1002") << 1
                                  << QStringList{QStringLiteral("error: ") + english("OPERATION_TIPS/files_not_open") +
                                                 ' ' + english("OPERATION_TIPS/file_missing").arg(missing, qt_error_string(ENOENT))};
}

// Runs ombrel-cli from the test binary's folder and waits up to 60 seconds. Empty lines of stdout
// are dropped before the lines are compared, and the exit code is checked last.
void TestImageLoading::command_line_load()
{
    QFETCH(QString, file);
    QFETCH(QString, chip);
    QFETCH(int, exit_code);
    QFETCH(QStringList, lines);

    QProcess cli;
    cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ombrel-cli"),
              {QStringLiteral("load"), file, QStringLiteral("--chip"), chip, QStringLiteral("--lang"),
               QStringLiteral("en")});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), lines);
    QCOMPARE(cli.exitCode(), exit_code);
}

void TestImageLoading::command_line_usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit_code");
    // Asked for, the usage is an answer; after a wrong command line it is a refusal.
    QTest::newRow("--help") << QStringList{"--help"} << 0;
    QTest::newRow("-h") << QStringList{"-h"} << 0;
    QTest::newRow("no command") << QStringList() << 2;
    QTest::newRow("unknown command") << QStringList{"fly"} << 2;
}

// Every case prints the usage on stdout; only the exit code tells the requested help, 0, from a
// rejected command line, 2.
void TestImageLoading::command_line_usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exit_code);
    QProcess cli;
    cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ombrel-cli"), arguments);
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    QVERIFY(out.startsWith(QStringLiteral("usage: ombrel-cli COMMAND")));
    QVERIFY(out.contains(QStringLiteral("load FILE")));
    QCOMPARE(cli.exitCode(), exit_code);
}

OMBREL_TEST_MAIN(TestImageLoading)
#include "test_image_loading.moc"
