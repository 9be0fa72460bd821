/*
 * Sends the firmware image to the programmer over USB as a fixed sequence: a run of single
 * commands, then the start address and word count as checked frames, then all data words in one
 * frame, then a final command, with each frame waiting for an acknowledgement. firmware_update()
 * reports through the print callback and stops at the first step that fails. FirmwareUpdater runs
 * it in a worker thread and turns the callback into signals.
 */
#include "brixtool/firmware_update.h"

#include <QDir>
#include <QThread>

#include "brixtool/file_operate.h"
#include "brixtool/log_colours.h"
#include "brixtool/usb.h"

namespace {

constexpr DWORD data_timeout_ms = 10000;

bool send_frame(USB &usb, const QByteArray &frame)
{
    return usb.write(reinterpret_cast<const unsigned char *>(frame.constData()), DWORD(frame.size())) &&
           usb.read_ack();
}

QByteArray word_frame(uint8_t high, uint8_t low)
{
    QByteArray frame;
    frame.append(char(high));
    frame.append(char(low));
    frame.append(char(USB::bit_count(high) + USB::bit_count(low)));
    return frame;
}

} // namespace

QString firmware_path(const QString &program_dir)
{
    return QDir::cleanPath(program_dir + QStringLiteral("/../Firmware/Firmware.hex"));
}

bool firmware_update(USB &usb, const QString &path, int settle_ms, const FirmwarePrint &print)
{
    const auto fail = [&print](const char *text) {
        print(QString::fromUtf8(text), log_colour::error);
        return false;
    };
    FileOperate file;
    // A failed read and a file with no program bytes both leave image empty; an odd last byte is
    // dropped by the division.
    const QByteArray image = file.read_file(path) == FileOperate::success ? file.program.loaded_bytes() : QByteArray();
    const int words = image.size() / 2;
    if (words == 0)
        return fail("\r\n导入文件失败\r\n");

    // A settle_ms of 0 or less skips the pause.
    if (settle_ms > 0)
        QThread::msleep(unsigned(settle_ms));
    usb.set_timeouts(USB::TIMEOUT_MS, USB::TIMEOUT_MS);
    print(QStringLiteral("\r\n正在更新固件...\r\n"), log_colour::success);
    if (!usb.send_command(0x04))
        return fail("发送固件更新命令失败\r\n");
    if (!usb.send_command(0x00))
        return fail("与芯片通信错误：发开始命令出错\r\n");
    if (!usb.send_command(0x36))
        return fail("与芯片通信错误：发写命令出错\r\n");
    if (!send_frame(usb, word_frame(0, 0)))
        return fail("与芯片通信错误：发地址出错\r\n");
    // The word count goes high byte first; 0x1234 words are sent as 0x12, 0x34.
    if (!send_frame(usb, word_frame(uint8_t(words >> 8), uint8_t(words & 0xFF))))
        return fail("与芯片通信错误：发总字数出错\r\n");
    // The data frame is far longer than the earlier ones, so the wait is raised to 10 s for it and
    // the steps after it.
    usb.set_timeouts(data_timeout_ms, data_timeout_ms);
    QByteArray data;
    data.reserve(3 * words);
    for (int i = 0; i < words; ++i)
        data.append(word_frame(uint8_t(image[2 * i + 1]), uint8_t(image[2 * i])));
    if (!send_frame(usb, data))
        return fail("与芯片通信错误：发数据出错\r\n");
    if (!usb.send_command(0xFF))
        return fail("发结束命令出错\r\n");
    print(QStringLiteral("更新成功\r\n"), log_colour::success);
    return true;
}

FirmwareUpdater::FirmwareUpdater(USB &usb, QString path, int settle_ms)
    : m_usb(usb), m_path(std::move(path)), m_settle_ms(settle_ms)
{
}

void FirmwareUpdater::slot_run()
{
    // The lambda emits from the worker's thread, so receivers in the dialog's thread get the text
    // through queued delivery.
    const bool ok = firmware_update(m_usb, m_path, m_settle_ms, [this](const QString &text, const QColor &colour) {
        emit signal_print(text, colour);
    });
    emit signal_finished(ok);
}
