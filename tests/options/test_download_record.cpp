// What a download does to the offline record: the window's checks and bytes, the worker's
// bytes (names, check bytes, banks, counters, seal), the voice header and the command
// header fields.
#include <QtTest>

#include "config/chip_settings.h"
#include "image/image_buffer.h"
#include "image/image_crc.h"
#include "options/download_checks.h"
#include "options/download_record.h"
#include "options/flash_form.h"
#include "options/header_fields.h"
#include "options/offline_buffers.h"
#include "options/option_fields.h"
#include "options/record_bytes.h"
#include "options/temp_firmware.h"
#include "options/voice_header.h"
#include "record_patches.h"
#include "support/test_home.h"

#include <vector>

class TestDownloadRecord : public QObject {
    Q_OBJECT
private slots:
    void window_checks_data();
    void window_checks();
    void temperature_address_the_dialog_accepts_data();
    void temperature_address_the_dialog_accepts();
    void window_bytes_data();
    void window_bytes();
    void names_cut_at_whole_characters_data();
    void names_cut_at_whole_characters();
    void check_bytes_data();
    void check_bytes();
    void banks_data();
    void banks();
    void counter_addition_data();
    void counter_addition();
    void voice_header_data();
    void voice_header();
    void header_fields_data();
    void header_fields();
    void temperature_firmware_data();
    void temperature_firmware();
};

namespace {

// Compares the record with "offset:hexbytes" expectations.
void expect_bytes(const std::vector<unsigned char> &r, const QString &expected)
{
    // Each part is a decimal offset and lowercase hex bytes. toHex gives lowercase, so
    // expectations written in uppercase never match.
    const QStringList parts = expected.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        const int colon = p.indexOf(QLatin1Char(':'));
        const int offset = p.left(colon).toInt();
        const QByteArray want = p.mid(colon + 1).toLatin1();
        const QByteArray got = QByteArray(reinterpret_cast<const char *>(r.data()) + offset, want.size() / 2).toHex();
        QVERIFY2(got == want, qPrintable(QStringLiteral("byte %1: %2, expected %3").arg(offset).arg(got, want)));
    }
}

// An image array of its own, 0xFF where nothing was loaded.
struct Image {
    // Bytes that no row loads stay 0xFF, the value of unloaded image memory.
    std::vector<unsigned char> bytes = std::vector<unsigned char>(IMAGE_DATA_SIZE, 0xFF);
    ImageBuffer record;

    // record points into bytes and treats the end as inclusive: Image(0, 0x7FF) has length 0x800
    // and 0x400 words.
    Image(std::uint32_t start, std::uint32_t end)
    {
        record.data = bytes.data();
        record.state = IMAGE_USABLE;
        record.start_address = start;
        record.end_address = end;
        record.length = end + 1 - start;
        record.word_count = record.length / 2;
    }
    // The pointer is cleared in the destructor body, which runs before either member is destroyed,
    // so record's own destruction sees no pointer into bytes.
    ~Image() { record.data = nullptr; }
};

ChipSettings chip_of(int chip_type, const QString &name = QString(), unsigned code_size = 0x20000)
{
    // Only type, name and code size vary between tests; memory width stays at 8 unless a test sets
    // it.
    ChipSettings c;
    c.chip_type = chip_type;
    c.chip_name = name;
    c.code_size = code_size;
    c.memory_width = 8;
    return c;
}

} // namespace

void TestDownloadRecord::window_checks_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<uint>("memory");
    QTest::addColumn<uint>("start");
    QTest::addColumn<uint>("end");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("data_area");
    QTest::addColumn<QString>("key");

    // Byte 10: bit 0 burn, bit 2 temperature calibration (bit 1 OTP frequency calibration).
    QTest::newRow("flash: temperature inside the program") << 5 << 0x8000u << 0u << 0x7FFu << "10:05 14:00000100"
                                                           << false << "OPERATION_TIPS/tem_ca_over";
    QTest::newRow("flash: temperature right after it") << 5 << 0x8000u << 0u << 0x7FFu << "10:05 14:00000800" << false
                                                       << "";
    // With the burn bit clear, a temperature address inside the program is not refused.
    QTest::newRow("flash: inside, but no burning") << 5 << 0x8000u << 0u << 0x7FFu << "10:04 14:00000100" << false
                                                   << "";
    // The temperature word at ...DEFC lies in the last word of a program ending at 0x1DEFF, while
    // ...DF00 lies past it.
    QTest::newRow("flash window: chip address inside") << 2 << 0x1E000u << 0u << 0x1DEFFu << "10:05 14:0801defc"
                                                       << false << "OPERATION_TIPS/tem_ca_over";
    QTest::newRow("flash window: chip address after") << 2 << 0x1E000u << 0u << 0x1DEFFu << "10:05 14:0801df00"
                                                      << false << "";
    // Byte 22 bit 5 custom data, address at 25..28, byte 29 its bytes per chip.
    QTest::newRow("custom data ending inside the program") << 2 << 0x1E000u << 0u << 0x1DF03u
                                                           << "10:01 22:20 25:0801df00 29:08" << false
                                                           << "OPERATION_TIPS/custom_add_over";
    QTest::newRow("custom data after the program") << 2 << 0x1E000u << 0u << 0x1DEFFu << "10:01 22:20 25:0801df00 29:08"
                                                   << false << "";
    // The program starts at 0x200. Eight bytes at 0x1FC cover 0x1FC to 0x203 and reach into the
    // program, while eight at 0x1F8 end at 0x1FF.
    QTest::newRow("custom data reaching into its start") << 5 << 0x8000u << 0x200u << 0x7FFu
                                                         << "10:01 22:20 25:000001fc 29:08" << false
                                                         << "OPERATION_TIPS/custom_add_over";
    QTest::newRow("custom data just before its start") << 5 << 0x8000u << 0x200u << 0x7FFu
                                                       << "10:01 22:20 25:000001f8 29:08" << false << "";
    // When the custom data goes to the data area, its address is not judged against the program.
    QTest::newRow("custom data in the data area") << 5 << 0x8000u << 0u << 0x7FFu << "10:01 22:20 25:00000100 29:04"
                                                  << true << "";
    // Temperature and custom data both conflict here, and only the temperature key is returned.
    QTest::newRow("temperature is named first") << 5 << 0x8000u << 0u << 0x7FFu
                                                << "10:05 14:00000100 22:20 25:00000100 29:04" << false
                                                << "OPERATION_TIPS/tem_ca_over";
    // OTP: temperature at 16..17, frequency at 20..21, band gap at 284..285 (byte 170 bit 3),
    // custom data at 27..28 with byte 29 bytes; memory of 8 KiB.
    QTest::newRow("OTP: temperature at the last word") << 1 << 0x2000u << 0u << 0xFFFu << "10:05 16:1ffc" << false << "";
    QTest::newRow("OTP: temperature beyond the memory") << 1 << 0x2000u << 0u << 0xFFFu << "10:04 16:1ffd" << false
                                                        << "OPERATION_TIPS/tem_ca_over";
    // Byte 10 0x03 is burn plus frequency calibration. Frequency at 0x20 inside program 0..0xFFF
    // is refused with burning, and passes without it.
    QTest::newRow("OTP: frequency inside the program") << 1 << 0x2000u << 0u << 0xFFFu << "10:03 20:0020" << false
                                                       << "OPERATION_TIPS/f_ca_over";
    QTest::newRow("OTP: frequency inside, no burning") << 1 << 0x2000u << 0u << 0xFFFu << "10:02 20:0020" << false
                                                       << "";
    // Byte 170 bit 3 switches band-gap calibration on; its address 0x0100 lies inside the program.
    QTest::newRow("OTP: band gap inside the program") << 1 << 0x2000u << 0u << 0xFFFu << "10:01 170:08 284:0100"
                                                      << false << "OPERATION_TIPS/bg_ca_over";
    // Eight bytes from 0x1FF8 end at 0x1FFF, the last byte of 8 KiB. From 0x1FF9 they overrun and
    // are refused even with byte 10 empty.
    QTest::newRow("OTP: custom data to the last byte") << 1 << 0x2000u << 0u << 0xFFFu << "10:01 22:20 27:1ff8 29:08"
                                                       << false << "";
    QTest::newRow("OTP: custom data beyond the memory") << 1 << 0x2000u << 0u << 0xFFFu << "22:20 27:1ff9 29:08"
                                                        << false << "OPERATION_TIPS/custom_add_over";
    // Four bytes from 0xFFE cover 0xFFE to 0x1001 and overlap the program's last two bytes.
    QTest::newRow("OTP: custom data inside the program") << 1 << 0x2000u << 0u << 0xFFFu << "10:01 22:20 27:0ffe 29:04"
                                                         << false << "OPERATION_TIPS/custom_add_over";
}

void TestDownloadRecord::window_checks()
{
    QFETCH(int, chip_type);
    QFETCH(uint, memory);
    QFETCH(uint, start);
    QFETCH(uint, end);
    QFETCH(QString, record);
    QFETCH(bool, data_area);
    QFETCH(QString, key);
    Image image(start, end);
    const auto r = record_from(record, RECORD_SIZE);
    // The memory column becomes the chip's code size, against which the memory-limit checks run.
    QCOMPARE(download_record_check(r.data(), chip_of(chip_type, QString(), memory), image.record, data_area), key);
}

void TestDownloadRecord::temperature_address_the_dialog_accepts_data()
{
    QTest::addColumn<uint>("program_end");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("dialog_accepts");
    QTest::addColumn<bool>("download_refuses");
    // The flash dialog takes the temperature address of chip type 2 as an offset into the
    // flash window, up to 0x1DFFF; the download must judge that same value.
    QTest::newRow("last word of the program") << 0x1DEFFu << "1DEFC" << true << true;
    QTest::newRow("first word after it") << 0x1DEFFu << "1DF00" << true << false;
    QTest::newRow("highest accepted, program to the end") << 0x1DFFFu << "1DFFC" << true << true;
    QTest::newRow("highest accepted, program short of it") << 0x1DFFBu << "1DFFC" << true << false;
    QTest::newRow("first word of the program") << 0x1DEFFu << "0" << true << true;
    QTest::newRow("beyond the window: the dialog refuses") << 0x1DEFFu << "1E000" << false << false;
}

void TestDownloadRecord::temperature_address_the_dialog_accepts()
{
    QFETCH(uint, program_end);
    QFETCH(QString, typed);
    QFETCH(bool, dialog_accepts);
    QFETCH(bool, download_refuses);
    std::uint32_t address = 0;
    // The value the dialog parsed is the one written into the record, so both sides judge the same
    // number.
    QCOMPARE(valid_flash_temp_address(chip_family(2, QStringLiteral("ZKA-1002B")), typed, address), dialog_accepts);
    if (!dialog_accepts)
        return;
    Image image(0, program_end);
    // 0x05 turns on burning and temperature calibration. The address goes into bytes 14 to 17
    // big-endian.
    auto r = record_from(QStringLiteral("10:05"), RECORD_SIZE);
    put_be32(r.data() + 14, address);
    const QString key = download_record_check(r.data(), chip_of(2, QStringLiteral("ZKA-1002B"), 0x1E000),
                                              image.record, false);
    QCOMPARE(key, download_refuses ? QStringLiteral("OPERATION_TIPS/tem_ca_over") : QString());
}

void TestDownloadRecord::window_bytes_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("fre_trim");
    QTest::addColumn<bool>("crc_sign");
    QTest::addColumn<int>("vdd_code");
    QTest::addColumn<bool>("handler");
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // Catalogue values of every row: IDEnable on, IDCode 0x1234, FreTrimDif 3,
    // FreCommendData 7, OnOffDelay480 off; program CRC 0xBEEF.
    QTest::newRow("flash") << 5 << 8 << false << true << 50 << true << true << "22:30 170:00 171:0000 286:00"
                           << "22:ad 23:beef 164:beef 166:1234 168:03 169:07 170:01 171:ffff 286:01";
    // No handler and no customer here: byte 22 goes from 0xFF to 0x66 and byte 286 is cleared.
    QTest::newRow("flash, normal mode, no customer") << 7 << 8 << true << false << 50 << false << false
                                                     << "22:ff 286:01" << "22:66 286:00";
    // OTP: bit 0 of byte 22 is the trim flag, VPP calibration (bit 4) stays as the dialog set
    // it; 1.5 V supply sets byte 170 bit 4; custom temperature (171..172) stays.
    QTest::newRow("OTP byte-wide at 1.5 V") << 1 << 8 << true << false << 15 << false << false
                                            << "10:01 22:10 159:ffffffff 170:08 171:1905 173:aaaaaaaa 207:aa 279:00"
                                            << "10:21 13:08 22:15 159:00000000 170:19 171:1905 173:00000000 207:00 "
                                               "279:0f";
    QTest::newRow("OTP word-wide at 5 V") << 1 << 16 << false << true << 50 << false << false << "10:21 22:00"
                                          << "10:01 13:08 22:84 170:01";
}

void TestDownloadRecord::window_bytes()
{
    QFETCH(int, chip_type);
    QFETCH(int, width);
    QFETCH(bool, fre_trim);
    QFETCH(bool, crc_sign);
    QFETCH(int, vdd_code);
    QFETCH(bool, handler);
    QFETCH(bool, customer);
    QFETCH(QString, before);
    QFETCH(QString, after);
    // All rows use 8 KiB of code and the same catalogue values, so only the columns change the
    // result.
    ChipSettings chip = chip_of(chip_type, QString(), 0x2000);
    chip.memory_width = width;
    chip.FreTrim = fre_trim;
    chip.Crcsign = crc_sign;
    chip.vdd_code = vdd_code;
    chip.IDEnable = true;
    chip.IDCode = 0x1234;
    chip.FreTrimDif = 3;
    chip.FreCommendData = 7;
    Image image(0, 0xFF);
    // The CRC is set directly, so the rows can name it without computing it from the image.
    image.record.crc16 = 0xBEEF;
    auto r = record_from(before, RECORD_SIZE);
    complete_record_in_window(r.data(), chip, image.record, handler, customer);
    expect_bytes(r, after);
}

void TestDownloadRecord::names_cut_at_whole_characters_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("chip_field");
    QTest::addColumn<QByteArray>("file_field");
    // Each character is three bytes in UTF-8, so 17 take 51 bytes. With "x" they fill the 52-byte
    // file field exactly; one more such character would need 54 bytes.
    const QString cjk17 = QString(17, QChar(0x7A0B)); // 17 three-byte characters: 51 bytes
    QTest::newRow("short names, zero padded") << "ZKA-1002" << "a.hex" << QByteArray("ZKA-1002\0\0\0", 11)
                                              << QByteArray("a.hex") + QByteArray(47, '\0');
    QTest::newRow("cut at the field's end") << "ABCDEFGHIJKL" << cjk17 + "x" << QByteArray("ABCDEFGHIJK")
                                            << (cjk17 + "x").toUtf8();
    // "ABCDEFGHIJ" plus é is 12 bytes, so the two-byte é is dropped whole and one zero pads the
    // chip field. Likewise the 18th wide character is dropped from the file name, leaving one
    // zero.
    QTest::newRow("no half character") << "ABCDEFGHIJ" + QString(QChar(0xE9)) << cjk17 + QChar(0x7A0B)
                                       << QByteArray("ABCDEFGHIJ\0", 11) << cjk17.toUtf8() + QByteArray(1, '\0');
}

void TestDownloadRecord::names_cut_at_whole_characters()
{
    QFETCH(QString, chip);
    QFETCH(QString, file);
    QFETCH(QByteArray, chip_field);
    QFETCH(QByteArray, file_field);
    // The 0xEE fill makes bytes 207 and 271, just outside the two fields, show that nothing was
    // written past them.
    auto r = record_from(QString(), RECORD_SIZE, 0xEE);
    put_chip_name(r.data(), chip);
    put_text_field(r.data(), file);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(r.data()) + 208, 11), chip_field);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(r.data()) + 219, 52), file_field);
    QCOMPARE(r[207], quint8(0xEE));
    QCOMPARE(r[271], quint8(0xEE));
}

void TestDownloadRecord::check_bytes_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<uint>("start");
    QTest::addColumn<QByteArray>("voice");
    QTest::addColumn<QString>("after");
    // Program 01..08; references computed apart from this code with a bitwise CRC-8.
    QTest::newRow("flash from 0") << 5 << 0u << QByteArray() << "292:d700 294:ffffffff 298:0000";
    QTest::newRow("program of an image that starts late") << 5 << 0x100u << QByteArray() << "292:7000";
    QTest::newRow("voice chips: voice data") << 9 << 0u << QByteArray::fromHex("aabbcc") << "292:d749";
    QTest::newRow("voice chips without voice") << 9 << 0u << QByteArray() << "292:d71f";
    // Banked flash: one check byte per 0x8000-byte bank over its start, length and data.
    QTest::newRow("banked, across the first boundary") << 7 << 0x7FFCu << QByteArray() << "292:7500 300:b3270000";
    QTest::newRow("banked, one bank") << 7 << 0u << QByteArray() << "292:d700 300:0f000000";
    // These families get 292 and 298 cleared and 294 set to 0xFFFFFFFF, the same values the flash
    // row has there.
    QTest::newRow("families without check bytes") << 3 << 0u << QByteArray() << "292:0000 294:ffffffff 298:0000";
    QTest::newRow("OTP") << 1 << 0u << QByteArray() << "292:0000";
}

void TestDownloadRecord::check_bytes()
{
    QFETCH(int, chip_type);
    QFETCH(uint, start);
    QFETCH(QByteArray, voice);
    QFETCH(QString, after);
    // The program is the eight bytes 01 to 08 at start, so the expected check bytes depend only on
    // start and chip type.
    Image image(start, start + 7);
    for (int i = 0; i < 8; ++i)
        image.bytes[start + std::size_t(i)] = static_cast<unsigned char>(i + 1);
    if (start > 0)
        image.bytes[0] = 0x55; // outside the used area
    ChipSettings chip = chip_of(chip_type);
    // The prefilled 0xEE and zero bytes make every byte the two calls write show up as changed.
    auto r = record_from(QStringLiteral("292:eeee 294:00000000 298:eeee 300:eeeeeeee"), RECORD_SIZE);
    // The head is filled first, and the check bytes are then written over it.
    fill_record_head(r.data(), chip, image.record);
    put_check_bytes(r.data(), chip_type, image.record, reinterpret_cast<const unsigned char *>(voice.constData()),
                    std::uint32_t(voice.size()));
    expect_bytes(r, after);
}

void TestDownloadRecord::banks_data()
{
    QTest::addColumn<uint>("start");
    QTest::addColumn<uint>("length");
    QTest::addColumn<QString>("banks"); // start:length of each bank, hex
    // Banks are 0x8000 bytes, four of them covering 128 KiB. For start 0x7000 and length 0x3000
    // the program ends at 0x9FFF, so bank 0 holds 0x1000 bytes and bank 1 holds 0x2000. A bank
    // left untouched keeps its own start and length 0.
    QTest::newRow("the whole 128 KiB") << 0u << 0x20000u << "0:8000 8000:8000 10000:8000 18000:8000";
    QTest::newRow("across the first boundary") << 0x7000u << 0x3000u << "7000:1000 8000:2000 10000:0 18000:0";
    QTest::newRow("starting in the second bank") << 0x9000u << 0x100u << "0:0 9000:100 10000:0 18000:0";
    QTest::newRow("ending at a boundary") << 0u << 0x8000u << "0:8000 8000:0 10000:0 18000:0";
}

void TestDownloadRecord::banks()
{
    QFETCH(uint, start);
    QFETCH(uint, length);
    QFETCH(QString, banks);
    QStringList got;
    for (const ProgramBank &b : program_banks(start, length))
        got << QString::number(b.start, 16) + QLatin1Char(':') + QString::number(b.length, 16);
    QCOMPARE(got.join(QLatin1Char(' ')), banks);
}

void TestDownloadRecord::counter_addition_data()
{
    QTest::addColumn<QString>("record");   // byte 10 and the four counts at 271
    QTest::addColumn<QByteArray>("reply"); // four counts and the stored CRC
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("modbus");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("after");
    // The loaded image has CRC 0x1111 and MODBUS form 0x2222.
    const QByteArray left = QByteArray::fromHex("000a00010000ea60");
    const QByteArray crc = QByteArray::fromHex("1111");
    // 0xEA56 + 10 = 0xEA60 = 60000, which is still allowed. The other three counts add up to 2, 2
    // and 60000.
    QTest::newRow("60000 accepted") << "10:80 271:ea56000100020000" << left + crc << true << true << ""
                                    << "271:ea6000020002ea60";
    // 0xEA57 + 10 = 60001 is over the limit. The error leaves the record as it was.
    QTest::newRow("60001 refused, nothing written") << "10:80 271:ea57000100020000" << left + crc << true << true
                                                     << "COMMUNICATION_ERROR/burn_times_dayu_6000"
                                                     << "271:ea57000100020000";
    // 1 + 0xFFFF would wrap to 0 in 16 bits; it is refused rather than stored.
    QTest::newRow("no wrap past 16 bits") << "10:80 271:0001000100010001" << QByteArray::fromHex("ffffffffffffffff1111")
                                          << true << true << "COMMUNICATION_ERROR/burn_times_dayu_6000"
                                          << "271:0001000100010001";
    // Choosing replace, switching off the burn-count limit (byte 10 bit 7), or a stored CRC of
    // another program (0x3333) each leave the counts alone and give no error.
    QTest::newRow("replace chosen") << "10:80 271:0001000100010001" << left + crc << false << true << ""
                                    << "271:0001000100010001";
    QTest::newRow("no burn-count limit") << "10:00 271:0001000100010001" << left + crc << true << true << ""
                                         << "271:0001000100010001";
    QTest::newRow("another program in the programmer") << "10:80 271:0001000100010001"
                                                        << left + QByteArray::fromHex("3333") << true << true << ""
                                                        << "271:0001000100010001";
    // Stored CRC 0x2222 matches the MODBUS form, so the counts add: 1+10=0x0B, 1+1=2, 1+0=1 and
    // 1+2=3.
    QTest::newRow("the MODBUS form of this program") << "10:80 271:0001000100010001"
                                                     << QByteArray::fromHex("000a0001000000022222") << true << true
                                                     << "" << "271:000b000200010003";
    // Without Crcsign the MODBUS form is not computed: its 0xFFFF must not match an
    // erased programmer's 0xFFFF.
    QTest::newRow("an erased programmer") << "10:80 271:0001000100010001" << QByteArray::fromHex("ffffffffffffffffffff")
                                          << true << false << "" << "271:0001000100010001";
}

void TestDownloadRecord::counter_addition()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, reply);
    QFETCH(bool, add);
    QFETCH(bool, modbus);
    QFETCH(QString, key);
    QFETCH(QString, after);
    // The reply rows must be exactly as long as the parser expects.
    QCOMPARE(reply.size(), STORED_COUNTERS_REPLY);
    Image image(0, 3);
    image.record.crc16 = 0x1111;
    // Without the MODBUS form, crc16_modbus holds 0xFFFF, the value the erased-programmer row
    // would otherwise match.
    image.record.crc16_modbus = modbus ? 0x2222 : 0xFFFF;
    auto r = record_from(record, RECORD_SIZE);
    const StoredCounters stored = parse_stored_counters(reinterpret_cast<const unsigned char *>(reply.constData()));
    QCOMPARE(add_stored_counters(r.data(), stored, add, image.record, modbus), key);
    expect_bytes(r, after);
}

void TestDownloadRecord::voice_header_data()
{
    QTest::addColumn<uint>("length");
    QTest::addColumn<bool>("tail_crc");
    QTest::newRow("short") << 3u << false;
    QTest::newRow("exactly the main area") << 0x3FC00u << false;
    // Past the 0x3FC00-byte main area a tail CRC is also stored: length 0x3FC01 gives a tail of
    // one byte.
    QTest::newRow("one byte more") << 0x3FC01u << true;
}

void TestDownloadRecord::voice_header()
{
    QFETCH(uint, length);
    QFETCH(bool, tail_crc);
    std::vector<unsigned char> voice(0x40000, 0);
    // The pattern makes CRCs over different ranges differ, and the record bytes equal their own
    // index, so any copied byte can be traced to where it came from.
    for (std::size_t i = 0; i < voice.size(); ++i)
        voice[i] = static_cast<unsigned char>(i ^ (i >> 8));
    auto record = record_from(QString(), RECORD_SIZE);
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<unsigned char>(i);
    std::vector<unsigned char> header(RECORD_SIZE, 0);
    start_voice_header(header.data(), record.data());
    complete_voice_header(header.data(), voice.data(), length);

    // The CRC over the first length bytes is stored at both 23 and 164. Byte 510 holds a CRC over
    // the header's first 510 bytes.
    const std::uint16_t crc = crc16_xmodem(voice.data(), length);
    QCOMPARE(get_be16(header.data() + 23), crc);
    QCOMPARE(get_be16(header.data() + 164), crc);
    QCOMPARE(get_be32(header.data() + 1), 0x40000000u);
    QCOMPARE(get_be32(header.data() + 294), 0xFFFFFFFFu);
    const std::uint16_t tail = tail_crc ? crc16_xmodem(voice.data() + 0x3FC00, length - 0x3FC00) : 0;
    QCOMPARE(get_be16(header.data() + 298), tail);
    QCOMPARE(get_be16(header.data() + 510), crc16_xmodem(header.data(), 510));
    // The rest is the record as the download sent it.
    for (int i : {0, 5, 8, 9, 10, 22, 25, 163, 166, 173, 287, 291, 293})
        QCOMPARE(header[std::size_t(i)], record[std::size_t(i)]);
}

void TestDownloadRecord::header_fields_data()
{
    QTest::addColumn<QString>("head"); // record bytes 0..9
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("download");
    QTest::addColumn<QByteArray>("verify");
    // OTP frames carry bytes 1 and 3 of each field: the 16-bit form.
    QTest::newRow("OTP word-wide") << "0:7d000014000000100001" << 16 << QByteArray("0014000000100000")
                                   << QByteArray("0014000000100000");
    QTest::newRow("OTP byte-wide") << "0:41000014000000200001" << 8 << QByteArray("0014000000200000")
                                   << QByteArray("0014000000200000");
    // The download takes bytes 1 to 8 as they stand, so the length reads 0x00008000. The
    // verification writes it in the 16-bit form, 0x8000, in the first two bytes.
    QTest::newRow("flash byte-wide") << "0:44000000000000800005" << 8 << QByteArray("0000000000008000")
                                     << QByteArray("0000000000800000");
    // 128 KiB does not fit the 16-bit form.
    QTest::newRow("flash byte-wide, 128 KiB") << "0:44000000000002000007" << 8 << QByteArray("0000000000020000")
                                              << QByteArray("0000000000020000");
    // Families that count in pages: the verification names the word address's low byte only.
    QTest::newRow("pages, word-wide") << "0:44000005000000100004" << 16 << QByteArray("0000050000001000")
                                      << QByteArray("0000000000100000");
}

void TestDownloadRecord::header_fields()
{
    QFETCH(QString, head);
    QFETCH(int, width);
    QFETCH(QByteArray, download);
    QFETCH(QByteArray, verify);
    const auto r = record_from(head, RECORD_SIZE);
    // The address and byte_sum are joined into one 16-digit hex string, so a row compares both at
    // once.
    auto hex = [](const HeaderFields &f) {
        return (QByteArray(reinterpret_cast<const char *>(f.address.data()), 4) +
                QByteArray(reinterpret_cast<const char *>(f.byte_sum.data()), 4))
            .toHex();
    };
    QCOMPARE(hex(download_header_fields(r.data())), download);
    QCOMPARE(hex(verify_header_fields(r.data(), width)), verify);
}

void TestDownloadRecord::temperature_firmware_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("prepared"); // first bytes after preparing 00 01 02 03 04 05 06 07
    // Type 3 reverses the byte order within each 4-byte word (00 01 02 03 becomes 03 02 01 00) and
    // uses the .ihex name. Type 5 keeps the order and uses .hex.
    QTest::newRow("byte order swapped") << 3 << "ZKB-2001" << "/p/Firmware/ZKB-2001/Temp_demo.ihex"
                                        << QByteArray("0302010007060504");
    QTest::newRow("hex files") << 5 << "ZKC-3001" << "/p/Firmware/ZKC-3001/Temp_demo.hex"
                               << QByteArray("0001020304050607");
    QTest::newRow("model without firmware, type 2") << 2 << "ZKA-1002B" << "" << QByteArray();
    QTest::newRow("model without firmware, type 8") << 8 << "ZKE-5002" << "" << QByteArray();
    // Two models of one type can differ: ZKE-5001 has firmware and ZKE-5002 has none.
    QTest::newRow("its sibling has one") << 8 << "ZKE-5001" << "/p/Firmware/ZKE-5001/Temp_demo.hex"
                                         << QByteArray("0001020304050607");
    QTest::newRow("OTP") << 1 << "ZKO-0810" << "" << QByteArray();
}

void TestDownloadRecord::temperature_firmware()
{
    QFETCH(int, chip_type);
    QFETCH(QString, chip);
    QFETCH(QString, path);
    QFETCH(QByteArray, prepared);
    QCOMPARE(temp_firmware_path(QStringLiteral("/p/Firmware"), chip_type, chip), path);
    // Rows with no prepared bytes test only the path.
    if (prepared.isEmpty())
        return;
    Image firmware(0, 7);
    for (int i = 0; i < 8; ++i)
        firmware.bytes[std::size_t(i)] = static_cast<unsigned char>(i);
    std::uint32_t length = 0;
    QVERIFY(prepare_temp_firmware(firmware.record, chip_type, length));
    // The returned length is the image's length, 8 bytes.
    QCOMPARE(length, 8u);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(firmware.bytes.data()), 8).toHex(), prepared);
    // Longer than the programmer keeps for it: refused.
    Image large(0, TEMP_FIRMWARE_SIZE);
    QVERIFY(!prepare_temp_firmware(large.record, chip_type, length));
}

OMBREL_TEST_MAIN(TestDownloadRecord)
#include "test_download_record.moc"
