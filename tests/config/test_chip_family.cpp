// The chip-family table against the families as the programmer knows them: which chip
// types have each capability, the values the operations read, the model quirks, and the
// limits every row must keep so that a new family cannot break the code that reads it.
#include <QtTest>

#include "config/chip_family.h"
#include "image/image_buffer.h"
#include "options/record_bytes.h"
#include "support/test_home.h"

#include <functional>
#include <map>

namespace {

// Chip types 0 and 11 stand for types no row knows; they get the defaults.
constexpr int lowest_tested = 0;
// 11 sits one above highest_chip_type(), which the last test pins at 10. Adding a row therefore
// means moving this bound so that an unknown type is still tested.
constexpr int highest_tested = 11;

// "1,4-10" as a set of chip types.
QSet<int> chip_types(const QString &list)
{
    // Turns "1,4-10" into {1,4,5,…,10}. A part with no dash has the same first and last end, so it
    // adds one type. An empty list gives an empty set, and a reversed range such as "5-3" adds
    // nothing.
    QSet<int> types;
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char('-'));
        for (int t = ends.first().toInt(); t <= ends.last().toInt(); ++t)
            types.insert(t);
    }
    return types;
}

using Field = std::function<QVariant(const ChipFamily &)>;

QVariant text(const char *s)
{
    // A null pointer becomes an invalid QVariant, which compares equal to the `none` rows in the
    // data tables.
    return s ? QVariant(QString::fromUtf8(s)) : QVariant();
}

const std::map<QString, Field> &fields()
{
    // Maps the names used in the data rows to getters. Some names are derived values rather than
    // members, such as "hex files", "Nvr list" and "program base". Enumerations and addresses are
    // wrapped as uint and views as int, to match the u-suffixed and int(OptionView::…) values in
    // the rows.
    static const std::map<QString, Field> all = {
        {"otp", [](const ChipFamily &f) { return QVariant(f.otp); }},
        {"extra_acks", [](const ChipFamily &f) { return QVariant(f.extra_acks); }},
        {"hex files", [](const ChipFamily &f) { return QVariant(f.program_file == ProgramFile::hex); }},
        {"swaps_word_bytes", [](const ChipFamily &f) { return QVariant(f.swaps_word_bytes); }},
        {"start_in_pages", [](const ChipFamily &f) { return QVariant(f.start_in_pages); }},
        {"blank_check", [](const ChipFamily &f) { return QVariant(f.blank_check); }},
        {"lower_rank", [](const ChipFamily &f) { return QVariant(f.lower_rank); }},
        {"encrypted_burn", [](const ChipFamily &f) { return QVariant(f.encrypted_burn); }},
        {"chip_encryption", [](const ChipFamily &f) { return QVariant(f.chip_encryption); }},
        {"temp_calibration", [](const ChipFamily &f) { return QVariant(f.temp_calibration); }},
        {"erase_after_failure", [](const ChipFamily &f) { return QVariant(f.erase_after_failure); }},
        {"port_and_reset_options", [](const ChipFamily &f) { return QVariant(f.port_and_reset_options); }},
        {"erase_mode_choice", [](const ChipFamily &f) { return QVariant(f.erase_mode_choice); }},
        {"user_bytes", [](const ChipFamily &f) { return QVariant(f.user_bytes); }},
        {"read_level2_warning", [](const ChipFamily &f) { return QVariant(f.read_level2_warning); }},
        {"six_byte_words", [](const ChipFamily &f) { return QVariant(f.six_byte_words); }},
        {"voice", [](const ChipFamily &f) { return QVariant(f.voice); }},
        {"custom erase", [](const ChipFamily &f) { return QVariant(f.custom_erase.offered); }},
        {"Nvr list", [](const ChipFamily &f) { return QVariant(f.custom_erase.nvr.offered()); }},
        {"Flash list", [](const ChipFamily &f) { return QVariant(f.custom_erase.flash.offered()); }},
        {"crc8_check_bytes", [](const ChipFamily &f) { return QVariant(f.crc8_check_bytes); }},
        {"banked_crc", [](const ChipFamily &f) { return QVariant(f.banked_crc); }},
        {"temp_firmware_step", [](const ChipFamily &f) { return QVariant(f.temp_firmware_step); }},
        {"record_model_mark", [](const ChipFamily &f) { return QVariant(f.record_model_mark); }},
        {"status_query", [](const ChipFamily &f) { return QVariant(uint(f.status_query)); }},
        {"firmware_kind", [](const ChipFamily &f) { return QVariant(uint(f.firmware_kind)); }},
        {"family_firmware", [](const ChipFamily &f) { return text(f.family_firmware); }},
        {"image_group", [](const ChipFamily &f) { return QVariant(uint(f.image_group)); }},
        {"program base", [](const ChipFamily &f) { return QVariant(uint(f.program_area.first)); }},
        {"program end", [](const ChipFamily &f) { return QVariant(uint(f.program_area.last)); }},
        {"user_data_block", [](const ChipFamily &f) { return QVariant(uint(f.user_data_block)); }},
        {"temp_firmware", [](const ChipFamily &f) { return text(f.temp_firmware); }},
        {"temp_address_key", [](const ChipFamily &f) { return text(f.temp_address_key); }},
        {"temp_address_default",
         [](const ChipFamily &f) {
             // An absent default becomes an invalid QVariant, like a null text, so "no temperature
             // default" rows can use `none`.
             return f.temp_address_default ? QVariant(uint(*f.temp_address_default)) : QVariant();
         }},
        {"protect blocks", [](const ChipFamily &f) { return QVariant(f.write_protect.blocks); }},
        {"protect none mask", [](const ChipFamily &f) { return QVariant(uint(f.write_protect.none_mask)); }},
        {"protection view", [](const ChipFamily &f) { return QVariant(int(f.write_protect.view)); }},
        {"user data view", [](const ChipFamily &f) { return QVariant(int(f.user_data)); }},
    };
    return all;
}

QVariant field(const ChipFamily &f, const QString &name)
{
    const auto it = fields().find(name);
    if (it == fields().end())
        qFatal("no field %s", qPrintable(name));
    return it->second(f);
}

} // namespace

class TestChipFamily : public QObject {
    Q_OBJECT
private slots:
    void capabilities_data();
    void capabilities();
    void values_data();
    void values();
    void model_quirks_data();
    void model_quirks();
    void every_row_fits_the_code_that_reads_it();
};

void TestChipFamily::capabilities_data()
{
    QTest::addColumn<QString>("capability");
    // Any tested type from 0 to 11 that is missing from the list must lack the capability. An
    // empty list, as for record_model_mark, means no family has it by type alone.
    QTest::addColumn<QString>("types"); // the chip types that have it, unknown types included
    auto row = [](const char *capability, const char *types) { QTest::newRow(capability) << capability << types; };
    row("otp", "1");
    row("extra_acks", "4-10");
    row("hex files", "1,5-10");
    row("swaps_word_bytes", "3");
    row("start_in_pages", "3,4");
    row("blank_check", "0-2,4-11");
    row("lower_rank", "0-2,4-7,9-11");
    row("encrypted_burn", "1,3");
    row("chip_encryption", "0,1,4,5,8,10,11");
    row("temp_calibration", "0,1,3-6,8,11");
    row("erase_after_failure", "5-7,9,10");
    row("port_and_reset_options", "7");
    row("erase_mode_choice", "0-7,9-11");
    row("user_bytes", "2");
    row("read_level2_warning", "2");
    row("six_byte_words", "6,7");
    row("voice", "9");
    row("custom erase", "3-7,9,10");
    row("Nvr list", "0-2,4-11");
    row("Flash list", "3,6");
    row("crc8_check_bytes", "4-10");
    row("banked_crc", "7");
    row("temp_firmware_step", "0,3-11");
    row("record_model_mark", "");
}

void TestChipFamily::capabilities()
{
    QFETCH(QString, capability);
    QFETCH(QString, types);
    const QSet<int> having = chip_types(types);
    // Every tested type is checked in both directions, so a family that gains a capability fails
    // just as surely as one that loses it.
    for (int t = lowest_tested; t <= highest_tested; ++t)
        QVERIFY2(field(chip_family(t), capability).toBool() == having.contains(t),
                 qPrintable(QStringLiteral("chip type %1").arg(t)));
}

void TestChipFamily::values_data()
{
    // Rows carry a tag separate from the field name, because several rows check one field with
    // different values.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("types");
    QTest::addColumn<QVariant>("value");
    auto row = [](const char *tag, const char *name, const char *types, const QVariant &value) {
        QTest::newRow(tag) << name << types << value;
    };
    // An invalid QVariant, equal to what text(nullptr) and an absent temperature default give.
    const QVariant none;
    row("status query OTP", "status_query", "1", 0x92u);
    row("status query flash", "status_query", "0,2-11", 0x93u);
    row("firmware kind OTP", "firmware_kind", "1", 1u);
    row("firmware kind flash", "firmware_kind", "0,2-11", 2u);
    row("OTP family firmware", "family_firmware", "1", "Firmware_OTP.ihex");
    row("flash family firmware", "family_firmware", "0,2-11", "Firmware_Flash.ihex");
    row("two-byte groups", "image_group", "1", 2u);
    row("four-byte groups", "image_group", "0,2-11", 4u);
    row("program at 0x08000000", "program base", "2,4", 0x08000000u);
    row("program at 0", "program base", "3,5-10", 0u);
    row("user data 64 bytes", "user_data_block", "10", 64u);
    row("user data 1 KiB", "user_data_block", "2,6", 1024u);
    row("user data 6656 bytes", "user_data_block", "0,3-5,7-9,11", 6656u);
    row("no user data on OTP", "user_data_block", "1", 0u);
    row("calibration firmware .ihex", "temp_firmware", "0,2-4,10,11", "Temp_demo.ihex");
    row("calibration firmware .hex", "temp_firmware", "5-9", "Temp_demo.hex");
    row("no calibration firmware on OTP", "temp_firmware", "1", none);
    row("temperature key brix5", "temp_address_key", "2", "brix5_temp_data");
    row("temperature key yy", "temp_address_key", "3", "yy_temp_data");
    row("temperature key brix4", "temp_address_key", "4", "brix4_temp_data");
    row("temperature key xs01", "temp_address_key", "5", "xs01_temp_data");
    row("temperature key xs02", "temp_address_key", "6", "xs02_temp_data");
    row("temperature key xs03", "temp_address_key", "9", "xs03_temp_data");
    row("no temperature key", "temp_address_key", "0,1,7,8,10,11", none);
    row("temperature default 0x0801DF00", "temp_address_default", "2", 0x0801DF00u);
    row("temperature default 0x8400", "temp_address_default", "6,9", 0x8400u);
    row("no temperature default", "temp_address_default", "0,1,3-5,7,8,10,11", none);
    row("nothing protected 0x3FFFFFFF", "protect none mask", "0-4,7-9,11", 0x3FFFFFFFu);
    row("nothing protected 0xFF", "protect none mask", "5,6", 0xFFu);
    row("nothing protected 0x0F", "protect none mask", "10", 0x0Fu);
    row("protection hidden", "protection view", "3", int(OptionView::hidden));
    row("protection greyed", "protection view", "8", int(OptionView::greyed));
    row("user data hidden", "user data view", "3", int(OptionView::hidden));
    row("user data greyed", "user data view", "8", int(OptionView::greyed));
}

void TestChipFamily::values()
{
    QFETCH(QString, name);
    QFETCH(QString, types);
    QFETCH(QVariant, value);
    // Unlike capabilities, only the listed types are checked. A type missing from every row of a
    // field, such as types 0, 1 and 11 for "program base", goes unchecked.
    for (int t : chip_types(types))
        QVERIFY2(field(chip_family(t), name) == value, qPrintable(QStringLiteral("chip type %1").arg(t)));
}

void TestChipFamily::model_quirks_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    auto row = [](const char *tag, int type, const char *model, const char *name, const QVariant &value) {
        QTest::newRow(tag) << type << model << name << value;
    };
    const QVariant none;
    // ZKA-1001 and ZKA-1002 share chip type 2 but differ in program end (0x0800DFFF against
    // 0x0801DFFF) and in protect blocks (11 against 30).
    row("ZKA-1001 smaller program", 2, "ZKA-1001", "program end", 0x0800DFFFu);
    row("ZKA-1001 eleven blocks", 2, "ZKA-1001", "protect blocks", 11);
    row("ZKA-1002 whole program", 2, "ZKA-1002", "program end", 0x0801DFFFu);
    row("ZKA-1002 thirty blocks", 2, "ZKA-1002", "protect blocks", 30);
    row("ZKA-1002B calibrates temperature", 2, "ZKA-1002B", "temp_calibration", true);
    row("ZKA-1002B loads no calibration firmware", 2, "ZKA-1002B", "temp_firmware", none);
    row("ZKA-1002 no temperature calibration", 2, "ZKA-1002", "temp_calibration", false);
    row("ZKE-5002 loads no calibration firmware", 8, "ZKE-5002", "temp_firmware", none);
    row("ZKE-5001 loads the calibration firmware", 8, "ZKE-5001", "temp_firmware", "Temp_demo.hex");
    row("ZKB-2001 mark", 3, "ZKB-2001", "record_model_mark", true);
    row("ZKB-2003 mark", 3, "ZKB-2003", "record_model_mark", true);
    row("ZKB-2002 no mark", 3, "ZKB-2002", "record_model_mark", false);
    // An unknown model on family 2 gets 30 blocks, the same as ZKA-1002.
    row("unknown model", 2, "ZKX-9", "protect blocks", 30);
    // A quirk belongs to its model's family; the same name on another family changes nothing.
    row("ZKA-1001 named as family 5", 5, "ZKA-1001", "program end", 0x7FFFu);
    row("ZKA-1002B named as family 7", 7, "ZKA-1002B", "temp_calibration", false);
}

void TestChipFamily::model_quirks()
{
    QFETCH(int, chip_type);
    QFETCH(QString, model);
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    // Unlike capabilities and values, here the model name is passed as a second argument to
    // chip_family.
    QCOMPARE(field(chip_family(chip_type, model), name), value);
}

void TestChipFamily::every_row_fits_the_code_that_reads_it()
{
    // The loop starts at 1 and stops at this value, so it reads only real rows. Type 0, which gets
    // defaults, is not held to these limits.
    QCOMPARE(highest_chip_type(), 10);
    for (int t = 1; t <= highest_chip_type(); ++t) {
        const ChipFamily &f = chip_family(t);
        const QByteArray where = "chip type " + QByteArray::number(t);
        // The row found for a type must carry that same type, so a misordered table fails here.
        QVERIFY2(f.chip_type == t, where.constData());
        // The scans step through the image array in whole groups.
        QVERIFY2((f.image_group == 2 || f.image_group == 4) && IMAGE_DATA_SIZE % f.image_group == 0, where.constData());
        // Block masks, Nvr words and Flash bitmaps are 32, 15 and 128 bits wide.
        const WriteProtect &w = f.write_protect;
        // The block range must lie inside 32 bits. For example, 30 blocks fit only if first_bit is
        // at most 2.
        QVERIFY2(w.first_bit >= 0 && w.blocks >= 0 && w.first_bit + w.blocks <= 32, where.constData());
        const CustomErase &e = f.custom_erase;
        // A 15-bit Nvr word has bit positions 0 to 14, and a 128-bit Flash bitmap has positions 0
        // to 127.
        QVERIFY2(!e.nvr.offered() || (e.nvr.low >= 0 && e.nvr.high <= 14), where.constData());
        QVERIFY2(!e.flash.offered() || (e.flash.low >= 0 && e.flash.high <= 127), where.constData());
        // Custom erase may only be offered when at least one of its two lists is.
        QVERIFY2(!e.offered || e.nvr.offered() || e.flash.offered(), where.constData());
        // Both label keys must be set, even for a list the family does not offer.
        QVERIFY2(e.nvr_label_key && e.flash_label_key, where.constData());
        // A flash family has a program area and names it in its tip.
        QVERIFY2(f.otp || (!f.program_area.empty() && QString::fromUtf8(f.address_tip).startsWith("TIP:")), where.constData());
        // The download sends the block from the user-data buffer.
        QVERIFY2(f.user_data_block <= USER_DATA_SIZE, where.constData());
    }
}

OMBREL_TEST_MAIN(TestChipFamily)
#include "test_chip_family.moc"
