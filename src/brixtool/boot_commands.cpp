/*
 * Runs a device's boot-loader commands over a serial port. boot_on_port opens and configures the
 * port, runs one command and closes the port again. Each command sends a frame and reads a reply
 * that starts with the device address and a status byte and ends in a CRC. A failing status leads
 * to a five-byte error reply whose code is turned into a message. Reads return the value or the
 * data area, and download sends the program in paced blocks and ends with a CRC over header and
 * program.
 */
#include "brixtool/boot_commands.h"

#include <QThread>

#include "brixtool/cserial.h"
#include "platform/crc16.h"

namespace {

using namespace boot;

BootReport report(bool ok, const char *message)
{
    BootReport r;
    r.ok = ok;
    r.message = QString::fromUtf8(message);
    return r;
}

bool send(CSerial &serial, const QByteArray &bytes)
{
    // CSerial reports success as 1, so any other return value counts as a failure.
    return serial.write(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size()) == 1;
}

bool receive(CSerial &serial, unsigned char *buffer, int n)
{
    return serial.read(n, buffer) == 1;
}

// An error reply is five bytes: 1, code, function code, CRC. Reads what is left of it
// after the first `got` bytes and names the error.
BootReport error_reply(CSerial &serial, const unsigned char *head, int got)
{
    unsigned char reply[5] = {};
    // The head bytes already read are copied in. For example, short_reply has read 4, so one more
    // byte is read, and boot_read has read 2, so three more are read.
    std::copy(head, head + got, reply);
    if (!receive(serial, reply + got, 5 - got))
        return report(false, "接收剩下的数据失败\r\n");
    // Only a reply from the device address with a valid CRC is trusted to carry a meaningful code.
    // Codes other than code_protected and code_has_data give the generic message.
    if (reply[0] != device_address || !crc_matches(reply, 5))
        return report(false, "接收异常\r\n");
    if (reply[1] == code_protected)
        return report(false, "该地址处于保护状态，无法读取\r\n");
    if (reply[1] == code_has_data)
        return report(false, "该地址已有数据\r\n");
    return report(false, "接收异常\r\n");
}

bool is_success(const unsigned char *reply)
{
    return reply[0] == device_address && reply[1] == reply_ok;
}

// The four-byte success reply 1, 2, CRC of most commands.
BootReport short_reply(CSerial &serial, const char *success)
{
    unsigned char reply[4];
    // Four bytes are read even if the device sent a five-byte error reply; error_reply then reads
    // the fifth.
    if (!receive(serial, reply, 4))
        return report(false, "接收失败\r\n");
    if (!is_success(reply))
        return error_reply(serial, reply, 4);
    if (!crc_matches(reply, 4))
        return report(false, "数据错误\r\n");
    return report(true, success);
}

BootReport simple_command(CSerial &serial, const QByteArray &request, const char *success)
{
    if (!send(serial, request))
        return report(false, "发送失败\r\n");
    return short_reply(serial, success);
}

QString hex_bytes(const unsigned char *bytes, int n)
{
    return QByteArray(reinterpret_cast<const char *>(bytes), n).toHex();
}

} // namespace

BootReport boot_on_port(CSerial &serial, const QString &port, const std::function<BootReport(CSerial &)> &command)
{
    // Every setting is written before open, so a previous port's settings never carry over.
    serial.port = port;
    serial.baud_rate = boot_baud_rate;
    serial.byte_size = 8;
    serial.parity = 0;
    serial.stop_bits = 0;
    serial.cts_flow = false;
    serial.control_line_mode = 0;
    if (!serial.open()) {
        // port_failed lets callers tell a port that would not open apart from a device that
        // answered badly.
        BootReport failed = report(false, "串口打开错误!");
        failed.port_failed = true;
        return failed;
    }
    // The port is closed after the command whatever its result.
    BootReport result = command(serial);
    serial.close();
    return result;
}

BootReport boot_connect(CSerial &serial)
{
    return simple_command(serial, connect_frame(), "连接成功\r\n");
}

BootReport boot_protect(CSerial &serial, const ProtectCommand &command)
{
    return simple_command(serial, protect_frame(command), "操作成功\r\n");
}

BootReport boot_erase(CSerial &serial, uint32_t sector_address)
{
    return simple_command(serial, erase_frame(sector_address), "擦除成功\r\n");
}

BootReport boot_write(CSerial &serial, uint32_t address, Mode mode, uint32_t value)
{
    return simple_command(serial, write_frame(address, mode, value), "写入成功\r\n");
}

BootReport boot_read(CSerial &serial, uint32_t address, Mode mode)
{
    if (!send(serial, read_frame(address, mode)))
        return report(false, "发送失败\r\n");
    unsigned char reply[13];
    // Only address and status are read first, so an error reply can be completed to five bytes
    // instead of thirteen.
    if (!receive(serial, reply, 2))
        return report(false, "接收失败\r\n");
    if (!is_success(reply))
        return error_reply(serial, reply, 2);
    if (!receive(serial, reply + 2, 11))
        return report(false, "接收失败\r\n");
    if (!crc_matches(reply, 13))
        return report(false, "数据错误\r\n");
    BootReport r = report(true, "读取成功\r\n");
    // Payload p0..p8 are reply[2..10]; the value is in p5..p8.
    const int digits = value_digits(mode) / 2;
    // The value bytes end at reply[10]. For example, a mode with 8 digits takes 4 bytes,
    // reply[7..10], which give 8 hex characters.
    r.value = hex_bytes(reply + 11 - digits, digits);
    return r;
}

BootReport boot_read_all(CSerial &serial)
{
    if (!send(serial, read_all_frame()))
        return report(false, "发送失败\r\n");
    unsigned char header[6];
    if (!receive(serial, header, 2))
        return report(false, "接收功能码失败\r\n");
    if (!is_success(header))
        return error_reply(serial, header, 2);
    if (!receive(serial, header + 2, 4))
        return report(false, "接收字节数失败\r\n");
    // The byte count is big-endian in header[3..5]: bytes 0x00, 0x01, 0x00 give 256.
    const uint32_t count = uint32_t(header[3]) << 16 | uint32_t(header[4]) << 8 | header[5];
    // The device's count is only a claim: never more than both areas hold.
    if (count > read_all_limit)
        return report(false, "接收字节数失败\r\n");
    // The buffer holds header, data and CRC together, so the CRC check can cover all of them at
    // once.
    QByteArray reply(int(6 + count + 2), '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(reply.data());
    std::copy(header, header + 6, bytes);
    unsigned char *data = bytes + 6;
    if (count <= uint32_t(read_all_piece)) {
        if (!receive(serial, data, int(count)))
            return report(false, "接收数据失败0\r\n");
    } else {
        uint32_t done = 0;
        // Reads whole pieces, then the rest. For example, with a piece of 1024 and a count of
        // 2500, two pieces fill 2048 bytes and the tail read takes 452. When the count is an exact
        // multiple, done equals count and there is no tail read.
        for (; count - done >= uint32_t(read_all_piece); done += uint32_t(read_all_piece))
            if (!receive(serial, data + done, read_all_piece))
                return report(false, "接收数据失败1\r\n");
        if (done < count && !receive(serial, data + done, int(count - done)))
            return report(false, "接收数据失败2\r\n");
    }
    if (!receive(serial, data + count, 2))
        return report(false, "接收校验码失败\r\n");
    if (!crc_matches(bytes, reply.size()))
        return report(false, "校验码错误\r\n");
    BootReport r = report(true, "读取成功\r\n");
    // Only the data area is returned, without header or CRC.
    r.data = reply.mid(6, int(count));
    return r;
}

int remaining_seconds(int sent, int total, int64_t elapsed_ms)
{
    // Nothing sent, or nothing left, gives 0. The estimate also avoids dividing by zero that way.
    if (sent <= 0 || total <= sent)
        return 0;
    // A linear estimate rounded up to whole seconds: 1000 of 4000 sent after 2000 ms gives
    // 2000·3000/1000 = 6000 ms, which is 6 s.
    return int((elapsed_ms * (total - sent) / sent + 999) / 1000);
}

BootReport boot_download(CSerial &serial, const QByteArray &program, const DownloadPacing &pacing,
                         const DownloadProgress &progress)
{
    if (!send(serial, download_start_frame()))
        return report(false, "发送失败0\r\n");
    unsigned char first[4];
    if (!receive(serial, first, 4))
        return report(false, "接收失败0\r\n");
    // The first acknowledgement is not read on as an error reply: any bad status or CRC fails at
    // once.
    if (!is_success(first) || !crc_matches(first, 4))
        return report(false, "接收异常0\r\n");

    const QByteArray header = download_header(uint32_t(program.size()));
    if (!send(serial, header))
        return report(false, "发送失败1\r\n");
    const int total = program.size();
    // With a byte pause the program goes one byte at a time, with a sleep after each byte; without
    // one it goes in 4096-byte blocks.
    const int block = pacing.byte_pause_us > 0 ? 1 : 4096;
    const int report_every = 1024;
    for (int sent = 0; sent < total;) {
        const int n = std::min(block, total - sent);
        if (!send(serial, program.mid(sent, n)))
            return report(false, "发送失败2\r\n");
        if (pacing.byte_pause_us > 0)
            QThread::usleep(unsigned(pacing.byte_pause_us));
        const int before = sent;
        sent += n;
        // Progress is reported when sent crosses a multiple of 1024 and once at the end. A
        // 4096-byte block crosses from 0 to 4 and reports once. An empty program sends no data and
        // reports nothing.
        if (progress && (sent == total || sent / report_every != before / report_every))
            progress(sent, total);
    }
    // The CRC covers header and program together, but only its two bytes are sent, since both
    // parts have already gone out.
    QByteArray checked = header + program;
    append_crc(checked);
    if (!send(serial, checked.right(2)))
        return report(false, "发送失败3\r\n");

    unsigned char reply[4];
    if (!receive(serial, reply, 4))
        return report(false, "接收失败5\r\n");
    if (!is_success(reply))
        return error_reply(serial, reply, 4);
    if (!crc_matches(reply, 4))
        return report(false, "数据错误\r\n");
    return report(true, "写入成功\r\n");
}
