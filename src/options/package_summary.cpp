/*
 * Builds the printed lines that describe a record for a chip family. program_summary writes the
 * file name, address range and check number, then calls the line helpers in a fixed order. Which
 * helpers run depends on the family's otp, port_and_reset_options and voice flags, and each helper
 * tests record bits to decide whether it adds lines. package_summary only prefixes an empty line
 * and the two import heading lines.
 */
#include "options/package_summary.h"

#include "config/chip_family.h"
#include "options/record_bytes.h"

#include <algorithm>

namespace {

// The printed names of channels 1 to 4, indexed by channel.
const char *const channel_names[] = {"一", "二", "三", "四"};

QString literal(const char *text)
{
    // The literals in this file are UTF-8 text and are read as such.
    return QString::fromUtf8(text);
}

QString joined(const QList<int> &numbers)
{
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return texts.join(QLatin1Char(','));
}

void encryption_lines(const unsigned char *r, const ChipFamily &family, QStringList &out)
{
    if (!bit_set(r[10], 3))
        return;
    out << literal("有加密烧录");
    static const char *const modes[] = {"加密烧录", "芯片加密", "芯片解密", "芯片解密+加密"};
    // OTP families always print the first mode; others take bits 6 and 7 of byte 170, so 0x80
    // there gives index 2, the third mode.
    out << literal(family.otp ? modes[0] : modes[(r[170] >> 6) & 3]);
}

void otp_calibration_lines(const unsigned char *r, QStringList &out)
{
    if (bit_set(r[170], 1)) {
        out << literal("有温度校准环境温度");
        out << literal("校准环境温度:%1").arg(int(r[171]));
    }
    if (bit_set(r[10], 1)) {
        out << literal("有频率校准");
        // Byte 163 counts half percents from 1.0 % (frequency-trimmed chips) or 3.0 %.
        const int tenths = r[163] * 5 + (bit_set(r[22], 0) ? 10 : 30);
        out << QString::asprintf("频率校准精度为:%01d.%01d%%", tenths / 10, tenths % 10);
        // The 16 bits read at 20 are the last two of the four bytes encode_otp_standard writes at
        // 18.
        out << QString::asprintf("频率校准地址:%04x", get_be16(r + 20));
    }
    if (bit_set(r[170], 3)) {
        out << literal("有BG校准");
        out << QString::asprintf("BG校准地址为:0x%x", get_be16(r + 284));
    }
    if (bit_set(r[22], 4))
        out << literal("有电压校准");
}

void erase_lines(const unsigned char *r, QStringList &out)
{
    // Either full-erase bit prints the full-erase line; otherwise sector s is bit s % 8 of byte
    // 182 + s / 8, so sector 10 is bit 2 of byte 183.
    if (bit_set(r[173], 1) || bit_set(r[198], 1)) {
        out << literal("Flash扇区全擦");
    } else {
        QList<int> sectors;
        for (int s = 0; s < 128; ++s) {
            if (bit_set(r[182 + s / 8], s % 8))
                sectors << s;
        }
        out << (sectors.isEmpty() ? literal("Flash扇区不擦除") : literal("Flash扇区自定义擦除:") + joined(sectors));
    }
    // Only the full-erase bit of byte 173 drops the NVR line; the bit in byte 198 alone still
    // prints it.
    if (bit_set(r[173], 1))
        return;
    QList<int> nvr;
    // NVR sectors 1 to 7 are bits 1 to 7 of byte 207; bit 0 is not read.
    for (int s = 1; s <= 7; ++s) {
        if (bit_set(r[207], s))
            nvr << s;
    }
    out << (nvr.isEmpty() ? literal("NVR扇区不擦除") : literal("NVR扇区自定义擦除:") + joined(nvr));
}

void flash_data_area_lines(const unsigned char *r, const ChipFamily &family, QStringList &out)
{
    if (family.erase_after_failure && bit_set(r[170], 5))
        out << literal("烧录操作失败后擦除Flash扇区");
    if (bit_set(r[173], 3))
        out << literal("有用户数据区擦除");
    if (bit_set(r[173], 4))
        out << literal("有用户数据区烧录");
}

void burn_limit_lines(const unsigned char *r, bool burn_times_add, QStringList &out)
{
    if (!bit_set(r[10], 7))
        return;
    out << literal("有烧录次数限制");
    // Each channel's limit is the 16-bit field at 271 + 2 * c that encode_otp_standard fills.
    for (int c = 0; c < 4; ++c)
        out << literal("通道%1最大烧录个数为:%2").arg(literal(channel_names[c])).arg(get_be16(r + 271 + 2 * c));
    // This line depends on the input's flag, not on any record byte.
    if (burn_times_add)
        out << literal("剩余烧录次数累加");
}

void protection_lines(const unsigned char *r, const ChipFamily &family, QStringList &out)
{
    if (!bit_set(r[173], 2))
        return;
    out << literal("有读写保护等级设置");
    out << literal("读保护等级为:%1").arg(int(r[174]));
    const std::uint32_t mask = get_be32(r + 175);
    QList<int> blocks;
    const WriteProtect &wp = family.write_protect;
    // Block b is mask bit first_bit + b; the loop stops before bit 32 even if the family lists
    // more blocks.
    for (int b = 0; b < wp.blocks && wp.first_bit + b < 32; ++b) {
        // A cleared bit protects its block.
        if (!((mask >> (wp.first_bit + b)) & 1))
            blocks << b;
    }
    // A mask equal to the family's none_mask prints "none" even when some bits are cleared.
    if (mask == wp.none_mask || blocks.isEmpty())
        out << literal("写保护block区：无");
    else
        out << literal("写保护block区：") + joined(blocks);
}

QString byte_list(std::initializer_list<unsigned char> bytes)
{
    QStringList texts;
    for (unsigned char b : bytes)
        texts << QString::asprintf("%02xH", b);
    return texts.join(QLatin1Char(','));
}

void custom_data_lines(const unsigned char *r, const ChipFamily &family, QStringList &out)
{
    if (!bit_set(r[22], 5))
        return;
    out << literal("有自定义数据烧录");
    // OTP records print the 16-bit address at 27 that encode_otp_standard writes; other families
    // print 32 bits starting at 25.
    out << (family.otp ? QString::asprintf("自定义数据起始地址%04x", get_be16(r + 27))
                       : QString::asprintf("自定义数据起始地址%08x", get_be32(r + 25)));
    const int bytes = r[29];
    out << literal("共%1个字节自定义数据").arg(bytes);
    for (int c = 0; c < 4; ++c) {
        out << literal("通道%1自定义数据:").arg(literal(channel_names[c]));
        if (family.otp) {
            // Byte i of channel c at 0x22 + 0x20 * c + 4 * i.
            QStringList values;
            // At most eight bytes are shown, however large byte 29 is.
            for (int i = 0; i < std::min(bytes, 8); ++i)
                values << QString::asprintf("%02xH", r[0x22 + 0x20 * c + 4 * i]);
            out << literal("数据1:") + values.join(QLatin1Char(','));
            continue;
        }
        // Non-OTP channels start at 31 and are 32 bytes apart, read as four-byte words.
        const unsigned char *first = r + 31 + 4 * (8 * c);
        if (family.six_byte_words && bytes == 6) {
            // The six-byte entry: the low half of the channel's second word, then its first.
            out << QString::asprintf("数据1:%02xH,%02xH,%02xH,%02xH,%02xH,%02xH", first[6], first[7], first[0],
                                     first[1], first[2], first[3]);
            continue;
        }
        // The word count rounds up and is capped at eight: 6 bytes give 2 words, 40 give 8.
        for (int w = 0; w < std::min((bytes + 3) / 4, 8); ++w) {
            const unsigned char *word = first + 4 * w;
            out << QString::asprintf("数据%d:", w + 1) + byte_list({word[0], word[1], word[2], word[3]});
        }
    }
    // OTP records step by bit 6 of byte 22; other families step whenever the value at 159 is not
    // zero.
    const bool stepping = family.otp ? bit_set(r[22], 6) : get_be32(r + 159) != 0;
    if (stepping) {
        out << literal("有自定义数据自加");
        out << (family.otp ? QString::asprintf("自定义数据步进值为:0x%04x", get_be32(r + 159))
                           : QString::asprintf("自定义数据步进值为:0x%08x", get_be32(r + 159)));
    }
}

void port_and_reset_lines(const unsigned char *r, QStringList &out)
{
    // When both bits of a pair are set, the "on" line wins and the "off" line is not printed; the
    // same holds for the two pairs below.
    if (bit_set(r[198], 3))
        out << literal("调试口打开");
    else if (bit_set(r[198], 2))
        out << literal("调试口关闭");
    if (bit_set(r[279], 5))
        out << literal("BOR软件复位开启");
    else if (bit_set(r[279], 6))
        out << literal("BOR软件复位关闭");
    if (bit_set(r[198], 4))
        out << literal("硬件复位开启");
    else if (bit_set(r[198], 5))
        out << literal("硬件复位关闭");
}

void sram_line(const unsigned char *r, QStringList &out)
{
    // The top two bits of byte 198 choose the check order; 0 there prints nothing.
    switch (r[198] & 0xC0) {
    case 0x40:
        out << literal("SRAM降序检测");
        break;
    case 0x80:
        out << literal("SRAM升序检测");
        break;
    case 0xC0:
        out << literal("SRAM全序检测");
        break;
    default:
        break;
    }
}

void voice_lines(const unsigned char *r, QStringList &out)
{
    const std::uint32_t length = get_be32(r + 287);
    // A length of all ones means the record carries no voice data, and nothing is printed.
    if (length == 0xFFFFFFFF)
        return;
    out << literal("语音数据区操作");
    out << literal("语音文件大小:%1").arg(length);
    const char *const operations[] = {"语音数据区有全擦", "语音数据区有查空", "语音数据区有烧录", "语音数据区有校验"};
    for (int bit = 0; bit < 4; ++bit) {
        if (bit_set(r[291], bit))
            out << literal(operations[bit]);
    }
}

} // namespace

QStringList package_summary(const PackageSummaryInput &in, const ChipFamily &family)
{
    return QStringList{QString(), literal("配置文件导入成功"), literal("配置文件信息如下:")} +
           program_summary(in, family);
}

QStringList program_summary(const PackageSummaryInput &in, const ChipFamily &family)
{
    const unsigned char *r = in.record;
    QStringList out;
    out << literal("文件名:") + in.file_name;
    out << literal("起始地址:") + QString::asprintf("0x%08x", in.start_address);
    out << literal("末尾地址:") + QString::asprintf("0x%08X", in.end_address);
    // The check number is printed in decimal.
    out << literal("校验码:") + QString::asprintf("%d", in.crc16);

    if (bit_set(r[10], 4))
        out << literal("有自动烧录");
    encryption_lines(r, family, out);
    if (bit_set(r[10], 2)) {
        out << literal("有温度校准");
        out << literal("温度校准地址:") +
                   QString::asprintf("0x%04x", family.otp ? std::uint32_t{get_be16(r + 16)} : get_be32(r + 14));
    }
    if (family.otp) {
        otp_calibration_lines(r, out);
    } else {
        erase_lines(r, out);
        flash_data_area_lines(r, family, out);
    }
    burn_limit_lines(r, in.burn_times_add, out);
    // Write protection, like the erase lines and the SRAM line, is printed only for families that
    // are not OTP.
    if (!family.otp)
        protection_lines(r, family, out);
    custom_data_lines(r, family, out);
    if (family.otp && bit_set(r[170], 2))
        out << literal("有校验码烧录");
    if (family.port_and_reset_options)
        port_and_reset_lines(r, out);
    if (!family.otp)
        sram_line(r, out);
    if (family.voice)
        voice_lines(r, out);
    return out;
}
