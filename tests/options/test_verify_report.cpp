// What a verification reports: the record fields that differ, the summary of the stored
// options, the custom data, the listing of data differences, the verdicts per channel mode
// and the check of the stored voice data.
#include <QtTest>

#include "options/record_bytes.h"
#include "options/stored_data_check.h"
#include "options/verify_listing.h"
#include "options/verify_report.h"
#include "record_patches.h"
#include "support/test_home.h"

#include <vector>

// Each test slot has a matching _data slot that fills its rows, and QtTest runs the slot once per
// row, reading the columns through QFETCH in the order they were added.
class TestVerifyReport : public QObject {
    Q_OBJECT
private slots:
    void summary_lines_data();
    void summary_lines();
    void record_differences_data();
    void record_differences();
    void difference_listing_stops_after_ten_data();
    void difference_listing_stops_after_ten();
    void channels_and_verdicts_data();
    void channels_and_verdicts();
    void stored_data_check_data();
    void stored_data_check();
};

namespace {

// The record area a programmer returns: 1024 bytes.
std::vector<unsigned char> record_from(const QString &patches)
{
    return record_from(patches, 1024);
}

// "KEY" for a key line, "KEY|value" for a key with its value, "=text" for a literal.
QString shown(const ReportLine &l)
{
    // The form is chosen by the key, not the text: a literal whose text is empty still shows as a
    // lone '=', and a keyed line with text joins the two with '|'.
    if (l.key.isEmpty())
        return QLatin1Char('=') + l.text;
    return l.text.isEmpty() ? l.key : l.key + QLatin1Char('|') + l.text;
}

// The voice header the voice download sent: voice address, chip type 9, voice options.
const char *const sent_voice_header = "0:44400000000000200009 291:0d";

// Turns a whole report into shown strings in report order, so the tests can use contains() and
// count() on plain text.
QStringList shown(const ReportLines &lines)
{
    QStringList out;
    for (const ReportLine &l : lines)
        out << shown(l);
    return out;
}

} // namespace

// Rows give chip type, record patches, language, channel index and data-area flag. Every present
// line must appear and no absent line may, so a row checks only the lines it names and ignores the
// rest of the summary.
void TestVerifyReport::summary_lines_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("data_area");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // OTP accuracy: code x 5 tenths from 3 % (short list) or from 1 % (trim flag, byte 22 bit 0).
    QTest::newRow("accuracy code 4 without the trim") << 1 << "10:02 163:04 20:0020" << true << 0 << false
                                                      << QStringList{"=The frequency calibration accuracy is:5.0%",
                                                                     "=Frequency calibration address:0020"}
                                                      << QStringList{};
    // Code 4 adds 4 × 0.5 = 2.0 points: starting from 3 % gives 5.0 %, but with byte 22 set to
    // 0x01 the start is 1 %, giving 3.0 %. That line comes in the Chinese wording because english
    // is false.
    QTest::newRow("accuracy code 4 with the trim") << 1 << "10:02 22:01 163:04" << false << 0 << false
                                                   << QStringList{"=频率校准精度为:3.0%"} << QStringList{};
    // Code 9 yields no accuracy line: the 7.5 % that 3 % + 9 × 0.5 would give must be absent, and
    // the wording for an unset precision appears instead.
    QTest::newRow("accuracy not set") << 1 << "10:02 163:09" << true << 0 << false
                                      << QStringList{"=Frequency calibration without precision setting"}
                                      << QStringList{"=The frequency calibration accuracy is:7.5%"};
    QTest::newRow("OTP lines") << 1 << "10:08 22:10 170:08 284:01a0" << true << 0 << false
                               << QStringList{"=Encryption burning", "=Voltage calibration is available",
                                              "=There is BG calibration available",
                                              "=The BG calibration address is:0x1a0", "=No frequency calibration"}
                               << QStringList{"=Do not erase", "COMMUNICATION_ERROR/Chip_Encryption"};
    // The same mask 0x3fffffff counts as no protected block on chip type 4, but the rows below
    // expect type 5 to list it as blocks and to treat 0x000000ff as no block, so the meaning of
    // the mask depends on the chip type.
    QTest::newRow("no protect block") << 4 << "173:04 174:01 175:3fffffff" << true << 0 << false
                                      << QStringList{"COMMUNICATION_ERROR/WRP_RDP_Setting",
                                                     "COMMUNICATION_ERROR/Read_ProtectLevel_Is|1",
                                                     "COMMUNICATION_ERROR/Write_ProtectBlock_No"}
                                      << QStringList{"DATA_ERROR/no_protect_level_set"};
    QTest::newRow("no protect block, eight-block family") << 5 << "173:04 175:000000ff" << true << 0 << false
                                                          << QStringList{"COMMUNICATION_ERROR/Write_ProtectBlock_No"}
                                                          << QStringList{};
    // On type 5 the mask comes after the key as eight hexadecimal digits.
    QTest::newRow("protected blocks") << 5 << "173:04 175:3fffffff" << true << 0 << false
                                      << QStringList{"COMMUNICATION_ERROR/Write_ProtectBlock_Is|3fffffff"}
                                      << QStringList{"COMMUNICATION_ERROR/Write_ProtectBlock_No"};
    // With no patches each option shows its off wording, and the absent list guards against on
    // wording appearing alongside.
    QTest::newRow("no protection") << 5 << "" << true << 0 << false
                                   << QStringList{"DATA_ERROR/no_protect_level_set",
                                                  "COMMUNICATION_ERROR/NO_Chip_Encryption", "=Do not erase",
                                                  "=Do not erase Flash sectors after failed burning operation",
                                                  "=Calibration without ID", "COMMUNICATION_ERROR/No_Defined_Data"}
                                   << QStringList{"=Encryption burning", "=Debugging port not operated"};
    // Many flag bits are set at once. The checksum bytes 0x12 0x34 at offset 23 are shown in
    // decimal, high byte first: 0x1234 = 4660.
    QTest::newRow("options on") << 5 << "10:dd 22:06 23:1234 170:26 173:19" << true << 0 << false
                                << QStringList{"COMMUNICATION_ERROR/Burned", "COMMUNICATION_ERROR/Verified",
                                               "COMMUNICATION_ERROR/With_Blank", "COMMUNICATION_ERROR/Auto_Burn",
                                               "COMMUNICATION_ERROR/Lower_WRP_RDP", "COMMUNICATION_ERROR/Chip_Encryption",
                                               "COMMUNICATION_ERROR/Temperature_Calibration",
                                               "=Erasing Flash sectors after failed burning operation",
                                               "COMMUNICATION_ERROR/Erase_UserData_Sections",
                                               "COMMUNICATION_ERROR/Write_UserData_Sections",
                                               "COMMUNICATION_ERROR/Check_burn", "=Calibration with ID",
                                               "COMMUNICATION_ERROR/Checksum|4660"}
                                << QStringList{"COMMUNICATION_ERROR/Unburned"};
    QTest::newRow("custom temperature in hundredths") << 1 << "170:02 171:1905" << true << 0 << false
                                                      << QStringList{"COMMUNICATION_ERROR/Custom_Tem",
                                                                     "COMMUNICATION_ERROR/Custom_Tem_Value|25.05℃"}
                                                      << QStringList{};
    // The count field holds one 16-bit value per channel, and channel index 2 selects the third
    // one, 0x0003, so the report shows 3.
    QTest::newRow("burn count of the channel") << 5 << "10:80 271:0001000200030004" << true << 2 << false
                                               << QStringList{"COMMUNICATION_ERROR/Limited_Burn_of_Times",
                                                              "COMMUNICATION_ERROR/The_Number_of_Burn_Times|3",
                                                              "COMMUNICATION_ERROR/Add_Burn_no"}
                                               << QStringList{};
    // Port and reset fields: debug port bits 2/3, hardware reset bits 5/4, brown-out reset
    // byte 279 bits 6/5; SRAM bits 7,6 = 10 ascending; encryption mode bits 7,6 = 11.
    QTest::newRow("port and reset fields") << 7 << "198:94 279:40 170:c0" << true << 0 << false
                                           << QStringList{"=Debugging port closed", "=BOR reset closed",
                                                          "=Hardware reset enabled", "=SRAM ascending detection",
                                                          "=Chip decryption and encryption"}
                                           << QStringList{};
    // Full erase replaces the "Do not erase" line rather than appearing beside it.
    QTest::newRow("erase lines: full") << 5 << "173:02" << true << 0 << false << QStringList{"=Full erase"}
                                       << QStringList{"=Do not erase"};
    // Custom erase names its sector numbers in decimal, separated by commas, one line for flash
    // and one for NVR.
    QTest::newRow("erase lines: custom") << 9 << "173:80 182:0102 207:06" << true << 0 << false
                                         << QStringList{"=Flash sector custom erase:0,9", "=NVR sector custom erase:1,2"}
                                         << QStringList{"=Full erase", "=Do not erase"};
    // With english false the same erase lines come out in Chinese, and byte 198 alone sets the
    // flash full erase on chip type 9.
    QTest::newRow("erase lines: custom, erase all") << 9 << "198:02" << false << 0 << false
                                                    << QStringList{"=Flash扇区全擦", "=NVR扇区不擦除"} << QStringList{};
    // Custom data: the channel's words (channel c holds words 8c+1..8c+8).
    QTest::newRow("custom data in the program area") << 5 << "22:20 25:00000100 29:08 63:1111111122222222 159:00000001"
                                                     << true << 0 << false
                                                     << QStringList{"COMMUNICATION_ERROR/Defined_Data",
                                                                    "COMMUNICATION_ERROR/Defined_Data_First_Address_p|00000100",
                                                                    "DATA_ERROR/byte_custom_data|8", "DATA_ERROR/ALL",
                                                                    "DATA_ERROR/chip1_custom_data|00000000 00000000",
                                                                    "DATA_ERROR/chip2_custom_data|11111111 22222222",
                                                                    "COMMUNICATION_ERROR/Defined_Data_Increment|00000001"}
                                                     << QStringList{};
    // With data_area set the address field is converted rather than shown raw: 0x86000010 becomes
    // 00001210 here, and 0x81000004 on type 9 becomes 00000204. The key ends in _u, while
    // program-area data uses _p.
    QTest::newRow("sector-coded data-area address") << 5 << "22:20 25:86000010 29:04" << true << 0 << true
                                                    << QStringList{"COMMUNICATION_ERROR/Defined_Data_First_Address_u|00001210"}
                                                    << QStringList{};
    QTest::newRow("sector-coded, first data sector") << 9 << "22:20 25:81000004 29:04" << true << 0 << true
                                                     << QStringList{"COMMUNICATION_ERROR/Defined_Data_First_Address_u|00000204"}
                                                     << QStringList{};
    // OTP channels take one byte per 4-byte word, its first. Offsets 34 and 38 give "00 ab" for
    // channel 1, and the block 32 bytes on, at 66 and 70, gives "cd ef"; address and increment
    // show four digits.
    QTest::newRow("OTP custom bytes per channel") << 1 << "22:20 27:0123 29:02 34:00000000ab 66:cd000000ef" << true << 0
                                                  << false
                                                  << QStringList{"COMMUNICATION_ERROR/Defined_Data_First_Address|0123",
                                                                 "DATA_ERROR/chip1_custom_data|00 ab",
                                                                 "DATA_ERROR/chip2_custom_data|cd ef",
                                                                 "COMMUNICATION_ERROR/Defined_Data_Increment|0000"}
                                                  << QStringList{};
}

// Sent and stored point at the same record, so nothing can differ and the row tests only the
// summary wording; the last check confirms differs stays false.
void TestVerifyReport::summary_lines()
{
    QFETCH(int, chip_type);
    QFETCH(QString, record);
    QFETCH(bool, english);
    QFETCH(int, channel);
    QFETCH(bool, data_area);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // The vector must outlive record_report, because the input keeps only raw pointers into it.
    const auto stored = record_from(record);
    RecordReportInput in;
    in.stored = stored.data();
    in.sent = stored.data();
    in.chip_type = chip_type;
    in.english = english;
    in.channel = channel;
    in.custom_data_area = data_area;
    const ChannelReport report = record_report(in);
    const QStringList lines = shown(report.lines);
    for (const QString &line : present)
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" missing in\n") + lines.join('\n')));
    for (const QString &line : absent)
        QVERIFY2(!lines.contains(line), qPrintable(line));
    QVERIFY(!report.differs);
}

// Each row patches the stored record on top of a shared head. differences lists the keys expected
// to be highlighted, in report order, and first_address is the text of the start-address line, or
// empty when that line is missing.
void TestVerifyReport::record_differences_data()
{
    QTest::addColumn<int>("chip_type");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("differences");
    QTest::addColumn<QString>("first_address");

    const QString head = QStringLiteral("0:44000014000000200005");
    // With chip type 5 this head shows 0x:00001400. In the last row, type 4 reads page 5 in 1 KiB
    // pages, 5 × 0x400 = 0x1400, and adds the 0x08000000 window.
    QTest::newRow("nothing differs") << 5 << head << head << QStringList{} << "0x:00001400";
    // Only byte 0 differs, and it is reported with the supply-code key.
    QTest::newRow("supply code") << 5 << head << head + " 0:45" << QStringList{"COMMUNICATION_ERROR/offline_operate_veri_vpp_error"}
                                 << "0x:00001400";
    // A differing byte 3 removes the start-address line altogether, so the expected address text
    // is empty.
    QTest::newRow("start address: no address line") << 5 << head << head + " 3:15"
                                                    << QStringList{"COMMUNICATION_ERROR/First_Address_Check_Wrong"} << "";
    // Bytes 170 and 198 both differ, yet the key may appear only once, since QCOMPARE checks the
    // whole highlighted list.
    QTest::newRow("control bytes name their key once") << 5 << head << head + " 170:01 198:40"
                                                       << QStringList{"COMMUNICATION_ERROR/Control_Order_Check_Wrong"}
                                                       << "0x:00001400";
    // Byte 276 belongs to the count of channel 3, hence the trailing digit in the key, and byte 26
    // brings the calibration-address key; both are listed in that order.
    QTest::newRow("channel 3 count, custom address") << 5 << head << head + " 276:01 26:01"
                                                     << QStringList{"COMMUNICATION_ERROR/Max_Data_Check_Wrong3",
                                                                    "COMMUNICATION_ERROR/Frequency_Calibration_Address_Check_Wrong"}
                                                     << "0x:00001400";
    // Chip type 7 also compares bytes 301 and 511. Type 5 in the next row ignores byte 301, so it
    // reports nothing and differs stays false.
    QTest::newRow("bank check bytes of banked chips") << 7 << head << head + " 301:01 511:01"
                                                      << QStringList{"COMMUNICATION_ERROR/second_32_very_code_error",
                                                                     "COMMUNICATION_ERROR/all_very_code_error"}
                                                      << "0x:00001400";
    QTest::newRow("other chips have no bank bytes") << 5 << head << head + " 301:01" << QStringList{} << "0x:00001400";
    // Chips seen through a flash window at 0x08000000, counting in 1 KiB pages.
    QTest::newRow("page and word, windowed") << 4 << "0:44000005000000100004" << "0:44000005000000100004"
                                             << QStringList{} << "0x:08001400";
}

// Only lines of kind highlight count as differences, and the start address is taken from its key
// wherever that line appears in the report.
void TestVerifyReport::record_differences()
{
    QFETCH(int, chip_type);
    QFETCH(QString, sent);
    QFETCH(QString, stored);
    QFETCH(QStringList, differences);
    QFETCH(QString, first_address);
    const auto sent_record = record_from(sent);
    const auto stored_record = record_from(stored);
    RecordReportInput in;
    in.stored = stored_record.data();
    in.sent = sent_record.data();
    in.chip_type = chip_type;
    const ChannelReport report = record_report(in);

    QStringList marked;
    QString address;
    for (const ReportLine &l : report.lines) {
        if (l.kind == ReportKind::highlight)
            marked << l.key;
        if (l.key == QLatin1String("COMMUNICATION_ERROR/First_Address"))
            address = l.text;
    }
    QCOMPARE(marked, differences);
    // differs must be true exactly when at least one line is highlighted.
    QCOMPARE(report.differs, !differences.isEmpty());
    QCOMPARE(address, first_address);
}

void TestVerifyReport::difference_listing_stops_after_ten_data()
{
    QTest::addColumn<int>("differences");
    QTest::addColumn<bool>("over_ten");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("exactly ten") << 10 << false;
    QTest::newRow("eleven") << 11 << true;
    QTest::newRow("many") << 200 << true;
}

// Loaded and read data differ only in the odd byte of 16-bit pairs, so each difference is listed
// at the even address of its pair.
void TestVerifyReport::difference_listing_stops_after_ten()
{
    QFETCH(int, differences);
    QFETCH(bool, over_ten);
    // The listing covers 0x100 up to 0x1000. Even 200 differences end at 0x103 + 16 × 199 = 0xD73,
    // which is still inside that range.
    std::vector<unsigned char> loaded(0x1000, 0x5A);
    std::vector<unsigned char> read = loaded;
    // Every difference in the second byte of a pair, 16 bytes apart from 0x102 on.
    for (int d = 0; d < differences; ++d)
        read[0x103 + 16 * std::size_t(d)] = 0x00;
    const ChannelReport report = difference_listing(loaded.data(), read.data(), 0x100, 0x1000);
    QCOMPARE(report.differs, differences > 0);

    const QStringList lines = shown(report.lines);
    // LISTED_DIFFERENCES caps the listing, and the row names assume it is ten.
    const int listed = std::min(differences, LISTED_DIFFERENCES);
    QCOMPARE(lines.count(QStringLiteral("=---------------------------")), listed);
    QCOMPARE(lines.count(QStringLiteral("DATA_ERROR/check_error_over_10")), over_ten ? 1 : 0);
    // Each listed difference takes four lines (address, written, read, separator); one over-ten
    // line follows past the cap, and Verify_Completed always ends the list. Eleven differences
    // give 4 × 10 + 1 + 1 = 42 lines.
    QCOMPARE(lines.size(), 4 * listed + (over_ten ? 1 : 0) + 1);
    QCOMPARE(lines.last(), QStringLiteral("COMMUNICATION_ERROR/Verify_Completed"));
    if (differences > 0) {
        // The first difference, at byte 0x103, falls in the pair at 0x0102: written 5a5a, read
        // 5a00, since only its second byte was cleared.
        QCOMPARE(lines.mid(0, 4), (QStringList{"COMMUNICATION_ERROR/Verify_Wrong_Address|0x0102",
                                               "COMMUNICATION_ERROR/Verify_Write_Data|5a5a",
                                               "COMMUNICATION_ERROR/Verify_Read_Data|5a00", "=---------------------------"}));
    }
}

// The mode decides which channels get verified and which get the stored-data check, and verdicts
// are expected with only channel index 1 flagged as differing.
void TestVerifyReport::channels_and_verdicts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("verified");
    QTest::addColumn<QList<int>>("stored_check");
    QTest::addColumn<QStringList>("verdicts"); // with channel 2 (index 1) differing
    QTest::newRow("mode 0: all four") << 0 << QList<int>{0, 1, 2, 3} << QList<int>{1}
                                      << QStringList{"DATA_ERROR/chip1_error_no", "DATA_ERROR/chip2_error_have",
                                                     "DATA_ERROR/chip3_error_no", "DATA_ERROR/chip4_error_no"};
    // Mode 2 verifies channels 0 and 2 but runs the stored-data check on 1 and 3.
    QTest::newRow("mode 2: first and third") << 2 << QList<int>{0, 2} << QList<int>{1, 3}
                                             << QStringList{"DATA_ERROR/chip1_error_no", "DATA_ERROR/chip3_error_no"};
    QTest::newRow("other modes: the first") << 1 << QList<int>{0} << QList<int>{1}
                                            << QStringList{"DATA_ERROR/chip1_error_no"};
}

void TestVerifyReport::channels_and_verdicts()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, verified);
    QFETCH(QList<int>, stored_check);
    QFETCH(QStringList, verdicts);
    // The worker runs one channel per run and asks for the next one.
    auto walk = [](const std::vector<int> &channels) {
        QList<int> order;
        // Starts at the first channel of the list and follows next_channel until it returns a
        // negative number, so the list's end must map to a value below zero.
        for (int c = channels.front(); c >= 0; c = next_channel(channels, c))
            order << c;
        return order;
    };
    QCOMPARE(walk(verify_channels(mode)), verified);
    QCOMPARE(walk(stored_check_channels(mode)), stored_check);
    // Verdicts come only for verified channels, one per channel, with the flags indexed by
    // channel. In mode 2 the true flag at index 1 is therefore never reported, and every verdict
    // says no error.
    const ReportLines lines = verdict_lines(verify_channels(mode), {false, true, false, false});
    QCOMPARE(shown(lines), verdicts);
    // A channel with an error becomes a highlight line; every other verdict is a progress line.
    for (const ReportLine &l : lines)
        QCOMPARE(l.kind, l.key.endsWith(QLatin1String("have")) ? ReportKind::highlight : ReportKind::progress);
}

// Voice data is checked against the header the voice download sent. Rows vary the declared length,
// the stored header, the blank bytes at the start and one flipped bit.
void TestVerifyReport::stored_data_check_data()
{
    QTest::addColumn<uint>("length");
    QTest::addColumn<QString>("received");
    QTest::addColumn<int>("blank"); // read-back bytes left 0xFF from offset 0
    QTest::addColumn<int>("changed"); // read-back offset that differs, -1 none
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("present");

    const QString header = QLatin1String(sent_voice_header);
    QTest::newRow("voice data as sent") << 100u << header << 0 << -1 << ""
                                        << QStringList{"=Channel2The verification results are as follows:",
                                                       "COMMUNICATION_ERROR/Burned", "COMMUNICATION_ERROR/EraseAll",
                                                       "COMMUNICATION_ERROR/Verified",
                                                       "COMMUNICATION_ERROR/Without_Blank",
                                                       "COMMUNICATION_ERROR/Verify_Completed"};
    // Offset 51 = 0x33 lies in the pair at 0x32, so the wrong address shows as 0x0032.
    QTest::newRow("a difference") << 100u << header << 0 << 51 << ""
                                  << QStringList{"COMMUNICATION_ERROR/Verify_Wrong_Address|0x0032"};
    QTest::newRow("another last-KiB check code") << 100u << header + " 298:0001" << 0 << -1 << ""
                                                 << QStringList{"COMMUNICATION_ERROR/voice_last_1k_very_code_error"};
    QTest::newRow("another supply code") << 100u << header + " 0:45" << 0 << -1 << ""
                                         << QStringList{"COMMUNICATION_ERROR/offline_operate_veri_vpp_error"};
    // More than n - 2 blank bytes: the programmer holds no voice data.
    QTest::newRow("nothing stored") << 100u << header << 100 << -1 << "COMMUNICATION_ERROR/offline_operate_null_error"
                                    << QStringList{};
    // Of 100 bytes, 98 blank is exactly n - 2 and still counts as data, while the 100 blank bytes
    // of the row before are over the limit and fail.
    QTest::newRow("two bytes stored") << 100u << header << 98 << -1 << "" << QStringList{};
    // A zero length fails with the same key even though the read-back and voice buffers hold data.
    QTest::newRow("no voice data at all") << 0u << header << 0 << -1 << "COMMUNICATION_ERROR/offline_operate_null_error"
                                          << QStringList{};
}

void TestVerifyReport::stored_data_check()
{
    QFETCH(uint, length);
    QFETCH(QString, received);
    QFETCH(int, blank);
    QFETCH(int, changed);
    QFETCH(QString, failure);
    QFETCH(QStringList, present);
    const auto sent_header = record_from(QLatin1String(sent_voice_header));
    const auto stored = record_from(received);
    // A 256 KiB image with values 0 to 250, so no byte is 0xFF unless a row blanks it.
    std::vector<unsigned char> voice(0x40000, 0);
    for (std::size_t i = 0; i < voice.size(); ++i)
        voice[i] = static_cast<unsigned char>(i % 251);
    std::vector<unsigned char> read_back = voice;
    std::fill(read_back.begin(), read_back.begin() + blank, 0xFF);
    std::fill(voice.begin(), voice.begin() + blank, 0xFF); // blank as sent, so only emptiness counts
    // XOR with 0x01 flips the lowest bit, so exactly one byte differs.
    if (changed >= 0)
        read_back[std::size_t(changed)] ^= 0x01;

    StoredDataInput in;
    in.received = stored.data();
    in.voice_header = sent_header.data();
    in.read_back = read_back.data();
    in.voice = voice.data();
    in.voice_length = length;
    // Channel index 1 appears as "Channel2" in the heading line.
    in.channel = 1;
    in.english = true;
    const StoredDataReport result = stored_data_report(in);
    QCOMPARE(result.failure_key, failure);
    // A failure comes with an empty report, so no line can be checked.
    if (!failure.isEmpty()) {
        QVERIFY(result.report.lines.empty());
        return;
    }
    const QStringList lines = shown(result.report.lines);
    for (const QString &line : present)
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" missing in\n") + lines.join('\n')));
    // A difference is expected when a byte was flipped or when the stored header differs from the
    // sent one, as in the supply-code and check-code rows.
    const bool differs = changed >= 0 || received != QLatin1String(sent_voice_header);
    QCOMPARE(result.report.differs, differs);
}

OMBREL_TEST_MAIN(TestVerifyReport)
#include "test_verify_report.moc"
