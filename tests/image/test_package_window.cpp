// The configuration role's packages in the window: the generator's dialog, a package
// written from a loaded program and imported again byte for byte, the download of an
// imported package without the options dialog, and every way a step can be refused or
// cancelled without a half-written file or a spoiled image.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "packages/dialog_ini_hex.h"
#include "packages/package_file.h"
#include "options/record_bytes.h"
#include "support/test_home.h"
#include "window_fixture.h"

namespace {

const QString chip = QStringLiteral("ZKC-3001");
constexpr int program_start = 0x1400;
constexpr int program_length = 0x800;

// The generator run as its user would: the program file (written here) and the output
// chosen through the dialog's buttons, the options dialog accepted with its defaults (or
// answered by options).
struct Generator {
    // Program file path inside the temporary folder.
    QString hex;
    QString out; // without its ".varnel"
    // Default answer to the options dialog: its OK button, keeping every default.
    std::function<void(QDialog &)> options = [](QDialog &d) {
        d.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
    };
    // Counts every dialog other than the generator that opened during run, each taken as the
    // options dialog.
    int options_dialogs = 0;
    // The main image as it stood when the options dialog opened, with the program loaded; imports
    // are compared against it later.
    ImageSnapshot loaded;

    // Writes a program of program_length bytes at program_start as the hex file before anything
    // runs.
    Generator(const QTemporaryDir &dir, const QString &out_name)
        : hex(dir.filePath(QStringLiteral("prog.hex"))), out(dir.filePath(out_name))
    {
        write_hex_file(hex, program_start, program_bytes(program_length));
    }
    QString package() const { return out + QStringLiteral(".varnel"); }

    // Returns whether the window came back idle; the dialog handler stays set afterwards, so later
    // dialogs in the same test go through it too.
    bool run(LoggedInWindow &w)
    {
        set_dialog_handler([this](QDialog &d) {
            if (auto *generator = qobject_cast<Dialog_INI_HEX *>(&d)) {
                // The generator asks for files in this order: the program on pushButton_hex, then
                // the output on pushButton_create; each request takes the next answer.
                QStringList answers = {hex, out};
                set_file_handler([answers](const FileRequest &) mutable { return answers.takeFirst(); });
                generator->findChild<QPushButton *>(QStringLiteral("pushButton_hex"))->click();
                generator->findChild<QPushButton *>(QStringLiteral("pushButton_create"))->click();
                // OK accepts the generator; any dialog that follows is handled as the options
                // dialog.
                generator->findChild<QPushButton *>(QStringLiteral("pushButton_OK"))->click();
                return d.result();
            }
            ++options_dialogs;
            loaded = ImageSnapshot::of(main_image);
            options(d);
            return d.result();
        });
        w.trigger("action_confige_file");
        return w.idle();
    }
};

// Empty when the file cannot be opened, so callers check isEmpty to tell a missing package.
QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPackageWindow : public QObject {
    Q_OBJECT
private slots:
    void generator_dialog_data();
    void generator_dialog();
    void generator_needs_both_paths();
    void generator_cancelled_at_each_step_loads_nothing();
    void package_round_trip_and_its_download();
    void imported_package_downloads_like_its_program();
    void generation_refused_or_cancelled_writes_nothing_data();
    void generation_refused_or_cancelled_writes_nothing();
    void unwritable_output_folder();
    void refused_package_leaves_the_image();
    void import_cancelled_or_unreadable();

private:
    // One temporary folder shared by all tests, so each gives its output a distinct name.
    QTemporaryDir m_dir;
};

void TestPackageWindow::generator_dialog_data()
{
    // Each row pairs the chip type passed to slot_init with the program filter it should offer and
    // the hex type reported afterwards; of these rows only type 2 asks for ihex.
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("type");
    QTest::newRow("OTP") << 1 << "烧录文件 (*.hex *.HEX);" << "hex";
    QTest::newRow("family 2") << 2 << "烧录文件 (*.ihex *.IHEX);" << "ihex";
    QTest::newRow("family 5") << 5 << "烧录文件 (*.hex *.HEX);" << "hex";
}

void TestPackageWindow::generator_dialog()
{
    QFETCH(int, chip_type);
    QFETCH(QString, filter);
    QFETCH(QString, type);
    Dialog_INI_HEX dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog_INI_HEX"));
    // The folder given here is where the first program request opens.
    dialog.slot_init(chip_type, QDir(QStringLiteral("/opt/ombrel")), QString(), QString());
    QList<FileRequest> asked;
    // Answers in order: the program, an output without extension, and an output already ending in
    // .varnel.
    QStringList answers = {QStringLiteral("/work/a/prog.hex"), QStringLiteral("/work/out/job"),
                           QStringLiteral("/work/out/named.varnel")};
    set_file_handler([&](const FileRequest &r) {
        asked << r;
        return answers.takeFirst();
    });
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_hex"))->click();
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_create"))->click();
    // The extension is added when the chosen name lacks it.
    QCOMPARE(dialog.output_path(), QStringLiteral("/work/out/job.varnel"));
    // A second create replaces the output; this request opens in the program's folder, and a name
    // that has the extension is kept as given.
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_create"))->click();
    set_file_handler(nullptr);

    QCOMPARE(asked[0].caption, QStringLiteral("选择烧录文件"));
    QCOMPARE(asked[0].filter, filter);
    QCOMPARE(asked[0].directory, QStringLiteral("/opt/ombrel"));
    QCOMPARE(asked[1].caption, QStringLiteral("生成文件"));
    QCOMPARE(asked[1].filter, QStringLiteral("Varnel文件(.varnel)"));
    QVERIFY(asked[1].save);
    QCOMPARE(asked[2].directory, QStringLiteral("/work/a"));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_HEX"))->text(), QStringLiteral("/work/a/prog.hex"));
    QCOMPARE(dialog.hex_type(), type);
    QCOMPARE(dialog.output_path(), QStringLiteral("/work/out/named.varnel"));
    // The label mirrors the chosen output path.
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_output"))->text(), dialog.output_path());
}

void TestPackageWindow::generator_needs_both_paths()
{
    Dialog_INI_HEX dialog;
    dialog.slot_init(5, QDir(), QString(), QString());
    QStringList shown;
    set_message_handler([&](const MessageRequest &r) {
        shown << r.text;
        return QMessageBox::Ok;
    });
    auto ok = [&dialog] { dialog.findChild<QPushButton *>(QStringLiteral("pushButton_OK"))->click(); };
    // OK with neither path set: the missing output path is reported first.
    ok();
    set_file_handler([](const FileRequest &) { return QStringLiteral("/work/out/job"); });
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_create"))->click();
    // Output set but no program: now the missing program is reported.
    ok();
    dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_HEX"))->setText(QStringLiteral("/work/prog.hex"));
    // With both set, OK accepts; the message list shows each check fired once, in that order.
    ok();
    set_file_handler(nullptr);
    set_message_handler(nullptr);
    QCOMPARE(shown, (QStringList{"请输入配置文件的输出路径", "请导入要生成配置文件的HEX/IHEX文件"}));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestPackageWindow::generator_cancelled_at_each_step_loads_nothing()
{
    LoggedInWindow w(chip, 1);
    QSignalSpy loads(&w.window, &MainWindow::signal_local_files);
    // An empty answer stands for a cancelled file dialog.
    set_file_handler([](const FileRequest &) { return QString(); });
    set_dialog_handler([](QDialog &d) {
        // Both file dialogs cancelled leave the dialog as it was; then Cancel.
        d.findChild<QPushButton *>(QStringLiteral("pushButton_hex"))->click();
        d.findChild<QPushButton *>(QStringLiteral("pushButton_create"))->click();
        auto *generator = qobject_cast<Dialog_INI_HEX *>(&d);
        // Either path kept after the cancelled requests ends the handler as accepted instead of
        // pressing Cancel.
        if (!generator->hex_path().isEmpty() || !generator->output_path().isEmpty())
            return int(QDialog::Accepted);
        d.findChild<QPushButton *>(QStringLiteral("pushButton_CANCLE"))->click();
        return d.result();
    });
    w.trigger("action_confige_file");
    QVERIFY(w.idle());
    // No program was loaded at any step.
    QCOMPARE(loads.count(), 0);
}

void TestPackageWindow::package_round_trip_and_its_download()
{
    LoggedInWindow w(chip, 1);
    Generator answers(m_dir, QStringLiteral("job"));
    QVERIFY(answers.run(w));

    const QString package_path = answers.package();
    const QByteArray package = file_bytes(package_path);
    QCOMPARE(answers.options_dialogs, 1);
    // No user data and no voice: the 302-byte head followed directly by the program.
    QCOMPARE(package.size(), 302 + program_length);
    QCOMPARE(package.mid(302), program_bytes(program_length));
    // Generating leaves the main image empty; the program is not kept loaded.
    QCOMPARE(int(main_image.state), int(IMAGE_EMPTY));
    QCOMPARE(w.last_line(), package_path);

    // The same role's local-file action imports it: the same bytes at the same offsets.
    set_file_handler([&](const FileRequest &) { return package_path; });
    w.trigger("action_local_files");
    QVERIFY(w.idle());
    ImageSnapshot imported = ImageSnapshot::of(main_image);
    // The state is copied over because the snapshot was taken while the options dialog was open,
    // so only the other fields are compared.
    imported.state = answers.loaded.state;
    QVERIFY(imported == answers.loaded);
    QCOMPARE(int(main_image.state), int(IMAGE_USABLE));
    // The summary, after an empty line.
    const QStringList lines = w.lines();
    // The summary must follow an empty line, hence first > 0 and the blank check on the line
    // before it.
    const int first = lines.indexOf(QStringLiteral("配置文件导入成功"));
    QVERIFY(first > 0);
    QCOMPARE(lines[first - 1], QString());
    QCOMPARE(lines.mid(first, 6), (QStringList{"配置文件导入成功", "配置文件信息如下:", "文件名:job.varnel",
                                               "起始地址:0x00001400", "末尾地址:0x00001BFF",
                                               QStringLiteral("校验码:%1").arg(main_image.crc16)}));

    // Its download sends the package's record, burn-count flag and user data unasked.
    QSignalSpy download(&w.window, &MainWindow::signal_write_to_writor);
    // Reset so that any options dialog opened by the download would be counted.
    answers.options_dialogs = 0;
    w.click("pushButton_download_to_burner");
    QCOMPARE(answers.options_dialogs, 0);
    QCOMPARE(download.count(), 1);
    QVERIFY(w.idle());
    const unsigned char *sent = w.window.offline_buffers().flash_array.data();
    // Up to the check bytes, which the worker adds.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(sent), 292).toHex(), package.left(292).toHex());
    // The download signal's fourth argument must match whether the package's burn flag at byte 300
    // is set.
    QCOMPARE(download.first().at(3).toBool(), package[300] != 0);
}

// The programmer receives the same bytes for the download of an imported package as for
// the download of the program it was made from, with the same options.
void TestPackageWindow::imported_package_downloads_like_its_program()
{
    Generator answers(m_dir, QStringLiteral("same"));
    // The reference stream: the hex file loaded and downloaded directly, options accepted with
    // their defaults.
    const QByteArray from_program = program_download(chip, answers.hex, [](QDialog &d) {
        d.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
        return d.result();
    });
    QVERIFY(!from_program.isEmpty());

    LoggedInWindow w(chip, 1);
    // Then the same hex is turned into a package, imported and downloaded in a fresh window.
    QVERIFY(answers.run(w));
    set_file_handler([&](const FileRequest &) { return answers.package(); });
    w.trigger("action_local_files");
    QVERIFY(w.idle());
    const QByteArray from_package = w.download_stream([&w] { w.click("pushButton_download_to_burner"); });
    // The program's bytes are in the stream, each followed by its bit count.
    QVERIFY(from_package.contains(QByteArray::fromHex("03020801")));
    QCOMPARE(from_package.toHex(), from_program.toHex());
}

void TestPackageWindow::generation_refused_or_cancelled_writes_nothing_data()
{
    QTest::addColumn<bool>("calibration_in_program");
    QTest::addColumn<bool>("usable_after");
    // Both rows expect the loaded program to stay usable after the generation stops.
    QTest::newRow("options dialog cancelled") << false << true;
    QTest::newRow("calibration inside the program") << true << true;
}

void TestPackageWindow::generation_refused_or_cancelled_writes_nothing()
{
    QFETCH(bool, calibration_in_program);
    QFETCH(bool, usable_after);
    LoggedInWindow w(chip, 1);
    Generator answers(m_dir, QStringLiteral("refused"));
    if (calibration_in_program) {
        answers.options = [](QDialog &d) {
            // Turns on temperature calibration with a value the row name places inside the
            // program, which the window must refuse.
            d.findChild<QCheckBox *>(QStringLiteral("checkBox_temperature_calibra"))->click();
            d.findChild<QLineEdit *>(QStringLiteral("lineEdit_temperature_calibra"))->setText(QStringLiteral("1500"));
            d.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->click();
        };
    } else {
        answers.options = [](QDialog &d) { d.reject(); };
    }
    QVERIFY(answers.run(w));
    // Neither a cancelled options dialog nor the refused calibration may leave a package file.
    QVERIFY(!QFile::exists(answers.package()));
    QCOMPARE(image_usable(main_image), usable_after);
    if (calibration_in_program) {
        // The refusal is logged in red as the calibration message.
        QCOMPARE(w.last_line(), w.text("OPERATION_TIPS/tem_ca_over"));
        QCOMPARE(w.last_colour(), QColor(Qt::red));
    }
}

void TestPackageWindow::unwritable_output_folder()
{
    LoggedInWindow w(chip, 1);
    // Output in a subfolder that does not exist, so the package file cannot be created.
    Generator answers(m_dir, QStringLiteral("missing/job"));
    QStringList shown;
    set_message_handler([&](const MessageRequest &r) {
        shown << r.text;
        return QMessageBox::Ok;
    });
    QVERIFY(answers.run(w));
    // Exactly one message, naming the full package path.
    QCOMPARE(shown, QStringList{answers.package() + QStringLiteral("文件创建失败，请检查目录权限")});
    // The missing folder is not created to make the write succeed.
    QVERIFY(!QDir(m_dir.filePath(QStringLiteral("missing"))).exists());
    // The attempt used the program up.
    QCOMPARE(int(main_image.state), int(IMAGE_EMPTY));
}

void TestPackageWindow::refused_package_leaves_the_image()
{
    LoggedInWindow w(chip, 1);
    Generator answers(m_dir, QStringLiteral("whole"));
    QVERIFY(answers.run(w));
    // The package as generated, the source of the cut copy below.
    const QByteArray whole = file_bytes(answers.package());
    QVERIFY(!whole.isEmpty());

    // Import it once, then a copy cut short: the first import's image stays as it was.
    set_file_handler([&](const FileRequest &) { return answers.package(); });
    // The first import succeeds and sets the image kept as before.
    w.trigger("action_local_files");
    const ImageSnapshot before = ImageSnapshot::of(main_image);
    const QString cut = m_dir.filePath(QStringLiteral("cut.varnel"));
    {
        QFile file(cut);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The whole package less its last byte, so the program is one byte short.
        file.write(whole.left(whole.size() - 1));
    }
    set_file_handler([&](const FileRequest &) { return cut; });
    w.trigger("action_local_files");
    // Refused as a short package, shown in red.
    QCOMPARE(w.last_line(), w.text("OPERATION_TIPS/package_short"));
    QCOMPARE(w.last_colour(), QColor(Qt::red));
    QVERIFY(ImageSnapshot::of(main_image) == before);
}

void TestPackageWindow::import_cancelled_or_unreadable()
{
    LoggedInWindow w(chip, 1);
    // Marked usable so the effect of a cancelled import can be seen.
    main_image.state = IMAGE_USABLE;
    QList<FileRequest> asked;
    set_file_handler([&](const FileRequest &r) {
        asked << r;
        return QString();
    });
    w.trigger("action_local_files");
    // Cancelling the file dialog resets the image to not loaded rather than keeping the earlier
    // state.
    QCOMPARE(int(main_image.state), int(IMAGE_NOT_LOADED));
    // A cancelled request is not asked again.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].caption, w.text("OPERATION_TIPS/local_file"));
    // Only .varnel files are offered, in either letter case.
    QCOMPARE(asked[0].filter, QStringLiteral("Varnel文件(*.varnel *.VARNEL);"));

    // A path that does not exist, with a space in its name.
    const QString missing = m_dir.filePath(QStringLiteral("no such.varnel"));
    set_file_handler([&](const FileRequest &) { return missing; });
    QStringList shown;
    set_message_handler([&](const MessageRequest &r) {
        shown << r.text;
        return QMessageBox::Ok;
    });
    w.trigger("action_local_files");
    // The open failure is reported once, with the full path.
    QCOMPARE(shown, QStringList{missing + QStringLiteral("文件打开失败，请检查目录权限")});
}

OMBREL_TEST_MAIN(TestPackageWindow)
#include "test_package_window.moc"
