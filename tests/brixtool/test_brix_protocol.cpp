// BrixTool's logic without a port or a window: the bootloader's frames and rules, the HEX
// reader, the dump, the settings file, the port list and the download header.
#include <QtTest>

#include "brixtool/boot_commands.h"
#include "brixtool/boot_frames.h"
#include "brixtool/file_operate.h"
#include "brixtool/file_report.h"
#include "brixtool/hex_dump.h"
#include "brixtool/serial_ports.h"
#include "brixtool/target_commands.h"
#include "brixtool/user_settings.h"
#include "hex_text.h"
#include "support/test_home.h"

using boot::Mode;

namespace {

// Expected frames and records are written as hex digit text and turned into raw bytes here, which
// keeps each row on one line.
QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Builds n bytes counting up from first and wrapping at 256 through the & 0xFF mask. For example,
// counting(6, 10) gives 0A..0F, which continues counting(10), so two areas filled this way read
// 00..0F together.
QByteArray counting(int n, int first = 0)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(char((first + i) & 0xFF));
    return out;
}

} // namespace

// Each private slot is one QtTest function. A slot ending in _data adds named rows, and its
// partner without the suffix runs once per row, pulling the columns out with QFETCH in the order
// they were declared.
class TestBrixProtocol : public QObject {
    Q_OBJECT
private slots:
    // Every request, byte for byte, CRC high byte first (values computed apart from the code).
    void frames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("expected");
        // The five protect commands are reached by index, so a change in this list's order shows
        // up as a wrong frame in the rows below.
        const auto &p = boot::protect_commands();
        QTest::newRow("connect") << boot::connect_frame() << bytes("0102e181");
        QTest::newRow("写保护0") << boot::protect_frame(p[0]) << bytes("0103220078e9");
        QTest::newRow("写保护1") << boot::protect_frame(p[1]) << bytes("01032201b828");
        QTest::newRow("读保护0") << boot::protect_frame(p[2]) << bytes("0103110088fd");
        QTest::newRow("读保护1") << boot::protect_frame(p[3]) << bytes("01031101483c");
        QTest::newRow("读保护2") << boot::protect_frame(p[4]) << bytes("0103110389bd");
        // Sectors 0 and 239 are the first and last of the program range. Sectors 240 and 242 are
        // the first and last of the range at 0x1FFF8200, so the erase frames cover both ends of
        // both ranges.
        QTest::newRow("erase first") << boot::erase_frame(boot::sector_address(0)) << bytes("0104080000006af2");
        QTest::newRow("erase 239") << boot::erase_frame(boot::sector_address(239)) << bytes("01040801de000afa");
        QTest::newRow("erase 240") << boot::erase_frame(boot::sector_address(240)) << bytes("01041fff82004ea7");
        QTest::newRow("erase 242") << boot::erase_frame(boot::sector_address(242)) << bytes("01041fff86008ea5");
        QTest::newRow("read byte") << boot::read_frame(0x0801DFFE, Mode::byte) << bytes("01050801dffe02f31b");
        QTest::newRow("read word") << boot::read_frame(0x08000010, Mode::word) << bytes("0105080000100094e7");
        QTest::newRow("write word") << boot::write_frame(0x08000010, Mode::word, 0x12345678)
                                    << bytes("010608000010001234567863fc");
        // A half-word write at 0x1FFF8200 is used because address_rules shows that this range
        // takes bytes only as half words.
        QTest::newRow("write half") << boot::write_frame(0x1FFF8200, Mode::half_word, 0xABCD)
                                    << bytes("01061fff820001abcdffff900e");
        QTest::newRow("write byte") << boot::write_frame(0x0801DFFF, Mode::byte, 0x5A)
                                    << bytes("01060801dfff025affffff5124");
        QTest::newRow("read all") << boot::read_all_frame() << bytes("01112cc0");
        QTest::newRow("download start") << boot::download_start_frame() << bytes("01100000000009c0");
        // Unlike every other row, this expected value is not followed by a CRC, as the row name
        // says.
        QTest::newRow("download header, no CRC") << boot::download_header(70000) << bytes("011000011170");
    }
    // Both sides are compared as hex text, so a failing row prints readable digits instead of raw
    // bytes.
    void frames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, expected);
        QCOMPARE(frame.toHex(), expected.toHex());
    }

    // crc_matches must accept a reply only when its last two bytes are the CRC high byte then low
    // byte. Changing one byte or swapping the pair must fail, and a one-byte reply is too short to
    // hold a CRC.
    void reply_crc_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("matches");
        QTest::newRow("success reply") << bytes("0102e181") << true;
        // A reply that carries an error code still passes when its CRC is right, so the CRC check
        // is kept apart from reading the reply's meaning.
        QTest::newRow("error 8") << bytes("010805c3e7") << true;
        QTest::newRow("high byte wrong") << bytes("0102e081") << false;
        QTest::newRow("bytes exchanged (low first)") << bytes("010281e1") << false;
        QTest::newRow("too short") << bytes("01") << false;
    }
    void reply_crc()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, matches);
        // crc_matches takes an unsigned char pointer and a length, hence the cast from
        // QByteArray's char data.
        QCOMPARE(boot::crc_matches(reinterpret_cast<const unsigned char *>(reply.constData()), reply.size()), matches);
    }

    // address_problem returns an empty string when the address may be written in that mode.
    // Otherwise it returns the exact message text, including its CR LF ending. Rows probe the last
    // few addresses of each range in each mode.
    void address_rules_data()
    {
        QTest::addColumn<uint>("address");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("problem");
        const QString word = QStringLiteral("该地址无法选择字写入方式\r\n");
        const QString half = QStringLiteral("该地址无法选择半字写入方式\r\n");
        const QString only_half = QStringLiteral("该地址只能以半字写入\r\n");
        const QString bad = QStringLiteral("地址错误\r\n");
        QTest::newRow("word 0801DFFC") << 0x0801DFFCu << Mode::word << QString();
        QTest::newRow("word 0801DFFD") << 0x0801DFFDu << Mode::word << word;
        QTest::newRow("word 0801DFFF") << 0x0801DFFFu << Mode::word << word;
        QTest::newRow("half 0801DFFD") << 0x0801DFFDu << Mode::half_word << QString();
        QTest::newRow("half 0801DFFE") << 0x0801DFFEu << Mode::half_word << half;
        QTest::newRow("half 0801DFFF") << 0x0801DFFFu << Mode::half_word << half;
        QTest::newRow("byte 0801DFFE") << 0x0801DFFEu << Mode::byte << QString();
        QTest::newRow("word 1FFF87FC") << 0x1FFF87FCu << Mode::word << QString();
        QTest::newRow("word 1FFF87FD") << 0x1FFF87FDu << Mode::word << word;
        QTest::newRow("word 1FFF87FF") << 0x1FFF87FFu << Mode::word << word;
        QTest::newRow("half 1FFF87FE") << 0x1FFF87FEu << Mode::half_word << half;
        QTest::newRow("byte 1FFF87FF") << 0x1FFF87FFu << Mode::byte << QString();
        // 0x1FFF8200 to 0x1FFF83FF is sector 240 according to sector_entries. There a byte write
        // is refused with the half-word-only message. Its neighbours 0x1FFF81FF and 0x1FFF8400
        // still take bytes.
        QTest::newRow("byte 1FFF8200") << 0x1FFF8200u << Mode::byte << only_half;
        QTest::newRow("byte 1FFF83FF") << 0x1FFF83FFu << Mode::byte << only_half;
        QTest::newRow("byte 1FFF81FF") << 0x1FFF81FFu << Mode::byte << QString();
        QTest::newRow("byte 1FFF8400") << 0x1FFF8400u << Mode::byte << QString();
        QTest::newRow("half 1FFF8200") << 0x1FFF8200u << Mode::half_word << QString();
        // 0x1FFF8800 is one past the end of sector 242 (0x1FFF87FF), so it gets the plain address
        // error whatever the mode.
        QTest::newRow("1FFF8800 any mode") << 0x1FFF8800u << Mode::half_word << bad;
        QTest::newRow("FFFFFFFF") << 0xFFFFFFFFu << Mode::byte << bad;
    }
    void address_rules()
    {
        QFETCH(uint, address);
        QFETCH(Mode, mode);
        QFETCH(QString, problem);
        QCOMPARE(boot::address_problem(address, mode), problem);
    }

    // There are 240 program sectors of 0x200 bytes from 0x08000000: 0x08000000 + 240 * 0x200 =
    // 0x0801E000, so sector 239 ends at 0x0801DFFF. Three more sectors follow from 0x1FFF8200,
    // making 243 in all.
    void sector_entries()
    {
        QCOMPARE(boot::sector_count, 243);
        QCOMPARE(boot::sector_entry(0), QStringLiteral("0x08000000~0x080001FF"));
        QCOMPARE(boot::sector_entry(239), QStringLiteral("0x0801DE00~0x0801DFFF"));
        QCOMPARE(boot::sector_address(240), 0x1FFF8200u);
        QCOMPARE(boot::sector_entry(240), QStringLiteral("0x1FFF8200~0x1FFF83FF"));
        QCOMPARE(boot::sector_entry(242), QStringLiteral("0x1FFF8600~0x1FFF87FF"));
    }

    // digits is the most hex digits parse_hex accepts. An optional 0x or 0X prefix and surrounding
    // spaces are allowed. On failure the output compares as 0, since typed_hex starts it at 0.
    void typed_hex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("digits");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<uint>("value");
        QTest::newRow("eight digits") << "0801dffe" << 8 << true << 0x0801DFFEu;
        QTest::newRow("0x prefix and spaces") << " 0X1A " << 2 << true << 0x1Au;
        // A ninth digit fails the whole parse rather than being dropped.
        QTest::newRow("nine digits are not cut to eight") << "080000001" << 8 << false << 0u;
        QTest::newRow("byte value with four digits") << "1234" << 2 << false << 0u;
        QTest::newRow("empty") << "" << 8 << false << 0u;
        QTest::newRow("only 0x") << "0x" << 8 << false << 0u;
        QTest::newRow("not hexadecimal") << "08g0" << 8 << false << 0u;
        QTest::newRow("sign") << "+12" << 8 << false << 0u;
        QTest::newRow("inner space") << "12 34" << 8 << false << 0u;
        // Full-width digits are Unicode digits, but they must not pass as hex.
        QTest::newRow("full-width digit") << QStringLiteral("１２") << 8 << false << 0u;
    }
    void typed_hex()
    {
        QFETCH(QString, text);
        QFETCH(int, digits);
        QFETCH(bool, ok);
        QFETCH(uint, value);
        uint32_t parsed = 0;
        QCOMPARE(boot::parse_hex(text, digits, &parsed), ok);
        QCOMPARE(uint(parsed), value);
    }

    // Result 0 means loaded. Result 3 means data outside both areas or no usable upper address.
    // Result 2 covers format faults. Starts and ends are offsets inside each area, and end is one
    // past the last byte. For example, upper 0x0800 with 16 bytes at 0x0100 gives 0x100..0x110.
    void hex_reader_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<uint>("program_start");
        QTest::addColumn<uint>("program_end");
        QTest::addColumn<uint>("nvr_start");
        QTest::addColumn<uint>("nvr_end");
        const QByteArray line = counting(16);
        QTest::newRow("program area") << hex_upper(0x0800) + hex_record(0x0100, 0, line) + hex_end() << 0 << 0x100u
                                      << 0x110u << 0u << 0u;
        // NVR offsets count from 0x1FFF8200, so 4 bytes at 0x8204 give an NVR range of 4..8.
        QTest::newRow("both areas") << hex_upper(0x0800) + hex_record(0x0000, 0, line) + hex_upper(0x1FFF) +
                                           hex_record(0x8204, 0, counting(4)) + hex_end()
                                    << 0 << 0u << 0x10u << 4u << 8u;
        QTest::newRow("upper 0x0801 is still the program area")
            << hex_upper(0x0801) + hex_record(0xD000, 0, line) + hex_end() << 0 << 0x1D000u << 0x1D010u << 0u << 0u;
        // The range spans the lowest start and the highest end over all records, whatever their
        // order: 0x20..0x50 here.
        QTest::newRow("lowest record first") << hex_upper(0x0800) + hex_record(0x40, 0, line) +
                                                    hex_record(0x20, 0, line) + hex_end()
                                             << 0 << 0x20u << 0x50u << 0u << 0u;
        // A record ending exactly at 0x1E000, the program area's size, is still accepted.
        QTest::newRow("last bytes of the program area")
            << hex_upper(0x0801) + hex_record(0xDFFC, 0, counting(4)) + hex_end() << 0 << 0x1DFFCu << 0x1E000u << 0u
            << 0u;
        // 0x1DFF8 + 16 = 0x1E008, which passes 0x1E000, so the whole file is refused with 3.
        QTest::newRow("record past the program area") << hex_upper(0x0801) + hex_record(0xDFF8, 0, line) + hex_end()
                                                      << 3 << 0u << 0u << 0u << 0u;
        // 0x87FC + 8 = 0x8804, which passes 0x8800, the end of sector 242.
        QTest::newRow("record past the NVR area") << hex_upper(0x1FFF) + hex_record(0x87FC, 0, counting(8)) + hex_end()
                                                  << 3 << 0u << 0u << 0u << 0u;
        QTest::newRow("no upper address") << hex_record(0, 0, line) + hex_end() << 3 << 0u << 0u << 0u << 0u;
        // A segment-address record does not place data in either area, so this case fails the same
        // way as having no upper address.
        QTest::newRow("segment address") << hex_record(0, 2, bytes("8000")) + hex_record(0, 0, line) + hex_end() << 3
                                         << 0u << 0u << 0u << 0u;
        QByteArray bad_sum = hex_upper(0x0800) + hex_record(0, 0, line) + hex_end();
        // The character just before the first "\r\n:10" is the last character of the upper-address
        // line, its checksum digit. Overwriting it breaks that line's checksum.
        bad_sum[bad_sum.indexOf("\r\n:10") - 1] = 'F';
        QTest::newRow("wrong checksum") << bad_sum << 2 << 0u << 0u << 0u << 0u;
        QTest::newRow("start address record") << hex_upper(0x0800) + hex_record(0, 5, bytes("08000101")) + hex_end()
                                              << 2 << 0u << 0u << 0u << 0u;
        QTest::newRow("no end record") << hex_upper(0x0800) + hex_record(0, 0, line) << 2 << 0u << 0u << 0u << 0u;
        QTest::newRow("empty") << QByteArray() << 2 << 0u << 0u << 0u << 0u;
        QTest::newRow("record cut short") << QByteArray(":10000000000102") << 2 << 0u << 0u << 0u << 0u;
        QTest::newRow("not hexadecimal") << QByteArray(":0200000408ZZF2\r\n") << 2 << 0u << 0u << 0u << 0u;
        QTest::newRow("upper address of three bytes") << hex_record(0, 4, bytes("080000")) + hex_end() << 2 << 0u << 0u
                                                      << 0u << 0u;
        // A file holding only an end record loads with both ranges left at zero.
        QTest::newRow("end record only") << hex_end() << 0 << 0u << 0u << 0u << 0u;
    }
    // Whatever the result, both buffers keep their fixed sizes: 0x1E000 bytes for the program area
    // and 0x600 bytes (three sectors of 0x200) for NVR. On any failure the program buffer reads
    // all 0xFF.
    void hex_reader()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        QFETCH(uint, program_start);
        QFETCH(uint, program_end);
        QFETCH(uint, nvr_start);
        QFETCH(uint, nvr_end);
        FileOperate file;
        QCOMPARE(file.read_text(text.constData(), size_t(text.size())), result);
        QCOMPARE(file.program.start, program_start);
        QCOMPARE(file.program.end, program_end);
        QCOMPARE(file.nvr.start, nvr_start);
        QCOMPARE(file.nvr.end, nvr_end);
        QCOMPARE(file.program.bytes.size(), 0x1E000);
        QCOMPARE(file.nvr.bytes.size(), 0x600);
        if (result != 0)
            QCOMPARE(file.program.bytes, QByteArray(0x1E000, char(0xFF)));
    }

    // After a record shorter than 16 bytes the next 17 - length bytes read 0xFF, even where
    // an earlier record had put data; at an area's end the filling stops there.
    void short_records_leave_ff_behind()
    {
        const QByteArray zeros(16, '\0');
        // The 16 zeros at 0x10..0x1F are written first. The 8-byte record at 0 then fills 17 - 8 =
        // 9 bytes of 0xFF at 8..0x10, covering the zero at 0x10 and leaving 0x11..0x1F zero. The
        // two bytes at 0x1DFFE would fill 15 more, but the area ends at 0x1E000.
        const QByteArray text = hex_upper(0x0800) + hex_record(0x10, 0, zeros) + hex_record(0x00, 0, QByteArray(8, 0x11)) +
                                hex_upper(0x0801) + hex_record(0xDFFE, 0, bytes("AABB")) + hex_end();
        FileOperate file;
        QCOMPARE(file.read_text(text.constData(), size_t(text.size())), 0);
        const QByteArray &p = file.program.bytes;
        QCOMPARE(p.mid(0, 8), QByteArray(8, 0x11));
        QCOMPARE(p.mid(8, 9), QByteArray(9, char(0xFF)));
        QCOMPARE(p.mid(0x11, 15), QByteArray(15, '\0'));
        QCOMPARE(p.right(2), bytes("AABB"));
        QCOMPARE(file.program.end, 0x1E000u);
    }

    // Ten bytes go to the program area and six to NVR. The check value runs across both, while the
    // report's start and end lines show only the program range, 0x0000 to 0x000A.
    void check_value_over_both_areas()
    {
        const QByteArray text = hex_upper(0x0800) + hex_record(0, 0, counting(10)) + hex_upper(0x1FFF) +
                                hex_record(0x8200, 0, counting(6, 10)) + hex_end();
        FileOperate file;
        QCOMPARE(file.read_text(text.constData(), size_t(text.size())), 0);
        // CRC-16/XMODEM of the bytes 00..0F, program first, then NVR.
        QCOMPARE(uint(file.check_value()), 0x513Du);
        const QList<LogLine> lines = load_report(file, 0);
        QCOMPARE(lines.size(), 4);
        // Only the first report line ends in CR LF; the next three end in CR alone. 0x513D = 20480
        // + 317 = 20797, the decimal value the last line prints.
        QCOMPARE(lines[0].text, QStringLiteral("文件导入成功\r\n"));
        QCOMPARE(lines[1].text, QStringLiteral("起始地址：0x0000\r"));
        QCOMPARE(lines[2].text, QStringLiteral("末尾地址：0x000A\r"));
        QCOMPARE(lines[3].text, QStringLiteral("校验码为:20797\r"));
    }

    // A missing file reports cannot_open. A file just one byte over max_file_size is refused as
    // format_error. Names are matched by extension without regard to case, and a bare "hex" with
    // no dot does not count.
    void files_on_disk()
    {
        QTemporaryDir dir;
        FileOperate file;
        QCOMPARE(file.read_file(dir.filePath(QStringLiteral("missing.hex"))), int(FileOperate::cannot_open));
        QFile huge(dir.filePath(QStringLiteral("huge.hex")));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(FileOperate::max_file_size + 1));
        huge.close();
        QCOMPARE(file.read_file(huge.fileName()), int(FileOperate::format_error));
        QVERIFY(is_hex_file_name(QStringLiteral("/a/b.HEX")));
        QVERIFY(is_hex_file_name(QStringLiteral("b.iHex")));
        QVERIFY(!is_hex_file_name(QStringLiteral("b.bin")));
        QVERIFY(!is_hex_file_name(QStringLiteral("hex")));
    }

    // Each line holds 16 bytes: the address as eight upper-case hex digits, a colon, and each byte
    // followed by a space, ending in CR LF. The address steps by 16, and a short last line is
    // padded with FF. Empty data gives an empty string.
    void dump_lines()
    {
        QCOMPARE(hex_dump(0x08000010, counting(18)),
                 QStringLiteral("08000010: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n"
                                "08000020: 10 11 FF FF FF FF FF FF FF FF FF FF FF FF FF FF \r\n"));
        QVERIFY(hex_dump(0, QByteArray()).isEmpty());
    }

    void user_strings_round_trip()
    {
        QTemporaryDir dir;
        // The "sub" folder does not exist yet, so write_user_strings must create it.
        const QString path = dir.filePath(QStringLiteral("sub/User.ini"));
        // A value ending in ',' is stored ending in CR: it must survive the CR LF line end.
        const QStringList strings = {QStringLiteral("abc"), QStringLiteral("x,"), QStringLiteral("名字 Ω")};
        QVERIFY(write_user_strings(path, strings));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        QVERIFY(stored.startsWith("@CB\r\nY\r\r\n"));
        QCOMPARE(read_user_strings(path), strings);
        // With the folder removed, reading gives three empty strings rather than an empty list.
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
        QCOMPARE(read_user_strings(path), QStringList({QString(), QString(), QString()}));
    }

    void user_settings_under_the_maker_folder()
    {
        // The settings path is built under the user's home folder, ending in the fixed folder and
        // file names checked here.
        QVERIFY(user_settings_path().endsWith(QStringLiteral("/Varnel/DEZAR Urizer/User.ini")));
        QVERIFY(user_settings_path().startsWith(QDir::homePath()));
    }

    // registry_port_numbers takes COM numbers from the data of matching device names, in the order
    // given rather than sorted. Entries whose data has no number after COM are dropped.
    void registry_ports_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("data");
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("the three words") << QStringList{"\\Device\\Serial0", "\\Device\\VCom3", "\\Device\\VCP0", "\\Device\\ProlificSerial1"}
                                         << QStringList{"COM1", "COM7", "COM12", "COM4"} << QList<int>{1, 7, 12, 4};
        // Of these three entries, only the one at 0x... Serial2 is kept, so only COM8 is listed.
        QTest::newRow("other drivers are not listed") << QStringList{"\\Device\\BthModem0", "\\Device\\VCP1", "\\Device\\Serial2"}
                                                      << QStringList{"COM5", "COM6", "COM8"} << QList<int>{8};
        QTest::newRow("data without a number") << QStringList{"\\Device\\Serial0", "\\Device\\Serial1"}
                                               << QStringList{"COMx", "COM"} << QList<int>{};
    }
    void registry_ports()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, data);
        QFETCH(QList<int>, numbers);
        QList<RegistryPort> values;
        for (int i = 0; i < names.size(); ++i)
            values << RegistryPort{names[i], data[i]};
        QCOMPARE(registry_port_numbers(values), numbers);
    }

    // 600 matching entries are cut down to max_listed_ports.
    void registry_list_is_bounded()
    {
        QList<RegistryPort> values;
        for (int i = 0; i < 600; ++i)
            values << RegistryPort{QStringLiteral("\\Device\\Serial%1").arg(i), QStringLiteral("COM%1").arg(i)};
        QCOMPARE(registry_port_numbers(values).size(), max_listed_ports);
    }

    // Elapsed time is taken as milliseconds here: 121880 bytes left * 1100 ms / 1000 bytes =
    // 134068 ms, rounded up to 135 s. With nothing done yet, or everything done, the result is 0.
    void remaining_time()
    {
        QCOMPARE(remaining_seconds(0, 1000, 0), 0);
        QCOMPARE(remaining_seconds(1000, 122880, 1100), 135); // 134.07 s rounded up
        QCOMPARE(remaining_seconds(61440, 122880, 60000), 60);
        QCOMPARE(remaining_seconds(122880, 122880, 130000), 0);
    }

    // The 12-byte header of the main dialog's DOWNLOAD: 16-bit values low byte first.
    void download_header_layout_data()
    {
        // bootloader selects whether target_image places the image for the bootloader program or
        // where the file put it.
        QTest::addColumn<bool>("bootloader");
        QTest::addColumn<QByteArray>("header");
        // start 0x100 bytes = 0x80 words; length 6; word count 3; CRC-16/XMODEM 0xE3F1.
        QTest::newRow("image where the file put it") << false << bytes("800006000000030" "0f1e30000");
        // Only the leading start field differs from the row above; length, word count and CRC stay
        // the same.
        QTest::newRow("bootloader program") << true << bytes("007806000000030" "0f1e30000");
    }
    void download_header_layout()
    {
        QFETCH(bool, bootloader);
        QFETCH(QByteArray, header);
        // Six bytes are placed at program offset 0x100, the start that the header rows encode as
        // 0x80 words.
        const QByteArray text = hex_upper(0x0800) + hex_record(0x100, 0, bytes("DEADBEEF0102")) + hex_end();
        FileOperate file;
        QCOMPARE(file.read_text(text.constData(), size_t(text.size())), 0);
        // The image holds exactly the six loaded bytes, without the 0xFF fill that the reader
        // writes after a short record.
        const TargetImage image = target_image(file, TargetParams(), bootloader);
        QCOMPARE(image.bytes, bytes("DEADBEEF0102"));
        QCOMPARE(download_header(image).toHex(), header.toHex());
    }

    void download_image_by_area()
    {
        // The single program byte sits at the odd offset 0x101, and the two NVR bytes sit at NVR
        // offset 0x10.
        const QByteArray text = hex_upper(0x0800) + hex_record(0x101, 0, bytes("AA")) + hex_upper(0x1FFF) +
                                hex_record(0x8210, 0, bytes("BBCC")) + hex_end();
        FileOperate file;
        QCOMPARE(file.read_text(text.constData(), size_t(text.size())), 0);
        TargetParams params;
        const TargetImage program = target_image(file, params, false);
        // 0x100 / 2 = 0x80 words. The image starts at the even offset before 0x101 and ends at the
        // program range's end, 0x102.
        QCOMPARE(program.start_words, uint16_t(0x80));
        QCOMPARE(program.bytes, bytes("FFAA")); // from the even offset before it
        // Setting nvr to 1 selects the NVR area, so 0x10 / 2 = 8 words.
        params.nvr = 1;
        const TargetImage nvr = target_image(file, params, false);
        QCOMPARE(nvr.start_words, uint16_t(8));
        QCOMPARE(nvr.bytes, bytes("BBCC"));
        // A reader that loaded nothing yields an empty image.
        QVERIFY(target_image(FileOperate(), params, false).bytes.isEmpty());
    }
};

OMBREL_TEST_MAIN(TestBrixProtocol)
#include "test_brix_protocol.moc"
