// What the options of a package or an encrypted file read back as: the import summary's
// lines from the record, and the options an encrypted file's header opens the dialog on.
#include <QtTest>

#include "config/chip_family.h"
#include "option_setup.h"
#include "options/flash_record.h"
#include "options/keyed_options.h"
#include "options/otp_record.h"
#include "options/package_summary.h"
#include "options/record_bytes.h"
#include "record_patches.h"
#include "support/test_home.h"

class TestPackageOptions : public QObject {
    Q_OBJECT
private slots:
    void summary_heading();
    void summary_option_lines_data();
    void summary_option_lines();
    void flash_options_read_back_data();
    void flash_options_read_back();
    void otp_options_read_back();
};

// An empty patch list gives a plain record. The first seven lines are a blank line, two fixed
// heading lines, the file name, both addresses as eight uppercase hex digits after 0x, and the
// checksum in decimal, since 0xBEEF is 48879.
void TestPackageOptions::summary_heading()
{
    const std::vector<unsigned char> record = record_from(QString(), RECORD_SIZE);
    PackageSummaryInput in;
    in.record = record.data();
    in.file_name = QStringLiteral("job.varnel");
    in.start_address = 0x1400;
    in.end_address = 0x1bff;
    in.crc16 = 0xBEEF;
    const QStringList lines = package_summary(in, chip_family(5));
    QCOMPARE(lines.mid(0, 7), (QStringList{QString(), "配置文件导入成功", "配置文件信息如下:", "文件名:job.varnel",
                                           "起始地址:0x00001400", "末尾地址:0x00001BFF", "校验码:48879"}));
}

void TestPackageOptions::summary_option_lines_data()
{
    // The rows give the chip type, the patches that record_from applies to the record, the
    // burn_times_add flag, and the summary lines after the heading joined with "|".
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("burn_times_add");
    QTest::addColumn<QString>("lines");
    QTest::newRow("nothing chosen") << 5 << "" << false << "Flash扇区不擦除|NVR扇区不擦除";
    QTest::newRow("auto burn, chip decryption, full erase")
        << 5 << "10:18 170:80 173:02" << false << "有自动烧录|有加密烧录|芯片解密|Flash扇区全擦";
    QTest::newRow("temperature calibration")
        << 5 << "10:04 14:00001a00 173:02" << false << "有温度校准|温度校准地址:0x1a00|Flash扇区全擦";
    QTest::newRow("custom erase") << 5 << "182:0102 207:04" << false
                                  << "Flash扇区自定义擦除:0,9|NVR扇区自定义擦除:2";
    QTest::newRow("user data area, erase after failure")
        << 5 << "170:20 173:1a" << false << "Flash扇区全擦|烧录操作失败后擦除Flash扇区|有用户数据区擦除|有用户数据区烧录";
    QTest::newRow("burn limit, added")
        << 5 << "10:80 173:02 271:0064 273:00c8 275:012c 277:0190" << true
        << "Flash扇区全擦|有烧录次数限制|通道一最大烧录个数为:100|通道二最大烧录个数为:200|"
           "通道三最大烧录个数为:300|通道四最大烧录个数为:400|剩余烧录次数累加";
    // Mask 000000f6 clears bits 0 and 3 and lists blocks 0 and 3, while ff clears none and lists
    // no block. A cleared bit therefore marks a protected block.
    QTest::newRow("protection of blocks 0 and 3")
        << 5 << "173:06 174:01 175:000000f6" << false
        << "Flash扇区全擦|有读写保护等级设置|读保护等级为:1|写保护block区：0,3";
    QTest::newRow("protection of no block")
        << 5 << "173:06 175:000000ff" << false << "Flash扇区全擦|有读写保护等级设置|读保护等级为:0|写保护block区：无";
    QTest::newRow("custom data, one word, stepping")
        << 5 << "22:20 25:00001000 29:04 31:01020304 63:0a0b0c0d 159:00000001 173:02" << false
        << "Flash扇区全擦|有自定义数据烧录|自定义数据起始地址00001000|共4个字节自定义数据|"
           "通道一自定义数据:|数据1:01H,02H,03H,04H|通道二自定义数据:|数据1:0aH,0bH,0cH,0dH|"
           "通道三自定义数据:|数据1:00H,00H,00H,00H|通道四自定义数据:|数据1:00H,00H,00H,00H|"
           "有自定义数据自加|自定义数据步进值为:0x00000001";
    // For the six-byte entry, the two low bytes of the word at 35 (aa, bb) come first, followed by
    // the four bytes at 31.
    QTest::newRow("six-byte custom data entry")
        << 6 << "22:20 25:00000400 29:06 31:11223344 35:0000aabb 173:02" << false
        << "Flash扇区全擦|有自定义数据烧录|自定义数据起始地址00000400|共6个字节自定义数据|"
           "通道一自定义数据:|数据1:aaH,bbH,11H,22H,33H,44H|通道二自定义数据:|数据1:00H,00H,00H,00H,00H,00H|"
           "通道三自定义数据:|数据1:00H,00H,00H,00H,00H,00H|通道四自定义数据:|数据1:00H,00H,00H,00H,00H,00H";
    // The two OTP rows differ only in the 22:01 patch, which turns the 5.0 % accuracy into 3.0 %.
    QTest::newRow("OTP frequency calibration, trimmed: 3.0 %")
        << 1 << "10:02 20:0030 22:01 163:04" << false << "有频率校准|频率校准精度为:3.0%|频率校准地址:0030";
    QTest::newRow("OTP frequency calibration, untrimmed: 5.0 %")
        << 1 << "10:02 20:0030 163:04" << false << "有频率校准|频率校准精度为:5.0%|频率校准地址:0030";
    QTest::newRow("OTP band gap, voltage calibration, CRC burn")
        << 1 << "22:10 170:0c 284:01f0" << false << "有BG校准|BG校准地址为:0x1f0|有电压校准|有校验码烧录";
    QTest::newRow("OTP custom temperature, encrypted burn")
        << 1 << "10:08 170:02 171:19" << false << "有加密烧录|加密烧录|有温度校准环境温度|校准环境温度:25";
    QTest::newRow("debug port, resets, SRAM") << 7 << "173:02 198:98 279:40" << false
                                              << "Flash扇区全擦|调试口打开|BOR软件复位关闭|硬件复位开启|SRAM升序检测";
    QTest::newRow("voice data") << 9 << "173:02 287:000003e8 291:05" << false
                                << "Flash扇区全擦|语音数据区操作|语音文件大小:1000|语音数据区有全擦|语音数据区有烧录";
}

// The voice size at 287 is preset to ffffffff, so voice lines appear only when a row patches 287
// itself, as the voice data row does. The seven heading lines are skipped.
void TestPackageOptions::summary_option_lines()
{
    QFETCH(int, chip_type);
    QFETCH(QString, record);
    QFETCH(bool, burn_times_add);
    QFETCH(QString, lines);
    // Voice off unless the row says otherwise.
    const std::vector<unsigned char> r = record_from(QStringLiteral("287:ffffffff ") + record, RECORD_SIZE);
    PackageSummaryInput in;
    in.record = r.data();
    in.burn_times_add = burn_times_add;
    QCOMPARE(package_summary(in, chip_family(chip_type)).mid(7).join(QLatin1Char('|')), lines);
}

void TestPackageOptions::flash_options_read_back_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<QString>("chip_name");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("encrypt_burn");
    QTest::addColumn<bool>("chip_encrypt");
    QTest::newRow("every carried option, encrypted burn")
        << 3 << "ZKB-2002"
        << "burn=0;verify=1;auto_burn=1;encrypt_burn=1;temp_calibration=1;temp_address=0x1F00;burn_limit=1;"
           "burn_count=300;burn_add=1;custom_data=1;custom_length_index=2;custom_address=0x3000;"
           "word1=0x11223344;word32=0x55667788"
        << true << false;
    QTest::newRow("chip encryption of a family without encrypted burn")
        << 5 << "ZKC-3001" << "chip_encrypt=1;custom_data=1;custom_length_index=8" << false << true;
    // The six-byte entry on chip type 6 must keep its custom_length_index through the round trip.
    QTest::newRow("six-byte entry") << 6 << "ZKD-4001" << "custom_data=1;custom_length_index=1" << false << false;
}

// The header written from the options reads back into options that write the same header.
void TestPackageOptions::flash_options_read_back()
{
    QFETCH(int, chip_type);
    QFETCH(QString, chip_name);
    QFETCH(QString, setup);
    QFETCH(bool, encrypt_burn);
    QFETCH(bool, chip_encrypt);
    FlashChip chip;
    chip.chip_type = chip_type;
    chip.chip_name = chip_name;
    FlashOptions written;
    // The setup string sets the written options, and they are encoded into a zeroed header for
    // this chip.
    apply_flash_setup(written, setup);
    std::vector<unsigned char> header(RECORD_SIZE, 0);
    encode_flash_keyed(written, chip, header.data());

    FlashOptions read;
    // Read back with the family of this chip type and name. encrypt_burn and chip_encrypt must
    // return as each row expects: family 5 returns chip_encrypt while family 3 returns
    // encrypt_burn.
    flash_options_from_keyed(header.data(), chip_family(chip_type, chip_name), read);
    QCOMPARE(read.encrypt_burn, encrypt_burn);
    QCOMPARE(read.chip_encrypt, chip_encrypt);
    QCOMPARE(read.custom_length_index, written.custom_length_index);
    std::vector<unsigned char> again(RECORD_SIZE, 0);
    // Encoding what was read back must reproduce the header's option bytes, so nothing the header
    // carries is lost or changed in reading.
    encode_flash_keyed(read, chip, again.data());
    // Bytes 4..157: what the file keeps of the options (the rest it zeroes).
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(again.data()) + 4, 154).toHex(),
             QByteArray(reinterpret_cast<const char *>(header.data()) + 4, 154).toHex());
}

// The OTP header takes no chip. The channels must come back equal to those written, and encoding
// them again must give the same bytes 4 to 157 as the first header.
void TestPackageOptions::otp_options_read_back()
{
    OtpOptions written;
    apply_otp_setup(written, "burn=1;verify=0;auto_burn=1;encrypt_burn=1;vpp_calibration=1;temp_calibration=1;"
                             "temp_address=0x1F00;fre_calibration=1;fre_address=0x30;accuracy=1;accuracy_index=3;"
                             "burn_limit=1;burn_count=77;burn_add=1;custom_data=1;custom_address=0x1000;step=1;"
                             "ch1=01,02,03;ch2=04,05,06;ch3=07,08,09;ch4=0a,0b,0c");
    std::vector<unsigned char> header(RECORD_SIZE, 0);
    encode_otp_keyed(written, header.data());
    OtpOptions read;
    otp_options_from_keyed(header.data(), read);
    QCOMPARE(read.channels, written.channels);
    std::vector<unsigned char> again(RECORD_SIZE, 0);
    encode_otp_keyed(read, again.data());
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(again.data()) + 4, 154).toHex(),
             QByteArray(reinterpret_cast<const char *>(header.data()) + 4, 154).toHex());
}

OMBREL_TEST_MAIN(TestPackageOptions)
#include "test_package_options.moc"
