// The verification: each channel's stored record and program read back, compared with what
// the last download sent and with the loaded program, and reported; then the voice data.
#include <algorithm>
#include <cstring>

#include "config/report_colours.h"
#include "image/image_buffer.h"
#include "link/bulk_transfer.h"
#include "options/download_record.h"
#include "options/header_fields.h"
#include "options/record_bytes.h"
#include "options/verify_listing.h"
#include "options/verify_report.h"
#include "options/voice_header.h"
#include "options/voice_store.h"
#include "worker/request_scope.h"
#include "worker/thread_main.h"

namespace {

// The header's command byte for every channel read, with END_BYTE closing it.
// FIRST_CHANNEL_OPERATE plus the channel gives the operate byte; for example, channel 2 gives
// 0x2E.
constexpr unsigned char PROGRAMMER_STORAGE = 3;
constexpr unsigned char FIRST_CHANNEL_OPERATE = 0x2C;
constexpr unsigned char END_BYTE = 0xFF;
// Only the record bytes after the first nine are sent when a channel read opens, so this is their
// count.
constexpr int RECORD_TAIL = RECORD_SIZE - 9;

} // namespace

void thread_main::slot_check_to_writor()
{
    RequestScope request(*this);
    if (!run_verification())
        request.fail();
}

// A keyed line emits its key first and is printed as the key's text followed by line.text; a line
// without a key prints line.text alone.
void thread_main::print_report(const ReportLines &lines)
{
    for (const ReportLine &line : lines) {
        if (!line.key.isEmpty())
            emit signal_print_key(line.key);
        emit signal_print_msg(line.key.isEmpty() ? line.text : text(line.key) + line.text, report_colour(line.kind));
    }
}

// Builds the reference that later verifications compare against. A record shorter than RECORD_SIZE
// is ignored, and the previous reference is kept.
void thread_main::slot_set_verify_reference(QByteArray record)
{
    if (record.size() < int(RECORD_SIZE))
        return;
    unsigned char *r = m_sent_record.data();
    std::memcpy(r, record.constData(), RECORD_SIZE);
    put_chip_name(r, m_chip.chip_name);
    put_text_field(r, main_image.file_name);
    std::uint32_t firmware_length = 0;
    // If no temporary firmware loads, its length field is written as zero.
    if (!load_temp_firmware(r, firmware_length))
        put_temp_firmware_length(r, 0);
    put_check_bytes(r, m_chip.chip_type, main_image, voice_store.data.data(), voice_store.length);
    start_voice_header(m_voice_header.data(), r);
    // The stored-data check reads the voice data back with the header its download sent.
    if (project_has_voice())
        finish_voice_header();
    // Sealing runs after every field, the voice header included, has been written.
    seal_record(r);
    m_burn_times_add = false;
}

// Three conditions must all hold: the chip family has voice, the 32-bit big-endian value at offset
// 287 of the sent record is not all ones, and voice data is loaded.
bool thread_main::project_has_voice() const
{
    // Without voice data there is nothing to send or check; reading zero bytes back would
    // report a channel without voice data after every verification.
    return m_chip.family().voice && get_be32(m_sent_record.data() + 287) != 0xFFFFFFFF && voice_store.length > 0;
}

// Stops at the first channel that cannot be read. It ends the long operation on both paths before
// the voice step runs.
bool thread_main::run_verification()
{
    const std::vector<int> channels = verify_channels(m_mode.channel_mode);
    std::array<bool, 4> differs{};
    for (int channel : channels) {
        if (!verify_channel(channel, differs)) {
            end_long_operation();
            return false;
        }
    }
    print_report(verdict_lines(channels, differs));
    end_long_operation();
    if (!project_has_voice())
        return true;
    // In verify-only mode the stored voice data is checked; otherwise it is downloaded.
    return m_mode.verify_only ? check_stored_voice() : download_voice();
}

bool thread_main::open_channel_read(const unsigned char *record, const HeaderFields &fields, int channel)
{
    USB &usb = m_link.usb();
    usb.set_timeouts(5000, 5000);
    usb.purge();
    if (!usb.open())
        return fail_with("COMMUNICATION_ERROR/connection_error");
    if (!m_link.send_host_version())
        return false;
    CommandHeader &header = m_link.header();
    // The header carries the address and byte-sum fields worked out from the sent record.
    std::copy(fields.address.begin(), fields.address.end(), header.address);
    std::copy(fields.byte_sum.begin(), fields.byte_sum.end(), header.byte_sum);
    const auto operate = static_cast<unsigned char>(FIRST_CHANNEL_OPERATE + channel);
    header.command = PROGRAMMER_STORAGE;
    header.operate = operate;
    if (!m_link.begin_operation(PROGRAMMER_STORAGE, operate))
        return false;
    // The record tail must be written and acknowledged before the programmer sends anything back.
    if (!usb.write(record + 9, RECORD_TAIL) || !usb.read_ack())
        return fail_with("COMMUNICATION_ERROR/offline_operate_code_error");
    return true;
}

bool thread_main::end_channel_read()
{
    USB &usb = m_link.usb();
    usb.set_timeouts(20000, 20000);
    unsigned char reply = 0;
    // The read is complete only when END_BYTE is answered with ACK; any other reply fails it.
    if (!usb.write_byte(END_BYTE) || !usb.read_byte(&reply) || reply != USB::ACK)
        return fail_with("COMMUNICATION_ERROR/offline_operate_end_error");
    return true;
}

void thread_main::clear_read_back()
{
    // Filling with 0xFF means bytes outside the read-back area compare as 0xFF. The fill never
    // passes IMAGE_DATA_SIZE, even for a larger code_size.
    std::memset(read_back_image.data, 0xFF, std::min<std::size_t>(m_chip.code_size, IMAGE_DATA_SIZE));
    read_back_image.length = read_back_image.word_count = 0;
    read_back_image.start_address = read_back_image.end_address = 0;
    read_back_image.crc16 = 0;
}

bool thread_main::read_back_program(std::size_t start, std::size_t length)
{
    USB &usb = m_link.usb();
    usb.set_timeouts(8000, 8000);
    auto progress = [this](int value) { emit signal_progress_bar_value(value); };
    // The 16-bit path receives everything into a temporary buffer before converting it. Progress
    // therefore jumps to 80 instead of advancing per chunk.
    if (m_chip.memory_width == 16) {
        // The words come high byte first; the image holds them low byte first.
        std::vector<unsigned char> wire(length);
        if (!receive_bulk(usb, wire.data(), bulk_chunks(length, 2)))
            return fail_with("COMMUNICATION_ERROR/offline_operate_recv_error");
        words_from_wire(wire.data(), length, read_back_image.data + start);
        emit signal_progress_bar_value(80);
        return true;
    }
    // The 8-bit path receives straight into the image, with progress reported per chunk.
    const auto chunks = bulk_chunks(length, 1, VERIFY_READ_PARTS, VERIFY_READ_FIRST_PROGRESS);
    if (!receive_bulk(usb, read_back_image.data + start, chunks, progress))
        return fail_with("COMMUNICATION_ERROR/offline_operate_recv_error");
    return true;
}

bool thread_main::verify_channel(int channel, std::array<bool, 4> &differs)
{
    print_key(QStringLiteral("OPERATION_TIPS/verify_burner"), report_colour(ReportKind::progress));
    emit signal_progress_bar_flag_notimer(true);
    emit signal_control_enable(false);
    emit signal_progress_bar_value(10);
    const unsigned char *sent = m_sent_record.data();
    if (!open_channel_read(sent, verify_header_fields(sent, m_chip.memory_width), channel))
        return false;

    USB &usb = m_link.usb();
    usb.set_timeouts(5000, 5000);
    // The stored record area is received first and compared with the sent record further down.
    std::array<unsigned char, FLASH_ARRAY_SIZE> stored{};
    if (!receive_bulk(usb, stored.data(), stored.size()))
        return fail_with("COMMUNICATION_ERROR/offline_operate_recv_error");

    usb.set_timeouts(40000, 40000);
    clear_read_back();
    emit signal_progress_bar_value(20);
    // The programmer sends what the record it holds announces: the loaded program's area.
    const std::size_t start = main_image.start_address;
    const std::size_t announced = m_chip.memory_width == 16 ? 2 * std::size_t(main_image.word_count) : main_image.length;
    // The read is clipped at the end of the image buffer. If start plus announced would pass
    // IMAGE_DATA_SIZE, only the part below it is read and compared.
    const std::size_t length = std::min<std::size_t>(announced, IMAGE_DATA_SIZE - start);
    if (!read_back_program(start, length))
        return false;
    emit signal_progress_bar_value(90);
    if (!end_channel_read())
        return false;

    print_report(channel_heading(channel, m_english));
    RecordReportInput in;
    in.stored = stored.data();
    in.sent = sent;
    in.chip_type = m_chip.chip_type;
    in.chip_name = m_chip.chip_name;
    in.burn_times_add = m_burn_times_add;
    in.custom_data_area = m_mode.custom_data_area;
    in.channel = channel;
    in.english = m_english;
    const ChannelReport record = record_report(in);
    print_report(record.lines);
    // Only the range [start, start + length) that was read back is compared with the loaded
    // program.
    const ChannelReport data = difference_listing(main_image.data, read_back_image.data, start, start + length);
    print_report(data.lines);
    // A channel differs if either its record or its program data differs. run_verification reports
    // the verdict after all channels are done.
    differs[std::size_t(channel)] = record.differs || data.differs;
    emit signal_clear_key();
    return true;
}
