/*
 * Carries out the main dialog's target commands over the USB pipe and turns each outcome into a
 * TargetReport holding log text and output text. Every command starts with open_command, which
 * sends the command byte and then the parameter frame, each acknowledged. The command then sends
 * its own frames and reads either four data bytes or a final acknowledgement. For a DOWNLOAD,
 * target_image cuts the bytes out of the loaded file, download_header describes them, and
 * target_download sends both with long time-outs, which it resets afterwards.
 */
#include "brixtool/target_commands.h"

#include "brixtool/file_operate.h"
#include "brixtool/usb.h"
#include "platform/crc16.h"

namespace {

constexpr unsigned char READ = 1;
constexpr unsigned char READ_WORD = 2;
constexpr unsigned char PROGRAM_WORD = 3;
constexpr unsigned char DOWNLOAD = 5;
constexpr unsigned char ERASE = 6;
constexpr DWORD download_timeout_ms = 200000;
constexpr int chunk = 4096;

TargetReport report(bool ok, const char *message)
{
    TargetReport r;
    r.ok = ok;
    r.message = QString::fromUtf8(message);
    return r;
}

// A frame succeeds only when every byte was written and the target then answered ACK; a failed
// write skips the read.
bool send_frame(USB &usb, const QByteArray &frame)
{
    return usb.write(reinterpret_cast<const unsigned char *>(frame.constData()), DWORD(frame.size())) &&
           usb.read_ack();
}

// The command byte and the parameter frame; an empty message when both were acknowledged.
TargetReport open_command(USB &usb, unsigned char command, const TargetParams &params)
{
    if (!usb.send_command(command))
        return report(false, "发送命令失败\r\n");
    QByteArray frame;
    frame.append(char(params.space));
    frame.append(char(params.nvr));
    frame.append(char(params.frequency));
    if (!send_frame(usb, frame))
        return report(false, "发送数据1失败\r\n");
    // Each caller replaces this empty success with its own report once its own fields have gone
    // through.
    return report(true, "");
}

// High byte first, unlike the download header: 0x1234 gives 12 34.
QByteArray address_bytes(uint16_t address)
{
    QByteArray out;
    out.append(char(address >> 8));
    out.append(char(address & 0xFF));
    return out;
}

QString four_bytes(const unsigned char *b)
{
    return QString::asprintf("%02X %02X %02X %02X", b[0], b[1], b[2], b[3]);
}

void put16le(QByteArray &out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8 & 0xFF));
}

} // namespace

TargetReport target_connect(USB &usb)
{
    return usb.open() ? report(true, "连接烧录器成功\r\n") : report(false, "连接烧录器失败\r\n");
}

TargetReport target_read(USB &usb, const TargetParams &params)
{
    TargetReport r = open_command(usb, READ, params);
    if (!r.ok)
        return r;
    unsigned char data[4];
    if (!usb.read4(data))
        return report(false, "读数据出错\r\n");
    r = report(true, "读取成功\r\n");
    r.output = four_bytes(data);
    return r;
}

TargetReport target_read_word(USB &usb, const TargetParams &params, uint16_t address)
{
    TargetReport r = open_command(usb, READ_WORD, params);
    if (!r.ok)
        return r;
    QByteArray frame = address_bytes(address);
    // A third byte counts the set bits of both address bytes: address 0x0103 gives 1 + 2 = 3.
    frame.append(char(USB::bit_count(uint8_t(frame[0])) + USB::bit_count(uint8_t(frame[1]))));
    if (!send_frame(usb, frame))
        return report(false, "发送地址失败\r\n");
    unsigned char data[4];
    if (!usb.read4(data))
        return report(false, "读数据出错\r\n");
    r = report(true, "读取成功\r\n");
    r.output = QString::asprintf("%06X: ", address) + four_bytes(data);
    return r;
}

TargetReport target_program_word(USB &usb, const TargetParams &params, uint16_t address, uint32_t data)
{
    TargetReport r = open_command(usb, PROGRAM_WORD, params);
    if (!r.ok)
        return r;
    if (!send_frame(usb, address_bytes(address)))
        return report(false, "发送地址失败\r\n");
    QByteArray frame;
    // The data word goes high byte first: 0x11223344 is sent as 11 22 33 44.
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.append(char(data >> shift & 0xFF));
    if (!send_frame(usb, frame))
        return report(false, "发送数据失败\r\n");
    return report(true, "写入成功\r\n");
}

TargetReport target_erase(USB &usb, const TargetParams &params)
{
    TargetReport r = open_command(usb, ERASE, params);
    return r.ok ? report(true, "擦除成功\r\n") : r;
}

TargetImage target_image(const FileOperate &file, const TargetParams &params, bool bootloader_program)
{
    const MemoryArea &area = params.nvr ? file.nvr : file.program;
    TargetImage image;
    if (!area.loaded())
        return image;
    // Rounds the area's start down to an even byte so the image begins on a word: start 0x101
    // gives first 0x100 and start_words 0x80.
    const uint32_t first = area.start & ~1u;
    image.start_words = bootloader_program ? bootloader_start_words : uint16_t(first / 2);
    // Takes the bytes from that even offset up to the area's end: end 0x180 with first 0x100
    // yields 0x80 bytes.
    image.bytes = area.bytes.mid(int(first), int(area.end - first));
    return image;
}

QByteArray download_header(const TargetImage &image)
{
    const int length = image.bytes.size();
    QByteArray header;
    put16le(header, image.start_words);
    put16le(header, length);
    put16le(header, 0);
    // The word count rounds up: 5 bytes give 3 words.
    put16le(header, (length + 1) / 2);
    put16le(header, crc16_xmodem(reinterpret_cast<const unsigned char *>(image.bytes.constData()), size_t(length)));
    put16le(header, 0);
    return header;
}

TargetReport target_download(USB &usb, const TargetParams &params, const TargetImage &image)
{
    // Checked before open_command, so an oversize image never leaves the target with a
    // half-started DOWNLOAD.
    if (image.bytes.size() > max_download_bytes)
        return report(false, "文件过大，无法下载\r\n");
    TargetReport r = open_command(usb, DOWNLOAD, params);
    if (!r.ok)
        return r;
    if (!send_frame(usb, download_header(image)))
        return report(false, "发送地址失败\r\n");
    usb.set_timeouts(download_timeout_ms, download_timeout_ms);
    bool sent = true;
    // Sends the image in 4096-byte writes and stops at the first failed or short one; 10000 bytes
    // go as 4096, 4096 and 1808.
    for (int at = 0; sent && at < image.bytes.size(); at += chunk) {
        const int n = std::min(chunk, image.bytes.size() - at);
        sent = usb.write(reinterpret_cast<const unsigned char *>(image.bytes.constData()) + at, DWORD(n));
    }
    // One ACK covers the whole image, and it is read only when every chunk was written.
    sent = sent && usb.read_ack();
    // The long time-outs are for this transfer only; the next command may meet a dead device.
    usb.set_timeouts(USB::TIMEOUT_MS, USB::TIMEOUT_MS);
    return sent ? report(true, "写入成功\r\n") : report(false, "发送数据失败\r\n");
}
