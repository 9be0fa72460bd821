// BrixTool's windows, headless: the log control, the main dialog on the programmer emulator
// and the bootloader dialog on an emulated bootloader behind a pseudo-terminal.
#include <QtTest>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>

#include "bootloader_fixture.h"
#include "brixtool/brix_prompts.h"
#include "brixtool/cbrixtooldlg.h"
#include "brixtool/cmyrichedit.h"
#include "brixtool/dlg_bootloader.h"
#include "brixtool/firmware_update.h"
#include "hex_text.h"
#include "link/sim_fixture.h"
#include "support/test_home.h"

namespace {

// Turns hex text into bytes, for expected contents and for HEX record data.
QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Finds a named child and aborts the whole run with qFatal when it is missing, so callers need no
// null checks.
template <typename T> T *child(QWidget &w, const char *name)
{
    T *found = w.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

// The log control's plain text, in which every logged line ends with \n.
QString log_text(QWidget &w)
{
    return child<CMYRICHEdit>(w, "textEdit_log")->toPlainText();
}

// Writes text to a file in the temporary directory and returns its path; a failed open or a short
// write aborts the run.
QString write_hex(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A port lister that finds no ports, for DlgBootloader.
QStringList no_ports()
{
    return {};
}

} // namespace

class TestBrixDialogs : public QObject {
    Q_OBJECT
    QStringList messages;
    // The path the file handler returns to the next file dialog; init empties it.
    QString next_file;
    QTemporaryDir dir;

private slots:
    // Before each test: captured messages are cleared, message boxes and file dialogs are answered
    // through the members above, and the dialog handler is reset.
    void init()
    {
        messages.clear();
        next_file.clear();
        set_message_handler([this](const QString &text) { messages << text; });
        set_file_handler([this](const QString &) { return next_file; });
        set_dialog_handler(nullptr);
    }

    // Each append takes a colour and a text; \r\n and a lone \r both end a line, and every line
    // keeps its own colour at 10 points. Many lines scroll to the bottom, releasing the scroll
    // bar's thumb emits signal_thumb_released, and a double click empties the log.
    void log_control()
    {
        CMYRICHEdit log;
        log.resize(300, 120);
        log.show();
        log.append(QColor(0, 0, 0), QStringLiteral("连接成功\r\n"));
        log.append(QColor(255, 0, 0), QStringLiteral("接收失败\r\n"));
        log.append(QColor(0xC0, 0xC0, 0xC0), QStringLiteral("起始地址：0x0000\r末尾地址：0x0010\r"));
        QCOMPARE(log.toPlainText(), QStringLiteral("连接成功\n接收失败\n起始地址：0x0000\n末尾地址：0x0010\n"));
        const QList<QColor> colours = {QColor(0, 0, 0), QColor(255, 0, 0), QColor(0xC0, 0xC0, 0xC0)};
        QTextBlock block = log.document()->begin();
        for (const QColor &colour : colours) {
            const QTextCharFormat format = block.begin().fragment().charFormat();
            QCOMPARE(format.foreground().color(), colour);
            QCOMPARE(format.fontPointSize(), 10.0);
            block = block.next();
        }
        // Fifty lines overflow the 120-pixel control, so the scroll bar gets a range and must rest
        // at its end.
        for (int i = 0; i < 50; ++i)
            log.append(QColor(0, 0, 0), QStringLiteral("line %1\r\n").arg(i));
        QVERIFY(log.verticalScrollBar()->maximum() > 0);
        QCOMPARE(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum());

        QSignalSpy released(&log, &CMYRICHEdit::signal_thumb_released);
        emit log.verticalScrollBar()->sliderReleased();
        QCOMPARE(released.count(), 1);
        QTest::mouseDClick(log.viewport(), Qt::LeftButton);
        QVERIFY(log.toPlainText().isEmpty());
    }

    // Drives the main dialog against the programmer emulator: connect, a word write and read-back,
    // refused commands that send nothing, opening and downloading a bootloader HEX file, erase,
    // and files that do not load.
    void main_dialog_commands()
    {
        SimD2xx *sim = install_sim();
        ProgrammerSim *device = sim->device(0);
        CBrixToolDlg dialog(QCoreApplication::applicationDirPath());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("BrixTool"));
        QStringList menu;
        for (const char *name : {"action_read", "action_read_word", "action_program_word", "action_download",
                                 "action_erase", "action_open_files", "action_connect", "action_boot"})
            menu << dialog.action(QLatin1String(name))->text();
        QCOMPARE(menu, QStringList({"READ", "READ_WORD", "PROGRAM_WORD", "DOWNLOAD", "ERASE", "OPEN_FILES", "CONNECT", "BOOT"}));
        QVERIFY(child<QComboBox>(dialog, "comboBox_frequency")->isHidden());

        dialog.action(QStringLiteral("action_connect"))->trigger();
        QVERIFY(log_text(dialog).endsWith(QStringLiteral("连接烧录器成功\n")));

        // With space index 1 and address 7fff, the output shows 007FFF and the four bytes appear
        // in the emulator's program memory at 0xFFFE.
        child<QComboBox>(dialog, "comboBox_space")->setCurrentIndex(1);
        child<QLineEdit>(dialog, "lineEdit_address")->setText(QStringLiteral("7fff"));
        child<QLineEdit>(dialog, "lineEdit_data")->setText(QStringLiteral("12345678"));
        dialog.action(QStringLiteral("action_program_word"))->trigger();
        dialog.action(QStringLiteral("action_read_word"))->trigger();
        QVERIFY(log_text(dialog).endsWith(QStringLiteral("写入成功\n读取成功\n")));
        QCOMPARE(child<QTextEdit>(dialog, "textEdit_output")->toPlainText(), QStringLiteral("007FFF: 12 34 56 78"));
        QCOMPARE(device->brix().program().mid(0xFFFE, 4), bytes("12345678"));
        QCOMPARE(device->brix().parameters(), bytes("800001"));

        // Counting what the device has received shows that both the bad address and the download
        // with no file open send nothing.
        const int before = device->received().size();
        child<QLineEdit>(dialog, "lineEdit_address")->setText(QStringLiteral("12345"));
        dialog.action(QStringLiteral("action_read_word"))->trigger();
        QVERIFY(log_text(dialog).endsWith(QStringLiteral("地址错误\n")));
        dialog.action(QStringLiteral("action_download"))->trigger();
        QCOMPARE(messages, QStringList({QStringLiteral("请先打开文件")}));
        QCOMPARE(device->received().size(), before);

        // The bootloader program goes to its own place whatever its addresses in the file.
        next_file = write_hex(dir, QStringLiteral("boot.HEX"),
                              hex_upper(0x0800) + hex_record(0x0000, 0, bytes("0102030405060708")) + hex_end());
        dialog.action(QStringLiteral("action_open_files"))->trigger();
        // The file's start and end addresses are logged, along with a dump at 08000000 padded with
        // FF.
        QVERIFY(log_text(dialog).contains(QStringLiteral("文件导入成功\n起始地址：0x0000\n末尾地址：0x0008\n")));
        QVERIFY(log_text(dialog).contains(QStringLiteral("08000000: 01 02 03 04 05 06 07 08 FF FF")));
        // With the bootloader box checked, the same bytes land at 0xF000 in program memory.
        child<QCheckBox>(dialog, "checkBox_bootloader")->setChecked(true);
        dialog.action(QStringLiteral("action_download"))->trigger();
        QVERIFY(log_text(dialog).endsWith(QStringLiteral("写入成功\n")));
        QCOMPARE(device->brix().program().mid(0xF000, 8), bytes("0102030405060708"));

        dialog.action(QStringLiteral("action_erase"))->trigger();
        QCOMPARE(device->brix().program().mid(0xF000, 8), QByteArray(8, char(0xFF)));

        // A file of another kind is not read.
        next_file = write_hex(dir, QStringLiteral("image.bin"), "garbage");
        const QString log_before = log_text(dialog);
        dialog.action(QStringLiteral("action_open_files"))->trigger();
        QCOMPARE(log_text(dialog), log_before);

        // A file that fails half-way leaves nothing to download.
        next_file = write_hex(dir, QStringLiteral("cut.hex"), hex_upper(0x0800) + hex_record(0, 0, bytes("0102")));
        dialog.action(QStringLiteral("action_open_files"))->trigger();
        QVERIFY(log_text(dialog).endsWith(QStringLiteral("\n文件格式错误!\n")));
        const int sent = device->received().size();
        dialog.action(QStringLiteral("action_download"))->trigger();
        QCOMPARE(messages.last(), QStringLiteral("请先打开文件"));
        QCOMPARE(device->received().size(), sent);
    }

    // The update runs while the dialog stays responsive: the bar shows, commands are disabled and
    // reject() does not close it. signal_firmware_update_finished carries the result, and
    // afterwards the emulator's firmware equals the bytes of the firmware file in the application
    // directory.
    void main_dialog_firmware_update()
    {
        SimD2xx *sim = install_sim();
        CBrixToolDlg dialog(QCoreApplication::applicationDirPath());
        // A settle time of 0 ms keeps the update short.
        dialog.set_firmware_settle_ms(0);
        dialog.show();
        dialog.action(QStringLiteral("action_connect"))->trigger();
        QSignalSpy finished(&dialog, &CBrixToolDlg::signal_firmware_update_finished);
        auto *bar = child<QProgressBar>(dialog, "progressBar_firmware");
        QVERIFY(!bar->isVisible());
        child<QPushButton>(dialog, "pushButton_firmware_update")->click();
        QVERIFY(dialog.updating());
        QVERIFY(bar->isVisible());
        QVERIFY(!dialog.action(QStringLiteral("action_read"))->isEnabled());
        dialog.reject();
        QVERIFY(dialog.isVisible());
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!bar->isVisible());
        QVERIFY(dialog.action(QStringLiteral("action_read"))->isEnabled());
        QVERIFY(log_text(dialog).endsWith(QStringLiteral("\n正在更新固件...\n更新成功\n")));
        FileOperate firmware;
        QCOMPARE(firmware.read_file(firmware_path(QCoreApplication::applicationDirPath())), 0);
        QCOMPARE(sim->device(0)->brix().firmware(), firmware.program.loaded_bytes());

        // A dialog rooted in the temporary directory, which holds no firmware file, fails the
        // update and logs only the import failure.
        CBrixToolDlg elsewhere(dir.path());
        QSignalSpy failed(&elsewhere, &CBrixToolDlg::signal_firmware_update_finished);
        child<QPushButton>(elsewhere, "pushButton_firmware_update")->click();
        QVERIFY(failed.wait(20000));
        QCOMPARE(failed.first().first().toBool(), false);
        QCOMPARE(log_text(elsewhere), QStringLiteral("\n导入文件失败\n"));
    }

    void boot_menu_opens_the_bootloader_dialog()
    {
        install_sim();
        CBrixToolDlg dialog(QCoreApplication::applicationDirPath());
        QString title;
        // Receives the dialog the boot action opens, records its title and returns Rejected.
        set_dialog_handler([&title](QDialog &d) {
            title = d.windowTitle();
            return int(QDialog::Rejected);
        });
        dialog.action(QStringLiteral("action_boot"))->trigger();
        QCOMPARE(title, QStringLiteral("Varnel FLASH烧录器"));
    }

    // With no ports the dialog shows one message and fills the list with ten items, the prompt
    // first and COM9 last; with ports it lists exactly those and selects the first.
    void port_list()
    {
        DlgBootloader none(nullptr, no_ports);
        QCOMPARE(messages, QStringList({QStringLiteral("本机没有串口.....")}));
        auto *ports = child<QComboBox>(none, "comboBox_port");
        QCOMPARE(ports->count(), 10);
        QCOMPARE(ports->itemText(0), QStringLiteral("请打开"));
        QCOMPARE(ports->itemText(9), QStringLiteral("COM9"));

        DlgBootloader two(nullptr, [] { return QStringList({"/dev/ttyUSB0", "/dev/ttyACM0"}); });
        // Still one message: the second dialog found ports and raised nothing.
        QCOMPARE(messages.size(), 1);
        auto *listed = child<QComboBox>(two, "comboBox_port");
        QCOMPARE(listed->count(), 2);
        QCOMPARE(listed->currentText(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(child<QComboBox>(two, "comboBox_sector")->count(), 243);
        QCOMPARE(child<QComboBox>(two, "comboBox_sector")->itemText(240), QStringLiteral("0x1FFF8200~0x1FFF83FF"));
        QCOMPARE(child<QComboBox>(two, "comboBox_protect")->itemText(4), QStringLiteral("读保护2"));
        QCOMPARE(child<QComboBox>(two, "comboBox_mode")->itemText(1), QStringLiteral("半字"));
    }

    // A read at the end of the program area: word and half-word are refused before anything
    // is sent, a byte is read.
    void address_rules_in_the_dialog_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("word") << 0 << "该地址无法选择字写入方式" << QByteArray();
        QTest::newRow("half-word") << 1 << "该地址无法选择半字写入方式" << QByteArray();
        QTest::newRow("byte") << 2 << "读取成功" << bytes("01050801dffe02f31b");
    }
    // Reads at 0801DFFE in each mode. When sent is empty, the refusal is logged at once, so no
    // signal is awaited, and the emulator must have received nothing.
    void address_rules_in_the_dialog()
    {
        QFETCH(int, mode);
        QFETCH(QString, line);
        QFETCH(QByteArray, sent);
        BootloaderFixture sim;
        QVERIFY(sim.start());
        DlgBootloader dialog(nullptr, [&sim] { return QStringList({sim.port()}); });
        dialog.set_serial_timeouts(BootloaderFixture::quick());
        child<QLineEdit>(dialog, "lineEdit_address")->setText(QStringLiteral("0801DFFE"));
        child<QComboBox>(dialog, "comboBox_mode")->setCurrentIndex(mode);
        QSignalSpy finished(&dialog, &DlgBootloader::signal_command_finished);
        child<QPushButton>(dialog, "pushButton_read")->click();
        if (!sent.isEmpty())
            QVERIFY(finished.wait(10000));
        QCOMPARE(log_text(dialog), line + QLatin1Char('\n'));
        QCOMPARE(sim.received().toHex(), sent.toHex());
    }

    // Bootloader dialog commands: connect in the background, a half-word write and its read-back,
    // a second write to the same address that is refused, a sector erase, two protection
    // operations, and bad data caught before anything is sent.
    void bootloader_dialog_commands()
    {
        BootloaderFixture sim;
        QVERIFY(sim.start());
        DlgBootloader dialog(nullptr, [&sim] { return QStringList({sim.port()}); });
        dialog.set_serial_timeouts(BootloaderFixture::quick());
        dialog.set_download_pacing(DownloadPacing{0});
        dialog.show();
        QSignalSpy finished(&dialog, &DlgBootloader::signal_command_finished);
        // Every background command ends with signal_command_finished, and each one gets up to 20
        // s.
        const auto wait_done = [&finished] { return finished.wait(20000); };

        dialog.action(QStringLiteral("action_connect"))->trigger();
        QVERIFY(dialog.busy());
        QVERIFY(!child<QGroupBox>(dialog, "groupBox_read_write")->isEnabled());
        // While a command is running, reject() leaves the dialog open.
        dialog.reject();
        QVERIFY(dialog.isVisible());
        QVERIFY(wait_done());
        QVERIFY(child<QGroupBox>(dialog, "groupBox_read_write")->isEnabled());
        QCOMPARE(log_text(dialog), QStringLiteral("连接成功\n"));

        child<QLineEdit>(dialog, "lineEdit_address")->setText(QStringLiteral("1FFF8200"));
        child<QComboBox>(dialog, "comboBox_mode")->setCurrentIndex(1);
        child<QLineEdit>(dialog, "lineEdit_data")->setText(QStringLiteral("abcd"));
        child<QPushButton>(dialog, "pushButton_write")->click();
        QVERIFY(wait_done());
        child<QLineEdit>(dialog, "lineEdit_data")->clear();
        child<QPushButton>(dialog, "pushButton_read")->click();
        QVERIFY(wait_done());
        QCOMPARE(child<QLineEdit>(dialog, "lineEdit_data")->text(), QStringLiteral("abcd"));
        // Writing to the same address again is answered with 该地址已有数据.
        child<QPushButton>(dialog, "pushButton_write")->click();
        QVERIFY(wait_done());
        QVERIFY(log_text(dialog).endsWith(QStringLiteral("写入成功\n读取成功\n该地址已有数据\n")));

        // Index 240 is the sector at 0x1FFF8200, as listed in port_list; its erase request must be
        // the last thing the emulator received.
        child<QComboBox>(dialog, "comboBox_sector")->setCurrentIndex(240);
        child<QPushButton>(dialog, "pushButton_erase")->click();
        QVERIFY(wait_done());
        QVERIFY(sim.received().endsWith(bytes("01041fff82004ea7")));

        child<QComboBox>(dialog, "comboBox_protect")->setCurrentIndex(1);
        child<QPushButton>(dialog, "pushButton_operate")->click();
        QVERIFY(wait_done());
        QVERIFY(sim.received().endsWith(bytes("01032201b828")));
        child<QComboBox>(dialog, "comboBox_protect")->setCurrentIndex(0);
        child<QPushButton>(dialog, "pushButton_operate")->click();
        QVERIFY(wait_done());
        QVERIFY(log_text(dialog).endsWith(QStringLiteral("擦除成功\n操作成功\n操作成功\n")));

        // Data 123 in byte mode is refused before anything runs: the error is already in the log
        // and the dialog is not busy, so no wait is needed.
        child<QLineEdit>(dialog, "lineEdit_data")->setText(QStringLiteral("123"));
        child<QComboBox>(dialog, "comboBox_mode")->setCurrentIndex(2);
        child<QLineEdit>(dialog, "lineEdit_address")->setText(QStringLiteral("08000000"));
        child<QPushButton>(dialog, "pushButton_write")->click();
        QVERIFY(log_text(dialog).endsWith(QStringLiteral("数据错误\n")));
        QVERIFY(!dialog.busy());
    }

    // A download with no file open only prompts. Then 0x2000 bytes are written as 16-byte records
    // from 0x1000 under upper address 0x0800, downloaded with progress shown, and read back in
    // full. Last, connect on a missing port only raises a message box.
    void bootloader_download_and_read_all()
    {
        BootloaderFixture sim;
        QVERIFY(sim.start());
        DlgBootloader dialog(nullptr, [&sim] { return QStringList({sim.port()}); });
        dialog.set_serial_timeouts(BootloaderFixture::quick());
        dialog.set_download_pacing(DownloadPacing{0});
        QSignalSpy finished(&dialog, &DlgBootloader::signal_command_finished);

        dialog.action(QStringLiteral("action_download"))->trigger();
        QCOMPARE(messages, QStringList({QStringLiteral("请先打开文件")}));
        QVERIFY(!dialog.busy());
        QVERIFY(sim.received().isEmpty());

        QByteArray image;
        for (int i = 0; i < 0x2000; ++i)
            image.append(char(i * 13));
        QByteArray text = hex_upper(0x0800);
        for (int at = 0; at < image.size(); at += 16)
            text += hex_record(0x1000 + at, 0, image.mid(at, 16));
        next_file = write_hex(dir, QStringLiteral("app.ihex"), text + hex_end());
        dialog.action(QStringLiteral("action_open_file"))->trigger();
        // The end address 0x3000 is the start 0x1000 plus the 0x2000 bytes.
        QVERIFY(log_text(dialog).startsWith(QStringLiteral("文件导入成功\n起始地址：0x1000\n末尾地址：0x3000\n")));
        QVERIFY(child<QTextEdit>(dialog, "textEdit_hex")->toPlainText().startsWith(QStringLiteral("08001000: 00 0D 1A")));

        auto *bar = child<QProgressBar>(dialog, "progressBar_download");
        QStringList shown;
        // Collects the bar's text at each value change; the last one must read 100% with 0 seconds
        // left.
        connect(bar, &QProgressBar::valueChanged, this, [bar, &shown] { shown << bar->text(); });
        dialog.action(QStringLiteral("action_download"))->trigger();
        QVERIFY(finished.wait(20000));
        QVERIFY(log_text(dialog).endsWith(QStringLiteral("写入成功\n")));
        QVERIFY(!bar->isVisible());
        QVERIFY(!shown.isEmpty());
        QVERIFY(shown.last().startsWith(QStringLiteral("100%  剩余 0 秒")));

        dialog.action(QStringLiteral("action_read_all"))->trigger();
        QVERIFY(finished.wait(20000));
        QVERIFY(log_text(dialog).endsWith(QStringLiteral("读取成功\n")));
        const QString view = child<QTextEdit>(dialog, "textEdit_hex")->toPlainText();
        // Read-all starts at 08000000, where nothing was written (FF), and shows the download at
        // 08001000.
        QVERIFY(view.startsWith(QStringLiteral("08000000: FF FF FF FF")));
        QVERIFY(view.contains(QStringLiteral("\n08001000: 00 0D 1A 27")));
        QVERIFY(view.contains(QStringLiteral("\n1FFF8200: FF")));

        // A port that is not there: the message box, and nothing else.
        child<QComboBox>(dialog, "comboBox_port")->setEditText(QStringLiteral("/dev/ttyBRIX_NONE"));
        dialog.action(QStringLiteral("action_connect"))->trigger();
        QVERIFY(finished.wait(20000));
        QCOMPARE(messages.last(), QStringLiteral("串口打开错误!"));
        // The log keeps its last line: the failed open only adds a message box.
        QVERIFY(log_text(dialog).endsWith(QStringLiteral("读取成功\n")));
    }
};

OMBREL_TEST_MAIN(TestBrixDialogs)
#include "test_brix_dialogs.moc"
