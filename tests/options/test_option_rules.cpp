// Parsers and rules behind the option dialogs: sector lists, masks, typed fields and
// the outside files the flash dialog reads.
#include <QtTest>

#include "options/flash_form.h"
#include "options/offline_settings.h"
#include "options/option_fields.h"
#include "options/otp_channel_list.h"
#include "options/protect_mask.h"
#include "options/record_bytes.h"
#include "options/sector_list.h"
#include "options/user_data_file.h"
#include "options/voice_store.h"
#include "config/ini_file.h"
#include "support/test_home.h"

namespace {

// Joins the numbers with commas so a whole parsed sector list can be compared as one string; an
// empty vector gives an empty string, which matches the empty expected lists.
QString joined(const std::vector<int> &v)
{
    QStringList l;
    for (int n : v)
        l << QString::number(n);
    return l.join(QLatin1Char(','));
}

} // namespace

// QtTest runs each slot that has a matching _data slot once per row, fetching that row's columns
// with QFETCH; the other slots run once.
class TestOptionRules : public QObject {
    Q_OBJECT
private slots:
    void sector_lists_data();
    void sector_lists();
    void sector_words();
    void erase_summaries_data();
    void erase_summaries();
    void protect_masks_data();
    void protect_masks();
    void level_masks_data();
    void level_masks();
    void temperature_addresses_data();
    void temperature_addresses();
    void typed_numbers_data();
    void typed_numbers();
    void custom_areas_data();
    void custom_areas();
    void otp_channel_lists_data();
    void otp_channel_lists();
    void user_data_text_file();
    void voice_files();
    void settings_round_trip();
    void damaged_settings_are_ignored();
    void every_text_key_in_both_languages();
};

// Each row gives the typed text, whether the chip type's Nvr or flash range applies, whether the
// text must be accepted and, if so, the expected list, which comes back ascending with duplicates
// dropped.
void TestOptionRules::sector_lists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("nvr");
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("sectors");
    // A bracketed pair is an inclusive range: (5,8) expands to 5,6,7,8 and follows the plain 2,3.
    QTest::newRow("range group") << "2,3,(5,8)" << true << 4 << true << "2,3,5,6,7,8";
    QTest::newRow("full-width comma and brackets") << QString::fromUtf8("2，（4，5）") << true << 5 << true << "2,4,5";
    QTest::newRow("spaces separate") << "2 3  14" << true << 7 << true << "2,3,14";
    // A trailing comma is tolerated, and the repeated 9 appears once, after 2, so the output is
    // sorted.
    QTest::newRow("trailing comma, duplicates") << "9,2,9," << true << 9 << true << "2,9";
    // A reversed pair is accepted but contributes no sectors, unlike a bad number, which rejects
    // the whole text.
    QTest::newRow("reversed group adds nothing") << "(8,5),3" << true << 4 << true << "3";
    QTest::newRow("empty") << "" << true << 4 << true << "";
    // Sector 1 lies below the type 4 Nvr range while 2 is inside it, so one bad number fails the
    // whole text.
    QTest::newRow("sector 1 refused") << "1" << true << 4 << false << "";
    QTest::newRow("sector 15 refused") << "2,15" << true << 5 << false << "";
    // A range is refused when its end falls outside, even though 10 to 14 alone would fit.
    QTest::newRow("range end outside") << "(10,15)" << true << 4 << false << "";
    QTest::newRow("type 6 Nvr up to 14") << "0,14" << true << 6 << true << "0,14";
    QTest::newRow("type 6 Nvr 15 refused") << "15" << true << 6 << false << "";
    QTest::newRow("type 10 only sector 2") << "3" << true << 10 << false << "";
    QTest::newRow("not a number") << "2,a" << true << 4 << false << "";
    QTest::newRow("negative") << "-2" << true << 4 << false << "";
    // A number too large for any integer type must be refused, not wrapped into range.
    QTest::newRow("overflow") << "99999999999999999999" << true << 4 << false << "";
    // The end lies outside the range, so the text must fail without the parser trying to list two
    // billion sectors.
    QTest::newRow("huge range refused") << "(2,2000000000)" << true << 4 << false << "";
    // A group must hold exactly two numbers.
    QTest::newRow("group of three") << "(2,3,4)" << true << 4 << false << "";
    QTest::newRow("unclosed group") << "(2,3" << true << 4 << false << "";
    QTest::newRow("stray bracket") << "2)" << true << 4 << false << "";
    // With nvr false the flash range is used, and for type 3 it reaches 127.
    QTest::newRow("type 3 flash 127") << "0,(126,127)" << false << 3 << true << "0,126,127";
    QTest::newRow("type 3 flash 128 refused") << "128" << false << 3 << false << "";
    QTest::newRow("type 6 flash 64 refused") << "64" << false << 6 << false << "";
    // A number glued to a group has no separator to stand for: refused, not guessed.
    QTest::newRow("number before a group") << "1(2,5)" << true << 4 << false << "";
    QTest::newRow("number before a group, flash") << "64(0,127)" << false << 3 << false << "";
    QTest::newRow("number after a group") << "(2,5)9" << true << 4 << false << "";
    QTest::newRow("full-width group glued") << QString::fromUtf8("3（5，8）") << true << 4 << false << "";
    // A space counts as a separator before a group, so this text is accepted while the glued forms
    // above are refused.
    QTest::newRow("space before a group") << "3 (5,8)" << true << 4 << true << "3,5,6,7,8";
    QTest::newRow("comma after a group") << "(5,6),9" << true << 4 << true << "5,6,9";
}

void TestOptionRules::sector_lists()
{
    QFETCH(QString, text);
    QFETCH(bool, nvr);
    QFETCH(int, chip_type);
    QFETCH(bool, ok);
    QFETCH(QString, sectors);
    std::vector<int> out;
    const CustomErase &erase = chip_family(chip_type).custom_erase;
    // The row's nvr flag selects which of the chip type's two custom erase ranges the text is
    // checked against.
    const SectorRange range = nvr ? erase.nvr : erase.flash;
    QCOMPARE(parse_sector_list(text, range, out), ok);
    // The output vector is only compared on success; its contents after a refused text are not
    // checked.
    if (ok)
        QCOMPARE(joined(out), sectors);
}

// Checks the packed forms of sector lists and that each decodes back to the same list.
void TestOptionRules::sector_words()
{
    // Sector n sets bit n of the Nvr word: 0x4 + 0x8 + 0x80 + 0x100 + 0x4000 gives 0x418C.
    QCOMPARE(nvr_sector_word({2, 3, 7, 8, 14}), std::uint16_t(0x418C));
    QCOMPARE(joined(nvr_sectors_of(0x418C)), QStringLiteral("2,3,7,8,14"));
    // Flash sector s sets bit s%8 of byte s/8: 0 gives byte 0 bit 0, 9 gives byte 1 bit 1, and 63
    // and 127 give bit 7 of bytes 7 and 15.
    const auto bitmap = flash_sector_bitmap({0, 9, 63, 127});
    QCOMPARE(bitmap[0], static_cast<unsigned char>(0x01));
    QCOMPARE(bitmap[1], static_cast<unsigned char>(0x02));
    QCOMPARE(bitmap[7], static_cast<unsigned char>(0x80));
    QCOMPARE(bitmap[15], static_cast<unsigned char>(0x80));
    QCOMPARE(joined(flash_sectors_of(bitmap)), QStringLiteral("0,9,63,127"));
}

// Each summary has two lines, Nvr first and flash second; the all flag replaces the flash list
// with the full erase wording, and an empty list gives the not erased wording.
void TestOptionRules::erase_summaries_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<QString>("nvr");
    QTest::addColumn<QString>("flash");
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("summary");
    QTest::newRow("Nvr list, Chinese") << 4 << "2,3,5,6,7,8" << "" << false << false
                                       << QString::fromUtf8("擦除Nvr扇区:2,3,5,6,7,8\nFlash扇区不擦除");
    QTest::newRow("erase all, English") << 5 << "" << "" << true << true
                                        << "Nvr sector not erased\nFlash sector full erase";
    QTest::newRow("flash list, English") << 3 << "" << "0,1" << false << true
                                         << "Nvr sector not erased\nErase Flash sectors:0,1";
    QTest::newRow("no flash, type 6 capital") << 6 << "2" << "" << false << true
                                              << "Erase Nvr sector:2\nFlash sector not erased";
    // The expected text differs from the type 6 row only in the case of flash, so the wording
    // depends on the chip type.
    QTest::newRow("no flash, other lower case") << 7 << "2" << "" << false << true
                                                << "Erase Nvr sector:2\nflash sector not erased";
}

void TestOptionRules::erase_summaries()
{
    QFETCH(int, chip_type);
    QFETCH(QString, nvr);
    QFETCH(QString, flash);
    QFETCH(bool, all);
    QFETCH(bool, english);
    QFETCH(QString, summary);
    std::vector<int> n;
    std::vector<int> f;
    // The widest ranges, 0 to 14 and 0 to 127, are used so that the summary text is tested apart
    // from each type's own sector limits.
    QVERIFY(parse_sector_list(nvr, {0, 14}, n));
    QVERIFY(parse_sector_list(flash, {0, 127}, f));
    QCOMPARE(erase_summary(chip_family(chip_type), n, f, all, english).join(QLatin1Char('\n')), summary);
}

// Each row gives the chip type and name, the expected number of protect blocks, the ticked boxes
// and the mask built from the family's start mask; a ticked block clears its bit.
void TestOptionRules::protect_masks_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<QString>("chip_name");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<uint>("mask");
    // ZKA-1001 has 11 blocks while ZKA-1002 of the same type has 30, so the chip name as well as
    // the type sets the layout.
    QTest::newRow("type 2 ZKA-1001") << 2 << "ZKA-1001" << 11 << "" << 0x3FFFFFFFu;
    // Clearing bits 0 and 29 of 0x3FFFFFFF gives 0x1FFFFFFE.
    QTest::newRow("type 2 other, blocks 0 and 29") << 2 << "ZKA-1002" << 30 << "0,29" << 0x1FFFFFFEu;
    QTest::newRow("type 4 block 0 is bit 16") << 4 << "ZKA-1003" << 16 << "0" << 0xFFFE0000u;
    // Box 16 lies past the 16 blocks and changes nothing; box 15 clears bit 31, turning 0xFFFF0000
    // into 0x7FFF0000.
    QTest::newRow("type 4 block 15 is bit 31") << 4 << "ZKA-1003" << 16 << "15,16" << 0x7FFF0000u;
    QTest::newRow("type 5 block 7") << 5 << "ZKC-3001" << 8 << "7" << 0x7Fu;
    QTest::newRow("type 6 untouched") << 6 << "ZKD-4001" << 8 << "" << 0xFFu;
    QTest::newRow("type 7 block 3") << 7 << "ZKD-4003" << 4 << "3" << 0xFFFFFFF7u;
    QTest::newRow("type 9") << 9 << "ZKD-4004" << 4 << "1" << 0xFFFFFFFDu;
    // Clearing bit 0 of 0xF leaves 0x0E.
    QTest::newRow("type 10 block 0") << 10 << "ZKD-4005" << 4 << "0" << 0x0Eu;
}

void TestOptionRules::protect_masks()
{
    QFETCH(int, chip_type);
    QFETCH(QString, chip_name);
    QFETCH(int, blocks);
    QFETCH(QString, ticked);
    QFETCH(uint, mask);
    const ChipFamily family = chip_family(chip_type, chip_name);
    QCOMPARE(family.write_protect.blocks, blocks);
    std::array<bool, 32> boxes{};
    // An empty ticked string splits into nothing, so no box is set; each index must be below 32 to
    // fit the array.
    for (const QString &b : ticked.split(QLatin1Char(','), Qt::SkipEmptyParts))
        boxes[b.toUInt()] = true;
    QCOMPARE(protect_mask_from_blocks(family, family.write_protect.start_mask, boxes), mask);
}

// Level 0 gives each type's default mask, level 1 gives 0, and type 3 at level 0 and any type at
// level 2 return the previous mask unchanged.
void TestOptionRules::level_masks_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<int>("level");
    QTest::addColumn<uint>("mask");
    const uint previous = 0x12345678;
    QTest::newRow("type 2 level 0") << 2 << 0 << 0xFFFF0000u;
    QTest::newRow("type 4 level 0") << 4 << 0 << 0xFFFF0000u;
    QTest::newRow("type 6 level 0") << 6 << 0 << 0xFFu;
    QTest::newRow("type 9 level 0") << 9 << 0 << 0xFFFFFFFFu;
    QTest::newRow("type 10 level 0") << 10 << 0 << 0xFu;
    QTest::newRow("type 3 level 0 keeps") << 3 << 0 << previous;
    QTest::newRow("level 1") << 7 << 1 << 0u;
    QTest::newRow("level 2 keeps") << 5 << 2 << previous;
}

void TestOptionRules::level_masks()
{
    QFETCH(int, chip_type);
    QFETCH(int, level);
    QFETCH(uint, mask);
    // The literal passed here must match previous in the data slot, or the keeps rows fail.
    QCOMPARE(write_mask_for_level(chip_family(chip_type), level, 0x12345678), mask);
}

// An address must be one to eight hex digits without prefix or sign, a multiple of 4, and inside
// the area of its chip type; upper and lower case are both read.
void TestOptionRules::temperature_addresses_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("type 6 1FFF above the limit") << 6 << "1FFF" << false;
    QTest::newRow("type 6 3FC") << 6 << "3FC" << true;
    QTest::newRow("type 6 3FD not a multiple of 4") << 6 << "3FD" << false;
    // 3FC passes and 400 fails for type 6, so its limit lies between the two.
    QTest::newRow("type 6 400") << 6 << "400" << false;
    QTest::newRow("type 5 1A00") << 5 << "1a00" << true;
    // The same 1A00 that type 5 accepts lies outside the type 4 area.
    QTest::newRow("type 4 1A00") << 4 << "1A00" << false;
    QTest::newRow("type 2 1DFFC") << 2 << "1DFFC" << true;
    QTest::newRow("type 3 eight digits") << 3 << "FFFFFFFC" << true;
    // Nine digits are refused even though the value would fit in 32 bits after the leading zero.
    QTest::newRow("nine digits") << 3 << "0FFFFFFFC" << false;
    QTest::newRow("not hex") << 3 << "12G4" << false;
    QTest::newRow("prefix") << 3 << "0x10" << false;
    QTest::newRow("empty") << 3 << "" << false;
}

void TestOptionRules::temperature_addresses()
{
    QFETCH(int, chip_type);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    // The parsed address is an output that this test does not check.
    std::uint32_t address = 0;
    QCOMPARE(valid_flash_temp_address(chip_family(chip_type), text, address), ok);
}

// A file key is decimal from 10000 to 65535, a 32-bit value is one to eight hex digits, and a burn
// count is decimal from 0 to 65535.
void TestOptionRules::typed_numbers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qulonglong>("value");
    QTest::newRow("key lowest") << "key" << "10000" << true << 10000ull;
    QTest::newRow("key highest") << "key" << "65535" << true << 65535ull;
    QTest::newRow("key too small") << "key" << "9999" << false << 0ull;
    QTest::newRow("key too large") << "key" << "65536" << false << 0ull;
    QTest::newRow("key with space") << "key" << "12 345" << false << 0ull;
    QTest::newRow("key beyond 64 bits") << "key" << "99999999999999999999999" << false << 0ull;
    QTest::newRow("hex32 max") << "hex32" << "ffffffff" << true << 0xFFFFFFFFull;
    QTest::newRow("hex32 nine digits") << "hex32" << "100000000" << false << 0ull;
    QTest::newRow("hex32 empty") << "hex32" << "" << false << 0ull;
    QTest::newRow("hex32 sign") << "hex32" << "-1" << false << 0ull;
    // The record holds the count in 16 bits: 123456 would become 57920.
    QTest::newRow("burn count highest") << "count" << "65535" << true << 65535ull;
    QTest::newRow("burn count beyond 16 bits") << "count" << "65536" << false << 0ull;
    QTest::newRow("burn count six digits") << "count" << "123456" << false << 0ull;
    QTest::newRow("burn count zero") << "count" << "0" << true << 0ull;
    QTest::newRow("burn count hexadecimal") << "count" << "1F" << false << 0ull;
}

void TestOptionRules::typed_numbers()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qulonglong, value);
    std::uint32_t v = 0;
    // Any kind other than key or count is sent to the 32-bit hex parser.
    const bool parsed = kind == QLatin1String("key")     ? parse_file_key(text, v)
                        : kind == QLatin1String("count") ? parse_burn_count(text, v)
                                                         : parse_hex32(text, v);
    QCOMPARE(parsed, ok);
    if (ok)
        QCOMPARE(qulonglong(v), value);
}

// Each row asks whether a block of length bytes at the address lies wholly inside the chip's
// program area, or its data area when data_area is set.
void TestOptionRules::custom_areas_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<QString>("chip_name");
    QTest::addColumn<bool>("data_area");
    QTest::addColumn<uint>("address");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("ok");
    QTest::newRow("type 2 program end") << 2 << "ZKA-1002" << false << 0x0801DFFCu << 4 << true;
    // The same address fits ZKA-1002 but not ZKA-1001, so the chip name narrows the program area.
    QTest::newRow("ZKA-1001 smaller program") << 2 << "ZKA-1001" << false << 0x0801DFFCu << 4 << false;
    QTest::newRow("type 4 data area") << 4 << "ZKA-1003" << true << 0x1FFF9000u << 32 << true;
    // The block starts inside the area but its 6 bytes run to 0x8802, past the end.
    QTest::newRow("type 6 data runs past end") << 6 << "ZKD-4001" << true << 0x87FCu << 6 << false;
    QTest::newRow("type 3 has no data area") << 3 << "ZKB-2002" << true << 0x100u << 4 << false;
    QTest::newRow("type 10 data area") << 10 << "ZKD-4005" << true << 0x80u << 4 << true;
    // The 4 bytes at 0x0FFC end at 0x1000, yet the block is refused, so being next to the area is
    // not enough.
    QTest::newRow("below the area") << 5 << "ZKC-3001" << true << 0x0FFCu << 4 << false;
}

void TestOptionRules::custom_areas()
{
    QFETCH(int, chip_type);
    QFETCH(QString, chip_name);
    QFETCH(bool, data_area);
    QFETCH(uint, address);
    QFETCH(int, length);
    QFETCH(bool, ok);
    QCOMPARE(custom_address_in_area(chip_family(chip_type, chip_name), data_area, address, length), ok);
}

// A list is hex bytes separated by ASCII or full-width commas, with empty parts skipped; it holds
// at most eight values, each at most 0xFF once its leading zeros are read.
void TestOptionRules::otp_channel_lists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII comma") << "12,AB" << true << QByteArray::fromHex("12ab");
    QTest::newRow("full-width comma") << QString::fromUtf8("12，ab") << true << QByteArray::fromHex("12ab");
    QTest::newRow("empty parts skipped") << ",1,,2," << true << QByteArray::fromHex("0102");
    QTest::newRow("eight bytes") << "1,2,3,4,5,6,7,8" << true << QByteArray::fromHex("0102030405060708");
    QTest::newRow("nine bytes spill over") << "1,2,3,4,5,6,7,8,9" << false << QByteArray();
    // This text holds only eight values but 25 characters, so it is refused for its length alone.
    QTest::newRow("25 characters") << "01,02,03,04,05,06,07,,,08" << false << QByteArray();
    QTest::newRow("leading zeros") << "0ff,00001" << true << QByteArray::fromHex("ff01");
    QTest::newRow("three digits beyond a byte") << "123" << false << QByteArray();
    QTest::newRow("leading zeros beyond a byte") << "0100" << false << QByteArray();
    QTest::newRow("not hex") << "1g" << false << QByteArray();
}

void TestOptionRules::otp_channel_lists()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);
    // Guards the row so that it keeps testing the text length rather than its values.
    if (QTest::currentDataTag() == QByteArray("25 characters"))
        QCOMPARE(text.size(), 25);
    std::vector<std::uint8_t> out;
    QCOMPARE(parse_otp_channel_list(text, out), ok);
    if (ok)
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.data()), int(out.size())), bytes);
}

void TestOptionRules::user_data_text_file()
{
    const QString hex16 = QStringLiteral("000102030405060708090A0B0C0D0E0F");
    const QString text = QStringLiteral("8000:") + hex16 +                 // before any base: skipped
                         QStringLiteral("\r\n9000 : ") + hex16 +          // base 0x9000 (0x1000 with bit 15)
                         QStringLiteral("\n9010") + QString(QChar(0xFF1A)) + // full-width colon
                         QStringLiteral("F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF") +
                         QStringLiteral("\n8FF0:") + hex16 +              // below the base
                         QStringLiteral("\nA9F0:") + hex16 +              // last 16 bytes of the image
                         QStringLiteral("\nAA00:") + hex16 +              // beyond the image
                         QStringLiteral("\nFFF8:") + hex16 +              // far beyond
                         QStringLiteral("\n9020:0102") +                  // too short
                         QStringLiteral("\n9030:") + hex16.left(30) + QStringLiteral("ZZ");
    // The buffer has 16 spare bytes beyond the image, all 0xFF, so any write past USER_DATA_SIZE
    // would show.
    std::vector<unsigned char> data(USER_DATA_SIZE + 16, 0xFF);
    // Three lines load: 9000, 9010 and A9F0; short, bad hex, out-of-range and skipped lines are
    // dropped without failing the read.
    QCOMPARE(read_user_data_text(text, data.data()), 3);
    QCOMPARE(data[0], static_cast<unsigned char>(0x00));
    QCOMPARE(data[15], static_cast<unsigned char>(0x0F));
    QCOMPARE(data[16], static_cast<unsigned char>(0xF0));
    // The short 9020 line and the 9030 line with ZZ write nothing, so offsets 0x20 and 0x30 stay
    // 0xFF.
    QCOMPARE(data[0x20], static_cast<unsigned char>(0xFF));
    QCOMPARE(data[0x30], static_cast<unsigned char>(0xFF));
    // A9F0 less the 0x9000 base is offset 0x19F0, whose 16 bytes end at USER_DATA_SIZE - 1, so the
    // image is 0x1A00 bytes.
    QCOMPARE(data[USER_DATA_SIZE - 1], static_cast<unsigned char>(0x0F));
    // The spare bytes are all still 0xFF, so the AA00 and FFF8 lines were dropped rather than
    // clipped.
    for (std::size_t i = USER_DATA_SIZE; i < data.size(); ++i)
        QCOMPARE(data[i], static_cast<unsigned char>(0xFF));

    // Old editors end lines with a lone CR; each still ends a line.
    std::vector<unsigned char> cr(USER_DATA_SIZE, 0xFF);
    // The doubled CR makes an empty line, which is skipped without stopping the read.
    QCOMPARE(read_user_data_text(QStringLiteral("8400:") + hex16 + QStringLiteral("\r8410:") + hex16 +
                                     QStringLiteral("\r\r8420:") + hex16 + QStringLiteral("\r"),
                                 cr.data()),
             3);
    // 0x8420 less the 0x8400 base is offset 0x20, and offset 0x2F is the last byte of that line.
    QCOMPARE(cr[0x2F], static_cast<unsigned char>(0x0F));

    std::vector<unsigned char> untouched(USER_DATA_SIZE, 0xFF);
    // No line of this text loads, so the count is 0.
    QCOMPARE(read_user_data_text(QStringLiteral("0100:") + hex16 + QStringLiteral("\n0110:") + hex16,
                                 untouched.data()),
             0);
}

// A voice file of exactly VOICE_DATA_SIZE bytes loads, and a larger file, a missing path or a
// directory each give their own problem code.
void TestOptionRules::voice_files()
{
    QTemporaryDir dir;
    const QString fits = dir.filePath(QStringLiteral("fits.bin"));
    const QString over = dir.filePath(QStringLiteral("over.bin"));
    // Each QFile closes at the end of its pass, so both files are complete before they are read.
    for (const auto &f : {std::make_pair(fits, VOICE_DATA_SIZE), std::make_pair(over, VOICE_DATA_SIZE + 1)}) {
        QFile file(f.first);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray bytes(int(f.second), '\x5A');
        // The first byte differs from the fill, so the test can tell that the data starts at byte
        // 0.
        bytes[0] = '\x01';
        file.write(bytes);
    }
    VoiceStore store;
    QCOMPARE(load_voice_file(fits, store).problem, FileProblem::none);
    QCOMPARE(store.length, VOICE_DATA_SIZE);
    // The store keeps only the file name, not its directory.
    QCOMPARE(store.file_name, QStringLiteral("fits.bin"));
    QCOMPARE(store.data[0], static_cast<unsigned char>(0x01));
    QCOMPARE(store.data[VOICE_DATA_SIZE - 1], static_cast<unsigned char>(0x5A));

    // The store still holds the previous good load, so this checks that a rejected file clears the
    // length and name.
    QCOMPARE(load_voice_file(over, store).problem, FileProblem::too_large);
    QCOMPARE(store.length, 0u);
    QVERIFY(store.file_name.isEmpty());
    const FileRead missing = load_voice_file(dir.filePath(QStringLiteral("missing.bin")), store);
    QCOMPARE(missing.problem, FileProblem::missing);
    QVERIFY(!missing.reason.isEmpty());
    QCOMPARE(load_voice_file(dir.path(), store).problem, FileProblem::not_regular);
}

// Saves options to a temporary ini file and loads them into fresh structs to check that every
// field survives.
void TestOptionRules::settings_round_trip()
{
    QTemporaryDir dir;
    auto conf = open_ini(dir.filePath(QStringLiteral("conf.ini")));
    FlashOptions o;
    o.words[0] = 0x1234;
    o.words[31] = 0xFEDCBA98;
    o.step = 2;
    o.custom_address = 0x1FFF9000;
    o.custom_length_index = 8;
    o.custom_data_area = true;
    o.burn_limit = true;
    // burn_limit is set but not compared after loading.
    o.burn_count = 500;
    save_flash_settings(*conf, o);
    // words[0] is stored under data1 as eight upper-case hex digits, so 0x1234 becomes 00001234.
    QCOMPARE(conf->value(QStringLiteral("OFFLINE/flash_custom_data1")).toString(), QStringLiteral("00001234"));
    FlashOptions back;
    load_flash_settings(*conf, back);
    QCOMPARE(back.words, o.words);
    QCOMPARE(back.step, 2u);
    QCOMPARE(back.custom_address, 0x1FFF9000u);
    QCOMPARE(back.custom_length_index, 8);
    QVERIFY(back.custom_data_area);
    QCOMPARE(back.burn_count, 500u);

    OtpOptions otp;
    otp.temp_address = 0x3fa0;
    otp.burn_count = 77;
    // The four channel texts are saved, empty entries included, and come back in the same
    // positions in texts.
    save_otp_settings(*conf, otp, {QStringLiteral("1,2"), QString(), QString(), QStringLiteral("3")});
    // The temperature address is written in upper-case hex without padding, so 0x3fa0 becomes
    // 3FA0.
    QCOMPARE(conf->value(QStringLiteral("OFFLINE/otp_temp_check_value")).toString(), QStringLiteral("3FA0"));
    OtpOptions otp_back;
    QStringList texts;
    load_otp_settings(*conf, otp_back, texts);
    QCOMPARE(otp_back.temp_address, 0x3FA0u);
    QCOMPARE(otp_back.burn_count, 77u);
    QCOMPARE(texts.at(0), QStringLiteral("1,2"));
    QCOMPARE(texts.at(3), QStringLiteral("3"));
}

// Stored values the loaders cannot accept are replaced by defaults instead of failing the load.
void TestOptionRules::damaged_settings_are_ignored()
{
    QTemporaryDir dir;
    auto conf = open_ini(dir.filePath(QStringLiteral("conf.ini")));
    conf->setValue(QStringLiteral("OFFLINE/flash_custom_data1"), QStringLiteral("zz"));
    conf->setValue(QStringLiteral("OFFLINE/flash_custom_length"), 99);
    conf->setValue(QStringLiteral("OFFLINE/yy_burn_times"), QStringLiteral("-3"));
    conf->setValue(QStringLiteral("OFFLINE/otp_burn_number"), QStringLiteral("70000"));
    conf->setValue(QStringLiteral("OFFLINE/brix5_temp_data"), QStringLiteral("nothex"));
    conf->setValue(QStringLiteral("OFFLINE/xs01_temp_data"), QStringLiteral("1a00"));
    FlashOptions o;
    load_flash_settings(*conf, o);
    // Text that is not hex leaves the word at 0xFFFFFFFF.
    QCOMPARE(o.words[0], 0xFFFFFFFFu);
    // A length index of 99 falls back to 1.
    QCOMPARE(o.custom_length_index, 1);
    QCOMPARE(o.burn_count, 1u);
    OtpOptions otp;
    QStringList channel_texts;
    load_otp_settings(*conf, otp, channel_texts);
    // 70000 exceeds 16 bits, so the OTP burn count becomes 0.
    QCOMPARE(otp.burn_count, 0u);
    // The last argument is the fallback: types 4 and 8 return it, types 2 and 6 return their own
    // fixed address, and type 5 returns 0x1A00, the value stored as 1a00.
    QCOMPARE(flash_temp_default(*conf, chip_family(2), 7), 0x0801DF00u);
    QCOMPARE(flash_temp_default(*conf, chip_family(5), 7), 0x1A00u);
    QCOMPARE(flash_temp_default(*conf, chip_family(4), 7), 7u);
    QCOMPARE(flash_temp_default(*conf, chip_family(6), 7), 0x8400u);
    QCOMPARE(flash_temp_default(*conf, chip_family(8), 7), 7u);
}

void TestOptionRules::every_text_key_in_both_languages()
{
    // The keys are taken from the sources, so a key added there without its texts fails.
    QStringList sources;
    const QDir options(QStringLiteral(OMBREL_SOURCE_DIR "/src/options"));
    for (const QString &name : options.entryList({QStringLiteral("*.cpp")}))
        sources << options.filePath(name);
    sources << QStringLiteral(OMBREL_SOURCE_DIR "/src/app/mainwindow_offline.cpp")
            << QStringLiteral(OMBREL_SOURCE_DIR "/src/config/chip_family.cpp");
    // Matches a double-quoted key under one of the five sections; capture 1 holds the key without
    // its quotes.
    const QRegularExpression key_pattern(
        QStringLiteral("\"((OFFLINEWRITERDIALOG|offline_dialog_otp|MESSAGEBOX|web_dialog|OPERATION_TIPS)/\\w+)\""));
    QSet<QString> keys;
    for (const QString &path : sources) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QString code = QString::fromUtf8(file.readAll());
        for (auto it = key_pattern.globalMatch(code); it.hasNext();)
            keys.insert(it.next().captured(1));
    }
    // More than 100 keys must be found, so a wrong source path or a pattern that matches nothing
    // cannot pass with an empty set.
    QVERIFY(keys.size() > 100);
    for (const char *language : {"chinese", "english"}) {
        // The language files are read from a language folder beside the test executable, so they
        // must be present there when the test runs.
        auto texts = open_ini(QCoreApplication::applicationDirPath() + QStringLiteral("/language/") +
                              QLatin1String(language) + QStringLiteral(".ini"));
        for (const QString &key : keys)
            QVERIFY2(!texts->value(key).toString().isEmpty(), qPrintable(QLatin1String(language) + ": " + key));
    }
}

// The included moc file below supplies the Q_OBJECT code for the test class declared in this
// source file.
OMBREL_TEST_MAIN(TestOptionRules)
#include "test_option_rules.moc"
