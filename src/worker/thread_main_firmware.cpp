// The programmer's firmware update: the family firmware that suits the chosen chip, and in
// update mode the main firmware after it.
#include <QDir>

#include "config/ini_file.h"
#include "config/report_colours.h"
#include "image/firmware_image.h"
#include "image/image_buffer.h"
#include "link/bulk_transfer.h"
#include "link/firmware_frames.h"
#include "worker/request_scope.h"
#include "worker/thread_main.h"

namespace {

// Command byte that send_family_firmware puts in the header and passes to begin_transfer.
// FIRMWARE_OPERATE is the operate byte that goes with it.
constexpr unsigned char PROGRAMMER_STORAGE = 3;
constexpr unsigned char FIRMWARE_OPERATE = 0x36;
// Sent as a command after the bulk data of both the family and the main firmware, to close that
// transfer.
constexpr unsigned char END_BYTE = 0xFF;
// The switch-over to the new family firmware.
constexpr unsigned char SWITCH_PREPARE = 0x55;
// SWITCH_START and SWITCH_CONFIRM are sent as commands after SWITCH_PREPARE has been written as a
// raw byte. SWITCHED is compared with the single reply byte, so it shares a value with
// SWITCH_START but plays a different role.
constexpr unsigned char SWITCH_START = 0x45;
constexpr unsigned char SWITCH_CONFIRM = 3;
constexpr unsigned char SWITCHED = 0x45;
// The main firmware's opening.
constexpr unsigned char MAIN_SELECT = 0x44;
constexpr unsigned char MAIN_MODE = 0x46;
constexpr unsigned char MAIN_START = 0x00;
constexpr unsigned char MAIN_WRITE = 0x36;
// The word-count frame holds 16 bits.
constexpr std::uint32_t MAIN_FIRMWARE_MAX_WORDS = 0xFFFF;

// Looked up in firmware_dir(), next to the family firmware file.
const char *const MAIN_FIRMWARE_FILE = "Firmware_main.ihex";

} // namespace

// An empty m_firmware_dir falls back to the program folder. For example, a program dir of "/opt/p"
// gives "/opt/p/Firmware".
QString thread_main::firmware_dir() const
{
    return m_firmware_dir.isEmpty() ? m_program_dir + QStringLiteral("/Firmware")
                                    : m_firmware_dir;
}

// Loads both files first, then sends the family firmware and switches to it. Only in update mode
// does it also send the main firmware.
void thread_main::slot_firmware_update()
{
    RequestScope request(*this);
    // Read once, so every later step uses the same mode for this request.
    const bool update_mode = m_link.state().firmware_update_needed;
    USB &usb = m_link.usb();
    // These short timeouts cover the opening steps; each transfer later sets its own longer ones.
    usb.set_timeouts(5000, 5000);
    emit signal_control_enable(false);
    QString announced;
    if (update_mode)
        announced = m_english ? QStringLiteral("Firmware update in progress(do not plug or unplug USB until firmware "
                                               "update is successful)...")
                              : QStringLiteral("正在固件更新(固件更新成功前,请勿插拔USB)...");
    else
        announced = m_english ? QStringLiteral("File loading in progress(please wait for completion)...")
                              : QStringLiteral("文件加载中(请等待文件加载完成再操作)...");
    // A warning, not a failure: it looks red without counting as an error line.
    emit signal_print_msg(announced, report_colour(ReportKind::highlight));
    usb.purge();

    const ChipFamily family = m_chip.family();
    // The chip family's otp flag picks which buffer receives the family firmware. The same buffer
    // is then sent.
    ImageBuffer &family_image = family.otp ? firmware_otp_image : firmware_flash_image;
    // Both files must load, and the main one must fit its word-count frame, before anything is
    // sent. A missing or bad file therefore fails as refused and leaves the programmer untouched.
    if (!load_firmware_file(QLatin1String(MAIN_FIRMWARE_FILE), firmware_main_image,
                            "OPERATION_TIPS/firmware1_input_fail") ||
        !load_firmware_file(QLatin1String(family.family_firmware), family_image,
                            "OPERATION_TIPS/firmware2_input_fail")) {
        end_long_operation();
        return request.fail(RequestOutcome::refused);
    }
    begin_long_operation();
    // The short-circuit means the switch-over only runs after the family firmware has been sent
    // and closed.
    bool ok = send_family_firmware(family_image, update_mode) && switch_over(family.firmware_kind);
    if (ok) {
        if (update_mode)
            print_key(QStringLiteral("OPERATION_TIPS/firmware1_input_success"), report_colour(ReportKind::progress));
        else
            emit signal_print_msg(m_english ? QStringLiteral("File loading completed") : QStringLiteral("文件加载完成"),
                                  report_colour(ReportKind::progress));
        // Outside update mode the request succeeds once the switch-over is done; the main firmware
        // is sent only in update mode.
        ok = !update_mode || send_main_firmware();
    }
    end_long_operation();
    if (!ok)
        request.fail();
}

bool thread_main::load_firmware_file(const QString &name, ImageBuffer &image, const char *fail_key)
{
    const QString path = QDir(firmware_dir()).filePath(name);
    // The kind of file is judged by which buffer was passed. Passing firmware_main_image selects
    // the main-file rules, and so does the word-count limit below.
    const bool main = &image == &firmware_main_image;
    const FileRead read =
        load_firmware_image(path, image, m_chip.chip_type, main ? FirmwareFile::main : FirmwareFile::family);
    // The word-count frame of the main firmware holds 16 bits; a larger count would wrap.
    const bool fits = !main || image.word_count <= MAIN_FIRMWARE_MAX_WORDS;
    // For example, a main image with word_count 0x10000 is refused here even when image_usable
    // accepts it.
    if (image_usable(image) && fits)
        return true;
    emit signal_print_msg(failed_file_line(fail_key, read, path), report_colour(ReportKind::error));
    return false;
}

bool thread_main::send_family_firmware(const ImageBuffer &image, bool update_mode)
{
    CommandHeader &header = m_link.header();
    for (int i = 0; i < 4; ++i) {
        // Both values are written high byte first. For example, a start_address of 0x00012345
        // gives address bytes 00 01 23 45.
        header.address[i] = static_cast<unsigned char>(image.start_address >> (24 - 8 * i));
        header.byte_sum[i] = static_cast<unsigned char>(image.length >> (24 - 8 * i));
    }
    header.command = PROGRAMMER_STORAGE;
    header.operate = FIRMWARE_OPERATE;
    StoredCounters stored;
    // open_with_counters must succeed before begin_transfer is tried; either failure ends the
    // send.
    if (!open_with_counters(&stored) || !m_link.begin_transfer(PROGRAMMER_STORAGE, FIRMWARE_OPERATE))
        return false;

    USB &usb = m_link.usb();
    const QByteArray firmware_header_bytes =
        firmware_header(image.start_address, image.length, m_link.state().firmware_version);
    // Only the header bytes from FIRMWARE_HEADER_SENT_FROM onward are written here, and they must
    // be acknowledged.
    const QByteArray after_opening = firmware_header_bytes.mid(int(FIRMWARE_HEADER_SENT_FROM));
    if (!usb.write(reinterpret_cast<const unsigned char *>(after_opening.constData()), uint32_t(after_opening.size())) ||
        !usb.read_ack())
        return fail_with("COMMUNICATION_ERROR/offline_operate_code_error");

    // The bulk data and its end command get longer timeouts than the opening.
    usb.set_timeouts(30000, 30000);
    emit signal_progress_bar_value(10);
    // The frames cover the image from start_address for length bytes, the same range the header
    // announced.
    const QByteArray pairs = pair_frames(image.data + image.start_address, image.length);
    const auto chunks = bulk_chunks(std::size_t(pairs.size()), 2, update_mode ? 4 : 9, 10);
    if (!send_bulk(usb, pairs, chunks, [this](int value) { emit signal_progress_bar_value(value); }))
        return fail_with("COMMUNICATION_ERROR/offline_operate_send_data_error");
    if (!usb.send_command(END_BYTE))
        return fail_with("COMMUNICATION_ERROR/offline_operate_end_error");
    // In update mode the success line is printed here. Otherwise slot_firmware_update prints its
    // own completion line.
    if (update_mode)
        print_key(QStringLiteral("OPERATION_TIPS/load_successful"), report_colour(ReportKind::progress));
    return true;
}

bool thread_main::switch_over(unsigned char firmware_kind)
{
    USB &usb = m_link.usb();
    // Written as a raw byte, not as a command. The long timeouts set next cover the wait for the
    // single SWITCHED reply.
    if (!usb.write_byte(SWITCH_PREPARE))
        return fail_with("COMMUNICATION_ERROR/firmware_update_error");
    usb.set_timeouts(120000, 120000);
    unsigned char reply = 0;
    // Any reply byte other than SWITCHED counts as failure, and so does no reply at all.
    if (!usb.send_command(SWITCH_START) || !usb.send_command(SWITCH_CONFIRM) || !usb.write_byte(firmware_kind) ||
        !usb.read_byte(&reply) || reply != SWITCHED)
        return fail_with("COMMUNICATION_ERROR/firmware_update_error");
    return true;
}

bool thread_main::send_main_firmware()
{
    USB &usb = m_link.usb();
    // The select and mode commands share one error key; the start and write commands each report
    // their own.
    if (!usb.send_command(MAIN_SELECT) || !usb.send_command(MAIN_MODE))
        return fail_with("COMMUNICATION_ERROR/firmware_update_error");
    if (!usb.send_command(MAIN_START))
        return fail_with("COMMUNICATION_ERROR/sent_start_error");
    if (!usb.send_command(MAIN_WRITE))
        return fail_with("COMMUNICATION_ERROR/sent_write_error");

    const ImageBuffer &image = firmware_main_image;
    // Every frame must be written in full and then acknowledged.
    const auto write_frame = [&usb](const QByteArray &frame) {
        return usb.write(reinterpret_cast<const unsigned char *>(frame.constData()), uint32_t(frame.size())) &&
               usb.read_ack();
    };
    if (!write_frame(main_firmware_address_frame()))
        return fail_with("COMMUNICATION_ERROR/sent_address_error");
    // The cast cannot lose bits: load_firmware_file refused any main image with more than
    // MAIN_FIRMWARE_MAX_WORDS words.
    if (!write_frame(main_firmware_count_frame(static_cast<std::uint16_t>(image.word_count))))
        return fail_with("COMMUNICATION_ERROR/sent_word_sum_error");

    usb.set_timeouts(10000, 10000);
    // The main firmware's progress starts at 50.
    emit signal_progress_bar_value(50);
    const QByteArray frames = main_firmware_frames(image.data + image.start_address, image.word_count);
    const auto chunks = bulk_chunks(std::size_t(frames.size()), 5, 5, 50);
    if (!send_bulk(usb, frames, chunks, [this](int value) { emit signal_progress_bar_value(value); }))
        return fail_with("COMMUNICATION_ERROR/firmware_update_data_error");
    if (!usb.send_command(END_BYTE))
        return fail_with("COMMUNICATION_ERROR/firmware_update_end_error");
    print_key(QStringLiteral("OPERATION_TIPS/firmware2_input_success"), report_colour(ReportKind::progress));
    // Without a config path nothing is read. An empty Info/Hardware setting prints no line.
    const QString hardware =
        m_conf_path.isEmpty() ? QString() : setting_text(*open_ini(m_conf_path), QStringLiteral("Info/Hardware"));
    if (!hardware.isEmpty())
        emit signal_print_msg(hardware, report_colour(ReportKind::progress));
    return true;
}
