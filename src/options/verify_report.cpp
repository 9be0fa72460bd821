/*
 * Turns a stored offline record into the report a verification prints for one channel.
 * record_report first compares the stored record with the sent one, field by field, and prints a
 * highlighted key for each differing group. It then decodes the stored bytes into lines: start
 * address, burn, verify, blank-check and erase modes, calibration, ports, resets, burn limits,
 * protection, temperature, checksum and custom data. The Lines helper appends message-key lines
 * and two-language literal lines to the report. Flags of the chip's family row decide which
 * sections appear.
 */
#include "options/verify_report.h"

#include "config/chip_family.h"
#include "options/record_bytes.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

// Builds the lines of one report in the interface language.
class Lines {
public:
    // Holds a reference to the report, so the report must outlive the builder; m_english picks the
    // language of each literal line.
    Lines(ChannelReport &report, bool english) : m_report(report), m_english(english) {}

    void key(const char *key, const QString &value = QString(), ReportKind kind = ReportKind::progress)
    {
        // Stores only the key and its value; the key's own text is not resolved here.
        m_report.lines.push_back({QLatin1String(key), value, kind});
    }
    void choice(bool on, const char *on_key, const char *off_key) { key(on ? on_key : off_key); }
    void literal(const char *chinese, const char *english, const QString &value = QString())
    {
        // The value is appended right after the chosen text, with no separator.
        m_report.lines.push_back({QString(), QString::fromUtf8(m_english ? english : chinese) + value,
                                  ReportKind::progress});
    }

private:
    ChannelReport &m_report;
    bool m_english;
};

QString hex(const char *format, std::uint32_t value)
{
    // format must hold exactly one unsigned conversion, such as "%08x".
    return QString::asprintf(format, value);
}

// The record's start address as a chip address: families that count in pages store the
// 1 KiB page and the 4-byte word, and flash windows begin at their base.
std::uint32_t shown_start(const unsigned char *r, const ChipFamily &family)
{
    // Example in pages: r[3] = 2 and r[4] = 3 give 2 << 10 | 3 << 2 = 0x80C before the base is
    // added. Other families read bytes 1..4 big-endian.
    const std::uint32_t start =
        family.start_in_pages ? (std::uint32_t{r[3]} << 10 | std::uint32_t{r[4]} << 2) : get_be32(r + 1);
    return start + family.program_base();
}

QString sector_list(const unsigned char *bits, int bytes)
{
    QStringList sectors;
    // Bit s % 8 of byte s / 8 marks sector s; with one byte the list covers sectors 0..7.
    for (int s = 0; s < 8 * bytes; ++s)
        if (bit_set(bits[s / 8], s % 8))
            sectors << QString::number(s);
    return sectors.join(QLatin1Char(','));
}

bool any_set(const unsigned char *bytes, int n)
{
    return std::any_of(bytes, bytes + n, [](unsigned char b) { return b != 0; });
}

// The erase mode as the flash dialog writes it: full erase (byte 173 bit 1), a custom
// erase (the marker of byte 173 bit 7, the Flash sector map of 182..197, the Nvr sectors of
// byte 207 or the erase-all bit 1 of byte 198), else no erase.
void erase_lines(const unsigned char *r, Lines &out)
{
    // Full erase wins over every custom-erase byte.
    if (bit_set(r[173], 1)) {
        out.literal("全擦", "Full erase");
        return;
    }
    // Any one of the four marks means custom erase, even when no sector is listed.
    const bool custom = bit_set(r[173], 7) || any_set(r + 182, 16) || r[207] != 0 || bit_set(r[198], 1);
    if (!custom) {
        out.literal("不擦除", "Do not erase");
        return;
    }
    // For the Flash part, the erase-all bit outranks a sector map.
    if (bit_set(r[198], 1))
        out.literal("Flash扇区全擦", "Flash sector full erase");
    else if (any_set(r + 182, 16))
        out.literal("Flash扇区自定义擦除:", "Flash sector custom erase:", sector_list(r + 182, 16));
    else
        out.literal("Flash扇区不擦除", "Flash sector not erased");
    // The Nvr line always follows the Flash line in the custom case.
    if (r[207] != 0)
        out.literal("NVR扇区自定义擦除:", "NVR sector custom erase:", sector_list(r + 207, 1));
    else
        out.literal("NVR扇区不擦除", "NVR sector not erased");
}

void otp_calibration_lines(const unsigned char *r, Lines &out)
{
    // Voltage calibration is byte 22 bit 4, BG calibration byte 170 bit 3 with its address in
    // bytes 284..285, and frequency calibration byte 10 bit 1.
    if (bit_set(r[22], 4))
        out.literal("有电压校准", "Voltage calibration is available");
    else
        out.literal("无电压校准", "No voltage calibration");
    if (bit_set(r[170], 3)) {
        out.literal("有BG校准", "There is BG calibration available");
        out.literal("BG校准地址为:", "The BG calibration address is:", hex("0x%x", get_be16(r + 284)));
    } else {
        out.literal("无BG校准", "No NG calibration");
    }
    if (!bit_set(r[10], 1)) {
        out.literal("无频率校准", "No frequency calibration");
        return;
    }
    out.literal("有频率校准", "There is frequency calibration");
    // Byte 163 holds the precision step; the value 9 prints the no-precision line.
    if (r[163] == 9) {
        out.literal("频率校准不设精度", "Frequency calibration without precision setting");
    } else {
        // The accuracy list starts at 1 % for chips with the wide frequency trim, else at 3 %.
        const int tenths = r[163] * 5 + (bit_set(r[22], 0) ? 10 : 30);
        // Example: r[163] = 2 gives 2 * 5 + 10 = 20 tenths, printed 2.0%, with the wide trim, and
        // 40 tenths, printed 4.0%, without it.
        out.literal("频率校准精度为:", "The frequency calibration accuracy is:",
                    QString::asprintf("%01d.%01d%%", tenths / 10, tenths % 10));
    }
    out.literal("频率校准地址:", "Frequency calibration address:", hex("%04x", get_be16(r + 20)));
}

// One literal line per value of a field (the bits of mask in byte); a value without a
// line prints nothing.
struct FieldText {
    // Compared with byte & mask, so it must lie within the mask's bits.
    unsigned value;
    const char *chinese;
    const char *english;
};

void field_line(unsigned char byte, unsigned mask, std::initializer_list<FieldText> texts, Lines &out)
{
    // Every entry whose value matches prints; a field value with no entry, such as 0x0C for the
    // debug port, adds no line.
    for (const FieldText &t : texts)
        if ((byte & mask) == t.value)
            out.literal(t.chinese, t.english);
}

// The fields only the port-and-reset families set, as the flash dialog encodes them: debug
// port in byte 198 (bit 2 close, bit 3 open), hardware reset in byte 198 (bit 5 close, bit 4
// open), brown-out reset in byte 279 (bit 6 close, bit 5 open).
void port_and_reset_lines(const unsigned char *r, Lines &out)
{
    field_line(r[198], 0x0C,
               {{0x00, "调试口不操作", "Debugging port not operated"},
                {0x04, "调试口关闭", "Debugging port closed"},
                {0x08, "调试口打开", "Debugging port open"}},
               out);
    // The lines come in this order: debug port, brown-out reset, then hardware reset, though the
    // first and last share byte 198.
    field_line(r[279], 0x60,
               {{0x00, "BOR软件复位不操作", "BOR reset does not operate"},
                {0x20, "BOR软件复位打开", "BOR reset enabled"},
                {0x40, "BOR软件复位关闭", "BOR reset closed"}},
               out);
    field_line(r[198], 0x30,
               {{0x00, "硬件复位不操作", "Hardware reset does not operate"},
                {0x10, "硬件复位打开", "Hardware reset enabled"},
                {0x20, "硬件复位关闭", "Hardware reset closed"}},
               out);
}

void mode_lines(const unsigned char *r, Lines &out)
{
    // Bits 6..7 of byte 198 hold the SRAM check and bits 6..7 of byte 170 the encryption
    // operation; all four values of each field have a line.
    field_line(r[198], 0xC0,
               {{0x00, "SRAM不操作", "SRAM does not operate"},
                {0x40, "SRAM降序检测", "SRAM descending detection"},
                {0x80, "SRAM升序检测", "SRAM ascending detection"},
                {0xC0, "SRAM全序检测", "SRAM full sequence detection"}},
               out);
    field_line(r[170], 0xC0,
               {{0x00, "芯片加密不操作", "Chip encryption does not operate"},
                {0x40, "芯片加密", "Chip encryption"},
                {0x80, "芯片解密", "Chip decryption"},
                {0xC0, "芯片解密+加密", "Chip decryption and encryption"}},
               out);
}

void limit_and_protection_lines(const RecordReportInput &in, const ChipFamily &family, Lines &out)
{
    const unsigned char *r = in.stored;
    // With a burn limit, the count is the channel's big-endian word in bytes 271..278, two bytes
    // per channel; channel 2 reads bytes 275..276.
    if (bit_set(r[10], 7)) {
        out.key("COMMUNICATION_ERROR/Limited_Burn_of_Times");
        // Clamped, so a channel outside 0..3 reads the word of channel 0 or 3 rather than bytes
        // past 278.
        const int channel = std::clamp(in.channel, 0, 3);
        out.key("COMMUNICATION_ERROR/The_Number_of_Burn_Times", QString::number(get_be16(r + 271 + 2 * channel)));
        out.choice(in.burn_times_add, "COMMUNICATION_ERROR/Add_Burn", "COMMUNICATION_ERROR/Add_Burn_no");
    } else {
        out.key("COMMUNICATION_ERROR/Unlimited_Burn_of_Times");
    }
    if (bit_set(r[173], 2)) {
        out.key("COMMUNICATION_ERROR/WRP_RDP_Setting");
        out.key("COMMUNICATION_ERROR/Read_ProtectLevel_Is", QString::number(r[174]));
        // The mask is in bytes 175..178. When it equals the family's none_mask, the
        // no-protected-block line prints; otherwise the mask prints as eight hex digits.
        const std::uint32_t mask = get_be32(r + 175);
        if (mask == family.write_protect.none_mask)
            out.key("COMMUNICATION_ERROR/Write_ProtectBlock_No");
        else
            out.key("COMMUNICATION_ERROR/Write_ProtectBlock_Is", hex("%08x", mask));
    } else {
        out.key("DATA_ERROR/no_protect_level_set");
    }
    if (bit_set(r[170], 1)) {
        // Byte 171 holds whole degrees; bytes 25 and 5 print as 25.05℃, and a byte 172 of 105 also
        // prints .05.
        out.key("COMMUNICATION_ERROR/Custom_Tem");
        // Byte 172 holds hundredths: 25.05 must not read as 25.5.
        out.key("COMMUNICATION_ERROR/Custom_Tem_Value", QString::asprintf("%d.%02d℃", r[171], r[172] % 100));
    } else {
        out.key("COMMUNICATION_ERROR/Custom_Tem_no");
    }
}

void custom_data_section(const RecordReportInput &in, const ChipFamily &family, Lines &out)
{
    const unsigned char *r = in.stored;
    // Byte 22 bit 5 switches the whole section; without it only one line prints.
    if (!bit_set(r[22], 5)) {
        out.key("COMMUNICATION_ERROR/No_Defined_Data");
        return;
    }
    out.key("COMMUNICATION_ERROR/Defined_Data");
    // OTP families keep a 16-bit start in bytes 27..28. The others keep 32 bits in bytes 25..28,
    // shown through custom_address_shown, with the key chosen by custom_data_area.
    if (family.otp)
        out.key("COMMUNICATION_ERROR/Defined_Data_First_Address", hex("%04x", get_be16(r + 27)));
    else
        out.key(in.custom_data_area ? "COMMUNICATION_ERROR/Defined_Data_First_Address_u"
                                    : "COMMUNICATION_ERROR/Defined_Data_First_Address_p",
                hex("%08x", custom_address_shown(get_be32(r + 25), in.chip_type)));
    out.key("DATA_ERROR/byte_custom_data", QString::number(r[29]));
    out.key("DATA_ERROR/ALL");
    static const char *const channel_keys[] = {"DATA_ERROR/chip1_custom_data", "DATA_ERROR/chip2_custom_data",
                                               "DATA_ERROR/chip3_custom_data", "DATA_ERROR/chip4_custom_data"};
    for (int c = 0; c < 4; ++c) {
        QStringList values;
        // Example: OTP bytes sit four apart, so channel 1's third byte is at 0x22 + 0x20 + 8 =
        // 0x4A; at most eight bytes show, whatever byte 29 says.
        if (family.otp) {
            // Byte i of channel c at 0x22 + 0x20 * c + 4 * i.
            for (int i = 0; i < std::min<int>(r[29], 8); ++i)
                values << hex("%02x", r[0x22 + 0x20 * c + 4 * i]);
        } else {
            // Words 8c + 1 .. 8c + 8 belong to channel c; byte 29 counts the bytes of one chip.
            const int words = std::min((r[29] + 3) / 4, 8);
            for (int w = 0; w < words; ++w)
                values << hex("%08x", get_be32(r + 31 + 4 * (8 * c + w)));
        }
        out.key(channel_keys[c], values.join(QLatin1Char(' ')));
    }
    // The increment is read as 32 bits from bytes 159..162; "%04x" still prints every significant
    // digit of a larger value.
    out.key("COMMUNICATION_ERROR/Defined_Data_Increment", hex(family.otp ? "%04x" : "%08x", get_be32(r + 159)));
}

} // namespace

std::vector<RecordField> head_fields()
{
    // Compared in list order; neighbouring fields with the same key, like the control bytes 10 to
    // 198, give at most one line between them.
    return {
        {0, 0, "COMMUNICATION_ERROR/offline_operate_veri_vpp_error"},
        {1, 4, "COMMUNICATION_ERROR/First_Address_Check_Wrong"},
        {5, 8, "COMMUNICATION_ERROR/Total_Byte_Number_Check_Wrong"},
        {9, 9, "COMMUNICATION_ERROR/Chip_Type_Wrong"},
        {10, 10, "COMMUNICATION_ERROR/Control_Order_Check_Wrong"},
        {22, 22, "COMMUNICATION_ERROR/Control_Order_Check_Wrong"},
        {29, 29, "COMMUNICATION_ERROR/Control_Order_Check_Wrong"},
        {170, 170, "COMMUNICATION_ERROR/Control_Order_Check_Wrong"},
        {173, 173, "COMMUNICATION_ERROR/Control_Order_Check_Wrong"},
        {198, 198, "COMMUNICATION_ERROR/Control_Order_Check_Wrong"},
    };
}

void compare_record_fields(const unsigned char *stored, const unsigned char *sent,
                           const std::vector<RecordField> &fields, ChannelReport &report)
{
    // Holds the key of the last differing field while the fields after it share that key; a field
    // with another key resets it.
    const char *printed = nullptr;
    for (const RecordField &f : fields) {
        // A key of several fields is printed once.
        if (printed && std::strcmp(printed, f.key) == 0)
            continue;
        printed = nullptr;
        // Both ends are inclusive: {1, 4} compares four bytes.
        if (std::memcmp(stored + f.first, sent + f.first, static_cast<std::size_t>(f.last - f.first + 1)) == 0)
            continue;
        report.lines.push_back({QLatin1String(f.key), QString(), ReportKind::highlight});
        report.differs = true;
        printed = f.key;
    }
}

// Maps a stored custom-data address to the address shown for a chip type; a value matching no case
// is returned unchanged.
std::uint32_t custom_address_shown(std::uint32_t stored, int chip_type)
{
    const std::uint32_t top = stored >> 24;
    // Only the low nine bits survive, as the offset within a 0x200 block.
    const std::uint32_t offset = stored & 0x1FF;
    switch (chip_type) {
    case 5:
    case 7:
        // Example: top byte 0x88 with offset 0x10 gives 0x1000 + 2 * 0x200 + 0x10 = 0x1410; odd
        // top bytes fall through unchanged.
        if (top >= 0x84 && top <= 0x9C && top % 2 == 0)
            return 0x1000 + (top - 0x84) / 2 * 0x200 + offset;
        break;
    case 6:
        if (top == 0x84 || top == 0x86)
            return 0x0400 + (top - 0x84) / 2 * 0x200 + offset;
        break;
    case 9:
        if (top == 0x81)
            return 0x0200 + offset;
        // One 0x200 block per top-byte step: 0x83 gives 0x1200 + offset.
        if (top >= 0x82 && top <= 0x8E)
            return 0x1000 + (top - 0x82) * 0x200 + offset;
        break;
    case 8:
        // The data area lies 0x8000 above the addresses the operator types.
        if (stored >= 0x8000)
            return stored - 0x8000;
        break;
    default:
        break;
    }
    return stored;
}

ChannelReport record_report(const RecordReportInput &in)
{
    ChannelReport report;
    const unsigned char *r = in.stored;
    const ChipFamily family = chip_family(in.chip_type, in.chip_name);
    Lines out(report, in.english);

    // The key of bytes 18..21 also covers bytes 25..28, which come right after it, so one line
    // prints when either range differs.
    std::vector<RecordField> fields = head_fields();
    fields.insert(fields.end(), {
        {271, 272, "COMMUNICATION_ERROR/Max_Data_Check_Wrong1"},
        {273, 274, "COMMUNICATION_ERROR/Max_Data_Check_Wrong2"},
        {275, 276, "COMMUNICATION_ERROR/Max_Data_Check_Wrong3"},
        {277, 278, "COMMUNICATION_ERROR/Max_Data_Check_Wrong4"},
        {13, 13, "COMMUNICATION_ERROR/OTP_Space_Check_Wrong"},
        {14, 17, "COMMUNICATION_ERROR/Temperature_Calibration_Address_Check_Wrong"},
        {18, 21, "COMMUNICATION_ERROR/Frequency_Calibration_Address_Check_Wrong"},
        {25, 28, "COMMUNICATION_ERROR/Frequency_Calibration_Address_Check_Wrong"},
        {23, 24, "COMMUNICATION_ERROR/Checksum_Check_Wrong"},
        {30, 158, "COMMUNICATION_ERROR/Defined_Data_Check_Wrong"},
        {159, 162, "COMMUNICATION_ERROR/self_add"},
        {163, 163, "COMMUNICATION_ERROR/pinlvjiaozhunjingdu"},
        {164, 165, "COMMUNICATION_ERROR/program_code_error"},
        {166, 167, "COMMUNICATION_ERROR/Chip_ID_Wrong"},
        {168, 168, "COMMUNICATION_ERROR/Frequency_Calibration_Number_Wrong"},
        {169, 169, "COMMUNICATION_ERROR/Chip_Adjustment_Value_Wrong"},
        {171, 172, "COMMUNICATION_ERROR/Data_Wrong"},
        {174, 174, "COMMUNICATION_ERROR/read_proteced_error"},
        {175, 178, "COMMUNICATION_ERROR/write_proteced_error"},
        {179, 179, "COMMUNICATION_ERROR/user_byte_error"},
        {180, 181, "COMMUNICATION_ERROR/tem_demo_error"},
        {182, 197, "COMMUNICATION_ERROR/custom_flash_sector_erall_error"},
        {199, 202, "COMMUNICATION_ERROR/system_write_data1"},
        {203, 206, "COMMUNICATION_ERROR/system_write_data2"},
        {207, 207, "COMMUNICATION_ERROR/custom_nvr_sector_erral"},
    });
    // Families with banked_crc also compare bytes 300..303, each under its own key; bytes 510..511
    // end every comparison.
    if (family.banked_crc)
        fields.insert(fields.end(), {
            {300, 300, "COMMUNICATION_ERROR/first_32_very_code_error"},
            {301, 301, "COMMUNICATION_ERROR/second_32_very_code_error"},
            {302, 302, "COMMUNICATION_ERROR/third_32_very_code_error"},
            {303, 303, "COMMUNICATION_ERROR/fourth_32_very_code_error"},
        });
    fields.push_back({510, 511, "COMMUNICATION_ERROR/all_very_code_error"});
    compare_record_fields(r, in.sent, fields, report);
    // The start address prints only when bytes 1..4 match the sent record; otherwise the mismatch
    // line stands alone.
    if (std::memcmp(r + 1, in.sent + 1, 4) == 0)
        out.key("COMMUNICATION_ERROR/First_Address", hex("0x:%08x", shown_start(r, family)));

    // Burn, verify and auto-burn are flags of byte 10, blank check is byte 22 bit 1 and the
    // lowering of protection is byte 173 bit 0.
    out.choice(bit_set(r[10], 0), "COMMUNICATION_ERROR/Burned", "COMMUNICATION_ERROR/Unburned");
    out.choice(bit_set(r[10], 6), "COMMUNICATION_ERROR/Verified", "COMMUNICATION_ERROR/Unverified");
    out.choice(bit_set(r[22], 1), "COMMUNICATION_ERROR/With_Blank", "COMMUNICATION_ERROR/Without_Blank");
    out.choice(bit_set(r[10], 4), "COMMUNICATION_ERROR/Auto_Burn", "COMMUNICATION_ERROR/Unauto_Burn");
    out.choice(bit_set(r[173], 0), "COMMUNICATION_ERROR/Lower_WRP_RDP", "COMMUNICATION_ERROR/No_Lower_WRP_RDP");
    // Erase modes are decoded for flash families only.
    if (!family.otp)
        erase_lines(r, out);
    // Byte 10 bit 3 prints as a literal burn-encryption line for encrypted_burn families and as
    // the chip-encryption keys for the rest.
    if (family.encrypted_burn) {
        if (bit_set(r[10], 3))
            out.literal("加密烧录", "Encryption burning");
        else
            out.literal("不加密烧录", "Unencrypted burning");
    } else {
        out.choice(bit_set(r[10], 3), "COMMUNICATION_ERROR/Chip_Encryption", "COMMUNICATION_ERROR/NO_Chip_Encryption");
    }
    if (bit_set(r[10], 2)) {
        out.key("COMMUNICATION_ERROR/Temperature_Calibration");
        // OTP families keep a 16-bit address in bytes 16..17, the others 32 bits in bytes 14..17.
        const std::uint32_t address = family.otp ? get_be16(r + 16) : get_be32(r + 14);
        out.key("COMMUNICATION_ERROR/Temperature_Calibration_Address", hex("0x%04x", address));
    } else {
        out.key("COMMUNICATION_ERROR/No_Temperature_Calibration");
    }
    if (family.erase_after_failure) {
        if (bit_set(r[170], 5))
            out.literal("烧录操作失败后擦除Flash扇区", "Erasing Flash sectors after failed burning operation");
        else
            out.literal("烧录操作失败后不擦除Flash扇区", "Do not erase Flash sectors after failed burning operation");
    }
    if (family.otp)
        otp_calibration_lines(r, out);
    if (family.port_and_reset_options)
        port_and_reset_lines(r, out);
    // The SRAM, encryption and user-data lines print for every family.
    mode_lines(r, out);
    out.choice(bit_set(r[173], 3), "COMMUNICATION_ERROR/Erase_UserData_Sections",
               "COMMUNICATION_ERROR/No_Erase_UserData_Sections");
    out.choice(bit_set(r[173], 4), "COMMUNICATION_ERROR/Write_UserData_Sections",
               "COMMUNICATION_ERROR/No_Write_UserData_Sections");
    // Besides the record, this reads in.channel and in.burn_times_add.
    limit_and_protection_lines(in, family, out);
    out.choice(bit_set(r[170], 2), "COMMUNICATION_ERROR/Check_burn", "COMMUNICATION_ERROR/Check_burn_no");
    if (bit_set(r[22], 2))
        out.literal("有ID校准", "Calibration with ID");
    else
        out.literal("无ID校准", "Calibration without ID");
    // The checksum is the big-endian word in bytes 23..24, printed in decimal.
    out.key("COMMUNICATION_ERROR/Checksum", QString::number(get_be16(r + 23)));
    // The custom data section is always the report's last part.
    custom_data_section(in, family, out);
    return report;
}
