// Byte layouts of the offline record, written from plain option values.
#include <QtTest>

#include "option_setup.h"
#include "options/flash_record.h"
#include "options/otp_record.h"
#include "options/record_bytes.h"
#include "options/voice_store.h"
#include "support/test_home.h"

#include <vector>

namespace {

// "@offset=hex" entries preset record bytes, to show which bits a layout leaves alone.
std::vector<unsigned char> preset_record(const QString &preset)
{
    // The record starts as FLASH_ARRAY_SIZE zero bytes before the presets are applied.
    std::vector<unsigned char> record(FLASH_ARRAY_SIZE, 0);
    for (const QString &entry : preset.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // mid(1) drops the '@'. The offset is read in decimal and the byte in hex, so "@170=1f"
        // stores 0x1F at byte 170.
        const QStringList p = entry.mid(1).split(QLatin1Char('='));
        record[p[0].toUInt()] = static_cast<unsigned char>(p[1].toUInt(nullptr, 16));
    }
    return record;
}

QByteArray bytes_at(const std::vector<unsigned char> &record, int offset, int count)
{
    // The bytes come out as lowercase hex, two digits each. One byte 0x61 gives "61", matching the
    // expectation strings.
    return QByteArray(reinterpret_cast<const char *>(record.data()) + offset, count).toHex();
}

// "10,27-30": offsets a row's setup also changes, besides its window.
QList<int> offsets_of(const QString &list)
{
    QList<int> offsets;
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int first = part.section(QLatin1Char('-'), 0, 0).toInt();
        // "27-30" gives 27, 28, 29 and 30. A bare "10" gives only 10.
        const int last = part.contains(QLatin1Char('-')) ? part.section(QLatin1Char('-'), 1).toInt() : first;
        for (int i = first; i <= last; ++i)
            offsets << i;
    }
    return offsets;
}

// The offsets where two records differ, outside [offset, offset + count) and outside the
// offsets the row names besides.
QList<int> stray_changes(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b, int offset,
                         int count, const QString &also)
{
    const QList<int> allowed = offsets_of(also);
    QList<int> changed;
    // Both records come from the same preset size, so every index is valid in both.
    for (int i = 0; i < int(a.size()); ++i)
        if ((i < offset || i >= offset + count) && !allowed.contains(i) && a[std::size_t(i)] != b[std::size_t(i)])
            changed << i;
    return changed;
}

} // namespace

class TestOptionRecords : public QObject {
    Q_OBJECT
private slots:
    void flash_layouts_data();
    void flash_layouts();
    void otp_layouts_data();
    void otp_layouts();
    void custom_length_code_data();
    void custom_length_code();
    void voice_block_names_file();
};

void TestOptionRecords::flash_layouts_data()
{
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<QString>("chip_name");
    QTest::addColumn<int>("channel_mode");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("also"); // the other offsets the setup changes

    // channel_mode defaults to 0 and also to no extra offsets, so most rows give only their
    // window.
    auto row = [](const char *name, bool keyed, int type, const char *chip, const char *preset, const char *setup,
                  int offset, const char *hex, int channel_mode = 0, const char *also = "") {
        QTest::newRow(name) << keyed << type << QString::fromLatin1(chip) << channel_mode
                            << QString::fromLatin1(preset) << QString::fromLatin1(setup) << offset
                            << QByteArray(hex) << QString::fromLatin1(also);
    };
    // Standard layout.
    row("defaults: burn, fixed bit 5, verify", false, 5, "ZKC-3001", "@10=02", "", 10, "61");
    row("option byte, every bit", false, 5, "ZKC-3001", "",
        "temp_calibration=1;encrypt_burn=1;auto_burn=1;burn_limit=1", 10, "fd");
    row("chip encryption sets the encrypt bit", false, 5, "ZKC-3001", "", "chip_encrypt=1;burn=0;verify=0", 10, "28");
    // The address 0x19fc lands big-endian in bytes 14-17. Presets at 13 and 18 are zeroed, and
    // byte 10 changes because temperature calibration is on.
    row("temperature address and zeros", false, 4, "ZKA-1003", "@13=5;@18=7",
        "temp_calibration=1;temp_address=0x19fc", 13, "00000019fc00000000", 0, "10");
    // Preset 0x81 stays set at byte 22. The row's switches add 0x62, giving 0xe3.
    row("byte 22 keeps other bits", false, 5, "ZKC-3001", "@22=81", "blank_check=1;custom_data=1", 22, "e3");
    // Address 0x1000 goes at 25-28 and length code 08 (two words on type 5) at 29, then 0x0f at 30
    // and word 1 big-endian from 31. Byte 22 changes too.
    row("custom data address, code, 0x0F, first word", false, 5, "ZKC-3001", "",
        "custom_data=1;custom_address=0x1000;custom_length_index=2;word1=0x11223344", 25, "00001000080f11223344", 0,
        "22");
    // Word 32 ends at 158: 31 + 32 × 4 = 159. The step is big-endian at 159-162, and preset byte
    // 163 is cleared.
    row("last word, step, byte 163", false, 5, "ZKC-3001", "@163=9", "word32=0xa1b2c3d4;step=0x10", 155,
        "a1b2c3d40000001000");
    // Preset 0x1f at byte 170 does not survive: the byte becomes 0x67.
    row("byte 170 mode 1, erase after failure", false, 5, "ZKC-3001", "@170=1f",
        "chip_encrypt_mode=1;erase_error=1", 170, "67");
    row("byte 170 mode 2", false, 7, "ZKD-4003", "", "chip_encrypt_mode=2", 170, "80");
    row("byte 170 mode 3", false, 7, "ZKD-4003", "", "chip_encrypt_mode=3", 170, "c0");
    row("byte 173 full erase, lower rank, user data", false, 5, "ZKC-3001", "@173=20",
        "lower_rank=1;user_data_erase=1;user_data_burn=1;protect=1", 173, "1f");
    row("byte 173 no protect bit on chip type 3", false, 3, "ZKB-2002", "", "erase_mode=1;protect=1", 173, "00");
    row("byte 173 ZKB-2001 bit", false, 3, "ZKB-2001", "", "erase_mode=1", 173, "40");
    row("byte 173 ZKB-2003 custom erase marker", false, 3, "ZKB-2003", "", "erase_mode=2", 173, "c0");
    row("custom erase chip type 6 always marked", false, 6, "ZKD-4001", "", "erase_mode=2", 173, "80");
    row("custom erase chip type 4 without Nvr sector", false, 4, "ZKA-1003", "", "erase_mode=2", 173, "00");
    row("custom erase chip type 4 with Nvr sector", false, 4, "ZKA-1003", "", "erase_mode=2;nvr_count=1", 173,
        "80");
    row("custom erase chip type 10 with Nvr sector", false, 10, "ZKD-4005", "", "erase_mode=2;nvr_count=1", 173,
        "80");
    // Read level 02 is at 174 and the mask big-endian at 175-178. Only the low byte a5 of
    // user_bytes 0x1a5 fits byte 179.
    row("protection levels, mask, user byte", false, 2, "ZKA-1002", "",
        "read_level=2;write_mask=0xffff0003;user_bytes=0x1a5", 174, "02ffff0003a5");
    // Sector n sets bit n % 8 of byte 182 + n / 8. Sector 0 gives 0x01 at 182, sector 9 gives 0x02
    // at 183, and sector 127 gives 0x80 at 197.
    row("flash bitmap", false, 3, "ZKB-2002", "", "flash_sector=0;flash_sector=9;flash_sector=127", 182,
        "01020000000000000000000000000080");
    // The preset bit 0x01 is cleared and the erase-all bit 0x02 set. The custom erase also changes
    // byte 173.
    row("byte 198 chip type 4 clears bit 0, erase-all", false, 4, "ZKA-1003", "@198=01",
        "erase_mode=2;flash_erase_all=1", 198, "02", 0, "173");
    row("byte 198 erase-all only in custom erase", false, 4, "ZKA-1003", "", "flash_erase_all=1", 198, "00");
    row("byte 198 no erase-all on chip type 3", false, 3, "ZKB-2002", "", "erase_mode=2;flash_erase_all=1", 198,
        "00", 0, "173");
    // On family 7 the preset bit 0x01 survives beside the row's settings, giving 0x65.
    row("byte 198 keeps bit 0 elsewhere", false, 7, "ZKD-4003", "@198=01", "debug_port=1;hardware_reset=1;sram=1",
        198, "65");
    row("byte 198 open, open, both", false, 7, "ZKD-4003", "", "debug_port=2;hardware_reset=2;sram=3", 198, "d8");
    // Presets at 199 and 206 are zeroed. Byte 207 takes only the low byte 0xfe of 0x41fe.
    row("words 199-206 zero, Nvr low byte", false, 5, "ZKC-3001", "@199=ff;@206=ff", "nvr_word=0x41fe", 199,
        "0000000000000000fe");
    // 0x12345 keeps its low 16 bits, 0x2345, written big-endian four times at 271-278. Byte 10
    // changes for the limit.
    row("burn count low 16 bits four times", false, 5, "ZKC-3001", "", "burn_limit=1;burn_count=0x12345", 271,
        "2345234523452345", 0, "10");
    // Preset 0x80 at byte 279 is replaced by 0x9f with no setup at all.
    row("byte 279 all channels", false, 5, "ZKC-3001", "@279=80", "", 279, "9f");
    row("byte 279 channel mode 2", false, 5, "ZKC-3001", "@279=1f", "", 279, "05", 2);
    row("byte 279 brown-out close", false, 7, "ZKD-4003", "", "bor=1", 279, "5f");
    row("byte 279 brown-out open", false, 7, "ZKD-4003", "", "bor=2", 279, "3f");
    row("byte 279 with voice", false, 9, "ZKD-4004", "", "voice=1", 279, "15", 0, "287-291");
    // A brown-out request reaches only the family that offers it, whatever the options say.
    row("byte 279 brown-out ignored on family 5", false, 5, "ZKC-3001", "@279=60", "bor=1", 279, "1f");
    row("byte 279 brown-out ignored on family 2", false, 2, "ZKA-1002", "", "bor=2", 279, "1f");
    // Without an encryption mode the password bytes 280-283 are left alone, so the preset 0xaa
    // stays.
    row("password only with encryption", false, 7, "ZKD-4003", "@280=aa", "chip_password=0x12345678", 280,
        "aa000000");
    row("password", false, 7, "ZKD-4003", "", "chip_encrypt_mode=3;chip_password=0x12345678", 280, "12345678", 0,
        "170");
    // With voice off, bytes 287-290 are 0xff and 291 is 0 even though a length and voice burn are
    // given.
    row("voice off", false, 9, "ZKD-4004", "", "voice_length=0x100;voice_burn=1", 287, "ffffffff00");
    // The length 0x3fc01 is big-endian at 287-290 and the four voice switches give 0x0f at 291.
    // Byte 279 changes too.
    row("voice on", false, 9, "ZKD-4004", "",
        "voice=1;voice_length=0x3fc01;voice_erase_type=0;voice_blank_check=1;voice_burn=1;voice_verify=1", 287,
        "0003fc010f", 0, "279");
    row("voice only on chip type 9", false, 7, "ZKD-4003", "", "voice=1;voice_length=5", 287, "ffffffff");

    // Keyed layout.
    row("keyed byte 4", true, 5, "ZKC-3001", "@4=0b", "auto_burn=1;temp_calibration=1;encrypt_burn=1", 4, "ff");
    row("keyed byte 4 off", true, 5, "ZKC-3001", "@4=ff", "burn=0;verify=0", 4, "0b");
    row("keyed temperature address", true, 5, "ZKC-3001", "", "temp_address=0x1a00", 5, "00001a00");
    // The count 70000 is 0x11170. Only 0x1170 fits bytes 15-16, and byte 158 changes too.
    row("keyed byte 14 and count", true, 5, "ZKC-3001", "@14=0f",
        "burn_limit=1;burn_add=1;custom_data=1;step=1;burn_count=70000", 14, "ff1170", 0, "158");
    // The address is big-endian at 17-20, followed by length code 06 for family 6's six-byte
    // entry.
    row("keyed address and length", true, 6, "ZKD-4002", "", "custom_address=0x8400;custom_length_index=1", 17,
        "0000840006");
    // Keyed words start at 30, so word 32 sits at 30 + 31 × 4 = 154. Words and step are
    // little-endian here, unlike the standard layout.
    row("keyed words little-endian", true, 5, "ZKC-3001", "", "word1=0x11223344;word32=0x01020304;step=0x0a0b0c0d",
        154, "040302010d0c0b0a", 0, "14,30-33");
    row("keyed first word", true, 5, "ZKC-3001", "", "word1=0x11223344", 30, "44332211");
    row("keyed protection", true, 2, "ZKA-1002", "",
        "protect=1;write_level=2;write_mask=0x3ffffffe;read_level=1;user_bytes=0x1a5;lower_rank=1", 162,
        "01023ffffffe010101a507");
    // Under no erase, preset 0xf8 at byte 172 is kept as it is.
    row("keyed no erase", true, 2, "ZKA-1002", "@172=f8", "erase_mode=1", 172, "f8");
}

void TestOptionRecords::flash_layouts()
{
    QFETCH(bool, keyed);
    QFETCH(int, chip_type);
    QFETCH(QString, chip_name);
    QFETCH(int, channel_mode);
    QFETCH(QString, preset);
    QFETCH(QString, setup);
    QFETCH(int, offset);
    QFETCH(QByteArray, expected);
    QFETCH(QString, also);

    // The chip name and channel mode feed the layout along with the family type, as the rows for
    // ZKB-2001/2003 and channel mode 2 show.
    const FlashChip chip{chip_type, chip_name, channel_mode};
    // Each encoding starts from the row's preset, so the setup run and the empty run differ only
    // by the setup.
    auto encode = [&](const QString &with) {
        FlashOptions o;
        apply_flash_setup(o, with);
        std::vector<unsigned char> record = preset_record(preset);
        if (keyed)
            encode_flash_keyed(o, chip, record.data());
        else
            encode_flash_standard(o, chip, record.data());
        return record;
    };
    const std::vector<unsigned char> record = encode(setup);
    QCOMPARE(bytes_at(record, offset, expected.size() / 2), expected);
    // What the row sets lands in its window (and where the row says) and nowhere else.
    QCOMPARE(stray_changes(record, encode(QString()), offset, expected.size() / 2, also), QList<int>());
}

void TestOptionRecords::otp_layouts_data()
{
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("also"); // the other offsets the setup changes
    auto row = [](const char *name, bool keyed, const char *preset, const char *setup, int offset, const char *hex,
                  const char *also = "") {
        QTest::newRow(name) << keyed << QString::fromLatin1(preset) << QString::fromLatin1(setup) << offset
                            << QByteArray(hex) << QString::fromLatin1(also);
    };
    // Preset bit 0x20 survives while every other bit is set. The switches also fill 11-12 and
    // 14-21.
    row("option byte keeps the memory-width bit", false, "@10=20",
        "fre_calibration=1;temp_calibration=1;encrypt_burn=1;auto_burn=1;burn_limit=1", 10, "ff", "11-12,14-21");
    row("limit off fills 11-12", false, "", "", 11, "ffff");
    // With the limit on, bytes 11-12 keep their preset instead of being filled with 0xff.
    row("limit on leaves 11-12", false, "@11=12;@12=34", "burn_limit=1", 11, "1234", "10");
    row("calibration addresses off", false, "", "", 14, "ffffffffffffffff");
    // The default addresses appear big-endian: temperature 0x3f16 at 14-17 and frequency 0x20 at
    // 18-21.
    row("calibration addresses on", false, "", "temp_calibration=1;fre_calibration=1", 14, "00003f1600000020", "10");
    row("byte 22", false, "@22=81", "blank_check=1;vpp_calibration=1;custom_data=1;step=1", 22, "f3", "27-30");
    // With custom data off, all 134 bytes from 25 to 158 become 0xff. This overwrites the presets
    // and ignores ch1.
    QTest::newRow("custom data off fills 25-158") << false << QStringLiteral("@29=3;@158=0")
                                                  << QStringLiteral("ch1=01") << 25 << QByteArray(2 * 134, 'f')
                                                  << QString();
    // 25-26 stay 0xff, the 16-bit address goes at 27-28, 02 bytes per channel at 29, then 0x0f.
    // Each channel byte is the last of a 4-byte 0xff-padded slot: channel 1's bytes land at 34 and
    // 38.
    row("custom data header", false, "", "custom_data=1;custom_address=0x1f20;ch1=01,02;ch2=03,04;ch3=05,06;ch4=07,08",
        25, "ffff1f20020fffffff01ffffff02ff", "22,66,70,98,102,130,134");
    // Channels start 32 bytes apart at 31, 63, 95 and 127. Channel 4's eighth byte lands at 127 +
    // 7 × 4 + 3 = 158 = 0x9e.
    row("channel 4 byte 8 at 0x9e", false, "",
        "custom_data=1;ch1=1,2,3,4,5,6,7,8;ch2=1,2,3,4,5,6,7,8;ch3=1,2,3,4,5,6,7,8;ch4=1,2,3,4,5,6,7,a8", 0x97,
        "ffffff07ffffffa8", "22,25-150");
    row("channel 2 first byte", false, "", "custom_data=1;ch1=11;ch2=22;ch3=33;ch4=44", 0x42, "22",
        "22,27-30,34,98,130");
    // Without frequency calibration the accuracy code stays 0, even clearing the preset 7.
    row("accuracy code needs frequency and accuracy", false, "@163=7", "accuracy=1;accuracy_index=3", 163, "00");
    row("accuracy code", false, "", "fre_calibration=1;accuracy=1;accuracy_index=8", 163, "08", "10,18-21");
    // Preset 0x01 becomes 0x0f. 25.05 is stored as integer 0x19 and hundredths 0x05 in bytes
    // 171-172.
    row("custom temperature, CRC, band gap", false, "@170=01",
        "custom_temp=1;custom_temp_integer=25;custom_temp_hundredths=5;crc_burn=1;band_gap=1", 170, "0f1905");
    row("burn count four times", false, "", "burn_limit=1;burn_count=65535", 271, "ffffffffffffffff", "10-12");
    // The band-gap address goes big-endian at 284-285, and byte 170 changes for the band-gap
    // switch.
    row("band-gap address", false, "", "band_gap=1;band_gap_address=0x3ff0", 284, "3ff0", "170");

    row("keyed byte 4", true, "", "vpp_calibration=1;temp_calibration=1;fre_calibration=1;accuracy=1", 4, "cf");
    // Temperature is at 5-8 and frequency at 9-12, both big-endian, with accuracy index 02 at 13.
    row("keyed addresses and accuracy", true, "", "temp_address=0x3f00;fre_address=0x40;accuracy_index=2", 5,
        "00003f000000004002");
    // 300 is 0x012c at 15-16, the address at 17-20, and 02 bytes per channel at 21. Each channel
    // byte is the low byte of a 4-byte slot: 33 and 37 for channel 1.
    row("keyed byte 14, count, address, bytes per channel", true, "",
        "burn_limit=1;burn_add=1;custom_data=1;step=1;burn_count=300;custom_address=0x20;ch1=1,2;ch2=3,4;ch3=5,6;"
        "ch4=7,8",
        14, "f0012c0000002002", "33,37,65,69,97,101,129,133");
    // Unused slots of a channel carry 0xFF, like the standard layout's padding.
    row("keyed channel bytes as words", true, "", "ch1=a1,a2;ch4=b1", 30, "000000a1000000a2000000ff", "21,129");
    // 30 + 4 × 24 = 126, three 32-byte channels after channel 1.
    row("keyed channel 4", true, "", "ch1=a1,a2;ch4=b1", 30 + 4 * 24, "000000b1", "21,33,37");
}

void TestOptionRecords::otp_layouts()
{
    QFETCH(bool, keyed);
    QFETCH(QString, preset);
    QFETCH(QString, setup);
    QFETCH(int, offset);
    QFETCH(QByteArray, expected);
    QFETCH(QString, also);

    auto encode = [&](const QString &with) {
        OtpOptions o;
        apply_otp_setup(o, with);
        std::vector<unsigned char> record = preset_record(preset);
        if (keyed)
            encode_otp_keyed(o, record.data());
        else
            encode_otp_standard(o, record.data());
        return record;
    };
    const std::vector<unsigned char> record = encode(setup);
    QCOMPARE(bytes_at(record, offset, expected.size() / 2), expected);
    // What the row sets lands in its window (and where the row says) and nowhere else.
    QCOMPARE(stray_changes(record, encode(QString()), offset, expected.size() / 2, also), QList<int>());
}

void TestOptionRecords::custom_length_code_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("code");
    QTest::newRow("type 6 one word is six bytes") << 6 << 1 << 6;
    QTest::newRow("type 7 one word is six bytes") << 7 << 1 << 6;
    QTest::newRow("type 5 one word") << 5 << 1 << 4;
    QTest::newRow("type 6 two words") << 6 << 2 << 8;
    QTest::newRow("eight words") << 9 << 8 << 32;
}

void TestOptionRecords::custom_length_code()
{
    QFETCH(int, chip_type);
    QFETCH(int, index);
    QFETCH(int, code);
    // The leading :: selects the free function, since the slot has the same name.
    QCOMPARE(::custom_length_code(chip_family(chip_type), index), code);
}

void TestOptionRecords::voice_block_names_file()
{
    // Every byte starts as 0xEE, so anything the call does not write is easy to spot.
    std::vector<unsigned char> block(RECORD_SIZE, 0xEE);
    // Byte 279 is preset to 0xE5 to show that the call rewrites it, here to 0xEA.
    block[279] = 0xE5;
    // 26 two-byte characters fill the name exactly; the 27th must be dropped whole.
    const QString name = QString(27, QChar(0x00E9));
    encode_voice_block(0x1234, name, block.data());
    // The voice length is stored big-endian at 287-290.
    QCOMPARE(bytes_at(block, 287, 4), QByteArray("00001234"));
    // The name field is bytes 219-270. 26 copies of the two-byte UTF-8 'é' fill all 52 bytes.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(block.data()) + 219, 52), QString(26, QChar(0x00E9)).toUtf8());
    // The bytes just before (218) and just after (271) the name field stay 0xEE.
    QCOMPARE(block[218], static_cast<unsigned char>(0xEE));
    QCOMPARE(block[271], static_cast<unsigned char>(0xEE));
    QCOMPARE(block[279], static_cast<unsigned char>(0xEA));

    encode_voice_block(1, QStringLiteral("a.bin"), block.data());
    // "a.bin" is followed by a zero byte at 224.
    QCOMPARE(bytes_at(block, 219, 6), QByteArray("612e62696e00"));
    // The tail of the field is zeroed: byte 270, which held the previous name's last byte, becomes
    // 0.
    QCOMPARE(block[270], static_cast<unsigned char>(0));
}

OMBREL_TEST_MAIN(TestOptionRecords)
#include "test_option_records.moc"
