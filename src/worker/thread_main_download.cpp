// The download: the project (record, user data, program, temperature-calibration firmware)
// into the programmer's storage, then the verification of what it holds.

#include <algorithm>
#include <cstring>

#include "config/report_colours.h"
#include "image/hex_parser.h"
#include "image/image_buffer.h"
#include "link/bulk_transfer.h"
#include "options/download_record.h"
#include "options/header_fields.h"
#include "options/record_bytes.h"
#include "options/temp_firmware.h"
#include "options/voice_header.h"
#include "options/voice_store.h"
#include "worker/request_scope.h"
#include "worker/thread_main.h"

namespace {

// Command, operate and marker bytes of the storage download.
constexpr unsigned char PROGRAMMER_STORAGE = 3;
constexpr unsigned char DOWNLOAD_OPERATE = 0x36;
constexpr unsigned char COUNTER_QUERY = 5;
constexpr unsigned char END_BYTE = 0xFF;
constexpr unsigned char FIRMWARE_FOLLOWS = 0xAA;
constexpr unsigned char NO_FIRMWARE = 0x55;
// Counted from RECORD_SIZE: with 512 bytes, 503 bytes follow the opening.
constexpr int RECORD_TAIL = RECORD_SIZE - 9; // record bytes 9..511 go after the opening

// Bit 2 of record byte 10 switches temperature calibration on.
bool temp_calibration_on(const unsigned char *record)
{
    return bit_set(record[10], 2);
}

} // namespace

void thread_main::slot_write_to_writor(unsigned char *array, unsigned char *user_data, unsigned char *,
                                       bool burn_times_add)
{
    RequestScope request(*this);
    begin_long_operation();
    m_burn_times_add = burn_times_add;
    // The controls are enabled again on both paths before the request ends.
    if (!download_project(array, user_data)) {
        end_long_operation();
        request.fail();
        return;
    }
    emit signal_print_msg(m_english ? QStringLiteral("Download successdul") : QStringLiteral("下载成功"),
                          report_colour(ReportKind::progress));
    end_long_operation();
    // The verification runs inside the same scope, so its failure is the download's, and one
    // finish signal covers both.
    if (!run_verification())
        request.fail();
}

void thread_main::begin_long_operation()
{
    emit signal_control_enable(false);
    emit signal_progress_bar_flag_notimer(true);
    emit signal_progress_bar_value(0);
}

void thread_main::end_long_operation()
{
    emit signal_progress_bar_flag_notimer(false);
    emit signal_control_enable(true);
}

bool thread_main::fail_with(const char *key)
{
    // Returning false lets callers write return fail_with(key).
    print_key(QLatin1String(key), report_colour(ReportKind::error));
    return false;
}

bool thread_main::load_temp_firmware(unsigned char *record, std::uint32_t &length)
{
    // Every path without firmware leaves the length at 0.
    length = 0;
    const QString path = temp_firmware_path(firmware_dir(), m_chip.chip_type, m_chip.chip_name);
    // For an OTP family, with calibration off, or with no firmware file, the record gets length 0
    // and the download goes on.
    if (m_chip.family().otp || !temp_calibration_on(record) || path.isEmpty()) {
        put_temp_firmware_length(record, 0);
        return true;
    }
    parse_hex_file(path, temp_demo_image, m_chip.chip_type, TEMP_FIRMWARE_SIZE);
    // Only a usable parse is trimmed; prepare_temp_firmware alone decides the failure.
    if (image_usable(temp_demo_image))
        take_used_area(temp_demo_image, m_chip.chip_type);
    if (!prepare_temp_firmware(temp_demo_image, m_chip.chip_type, length))
        return fail_with("buf_dialog/temp_data_error");
    // The record holds the length in 16 bits.
    put_temp_firmware_length(record, static_cast<std::uint16_t>(length));
    return true;
}

bool thread_main::open_with_counters(StoredCounters *counters)
{
    USB &usb = m_link.usb();
    usb.set_timeouts(5000, 5000);
    if (!usb.open())
        return fail_with("COMMUNICATION_ERROR/connection_error");
    // This failure prints no line here.
    if (!m_link.send_host_version())
        return false;
    unsigned char reply[STORED_COUNTERS_REPLY] = {};
    // Both the query and its reply must succeed before the reply is parsed.
    if (!usb.send_command(COUNTER_QUERY) || !usb.read(reply, sizeof reply))
        return fail_with("COMMUNICATION_ERROR/connection_error");
    *counters = parse_stored_counters(reply);
    return true;
}

bool thread_main::open_storage_transfer(const unsigned char *record)
{
    // The address and byte sum go into the command header before begin_operation sends it.
    const HeaderFields fields = download_header_fields(record);
    CommandHeader &header = m_link.header();
    std::copy(fields.address.begin(), fields.address.end(), header.address);
    std::copy(fields.byte_sum.begin(), fields.byte_sum.end(), header.byte_sum);
    header.command = PROGRAMMER_STORAGE;
    header.operate = DOWNLOAD_OPERATE;
    if (!m_link.begin_operation(PROGRAMMER_STORAGE, DOWNLOAD_OPERATE))
        return false;
    USB &usb = m_link.usb();
    // The first 9 record bytes travel with the opening, so only the tail is written here.
    if (!usb.write(record + 9, RECORD_TAIL) || !usb.read_ack())
        return fail_with("COMMUNICATION_ERROR/offline_operate_code_error");
    print_key(QStringLiteral("COMMUNICATION_ERROR/load_to_weiter"), report_colour(ReportKind::progress));
    return true;
}

bool thread_main::download_project(unsigned char *record, const unsigned char *user_data)
{
    const ChipFamily family = m_chip.family();
    // The record is filled in this order: name, file name, firmware length, check bytes, voice
    // header, stored counters, then the seal over the finished record.
    put_chip_name(record, m_chip.chip_name);
    put_text_field(record, main_image.file_name);
    std::uint32_t firmware_length = 0;
    if (!load_temp_firmware(record, firmware_length))
        return false;
    put_check_bytes(record, m_chip.chip_type, main_image, voice_store.data.data(), voice_store.length);
    // The voice header starts from the record before the counters and the seal are added.
    start_voice_header(m_voice_header.data(), record);

    StoredCounters stored;
    if (!open_with_counters(&stored))
        return false;
    // A non-empty result is the key of the refusal, printed as an error.
    const QString refused = add_stored_counters(record, stored, m_burn_times_add, main_image, m_chip.Crcsign);
    if (!refused.isEmpty()) {
        print_key(refused, report_colour(ReportKind::error));
        return false;
    }
    seal_record(record);
    // Copied after the seal and before the transfer opens, so the verification compares with the
    // sealed record even if a later step fails.
    std::copy(record, record + RECORD_SIZE, m_sent_record.begin());
    if (!open_storage_transfer(record))
        return false;

    USB &usb = m_link.usb();
    // User data is sent only for a non-OTP family, with bit 4 of record byte 173 set and a buffer
    // given.
    if (!family.otp && bit_set(record[173], 4) && user_data) {
        usb.set_timeouts(10000, 10000);
        const QByteArray block = pair_frames(user_data, family.user_data_block);
        if (!send_bulk(usb, block, bulk_chunks(std::size_t(block.size()), 2)))
            return fail_with("COMMUNICATION_ERROR/offline_operate_send_data_error");
    }

    emit signal_progress_bar_value(PROGRAM_SEND_FIRST_PROGRESS);
    usb.set_timeouts(10000, 10000);
    const QByteArray program =
        program_frames(main_image.data + main_image.start_address, main_image.length, m_chip.memory_width);
    // The first progress value is passed so the callback's values continue from the value emitted
    // before the send.
    const auto chunks = bulk_chunks(std::size_t(program.size()), program_frame_size(m_chip.memory_width),
                                    PROGRAM_SEND_PARTS, PROGRAM_SEND_FIRST_PROGRESS);
    if (!send_bulk(usb, program, chunks, [this](int value) { emit signal_progress_bar_value(value); }))
        return fail_with("COMMUNICATION_ERROR/offline_operate_send_data_error");
    emit signal_progress_bar_value(100);
    if (!usb.send_command(END_BYTE))
        return fail_with("COMMUNICATION_ERROR/offline_operate_end_error");
    // Families without the firmware step finish after the end byte.
    return family.temp_firmware_step ? send_temp_firmware(record, firmware_length) : true;
}

bool thread_main::send_temp_firmware(const unsigned char *record, std::uint32_t length)
{
    USB &usb = m_link.usb();
    if (!temp_calibration_on(record))
        return usb.write_byte(NO_FIRMWARE) || fail_with("COMMUNICATION_ERROR/offline_operate_tem_error");
    if (!usb.write_byte(FIRMWARE_FOLLOWS))
        return fail_with("COMMUNICATION_ERROR/offline_operate_tem_error");
    // The programmer takes the firmware in whole 16-bit words.
    const std::uint32_t even = length + (length & 1);
    const QByteArray frame = word_frame(static_cast<std::uint16_t>(even));
    if (!usb.write(reinterpret_cast<const unsigned char *>(frame.constData()), uint32_t(frame.size())) ||
        !usb.read_ack())
        return fail_with("COMMUNICATION_ERROR/offline_operate_send_data_error");
    // The timeouts drop back from 10 to 5 seconds for the firmware pairs.
    usb.set_timeouts(5000, 5000);
    const QByteArray pairs = pair_frames(temp_demo_image.data + temp_demo_image.start_address, even);
    if (!send_bulk(usb, pairs, bulk_chunks(std::size_t(pairs.size()), 2)))
        return fail_with("COMMUNICATION_ERROR/offline_operate_send_data_error");
    // The end byte closes the firmware transfer; its failure prints the end-error line.
    return usb.send_command(END_BYTE) || fail_with("COMMUNICATION_ERROR/offline_operate_end_error");
}
