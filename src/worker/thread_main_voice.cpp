// The voice data of a voice chip: its own download after the program's verification, and
// the check of what the programmer stored.
#include <algorithm>
#include <cstring>

#include "config/report_colours.h"
#include "image/image_buffer.h"
#include "link/bulk_transfer.h"
#include "options/download_record.h"
#include "options/header_fields.h"
#include "options/record_bytes.h"
#include "options/stored_data_check.h"
#include "options/verify_listing.h"
#include "options/voice_header.h"
#include "options/voice_store.h"
#include "worker/thread_main.h"

namespace {

// Sent through send_command once both frame sets are out; a refusal ends the download with the end
// error, before VOICE_DONE is written.
constexpr unsigned char END_BYTE = 0xFF;
// Written as a single raw byte after END_BYTE; the download counts as sent only when this last
// write succeeds.
constexpr unsigned char VOICE_DONE = 0x55;

} // namespace

// A failed send ends the long operation and returns false without any check; after a good send the
// success line is printed, the operation ended, and the result of the stored-data check becomes
// the return value.
bool thread_main::download_voice()
{
    emit signal_progress_bar_flag_notimer(true);
    emit signal_control_enable(false);
    const bool ok = send_voice();
    if (!ok) {
        end_long_operation();
        return false;
    }
    emit signal_print_msg(m_english ? QStringLiteral("Download successdul") : QStringLiteral("下载成功"),
                          report_colour(ReportKind::progress));
    end_long_operation();
    return check_stored_voice();
}

// Both steps write into m_voice_header in place: the record block is laid over it first, then
// complete_voice_header fills it from the voice data and length, and send_voice and the channel
// check read that same buffer afterwards.
void thread_main::finish_voice_header()
{
    unsigned char *header = m_voice_header.data();
    overlay_voice_block(header, voice_store.record_block.data());
    complete_voice_header(header, voice_store.data.data(), voice_store.length);
}

bool thread_main::send_voice()
{
    finish_voice_header();
    const unsigned char *header = m_voice_header.data();
    StoredCounters stored;
    if (!open_with_counters(&stored) || !open_storage_transfer(header))
        return false;

    USB &usb = m_link.usb();
    // The 30 s timeouts cover the tail exchange; they drop to 8 s only after the tail was acked,
    // so without a tail the main frames keep 30 s.
    usb.set_timeouts(30000, 30000);
    const VoiceFrames frames = voice_frames(voice_store.data.data(), voice_store.length);
    if (!frames.tail.isEmpty()) {
        if (!usb.send_command(VOICE_TAIL_COMMAND) || !send_bulk(usb, frames.tail) || !usb.read_ack())
            return fail_with("COMMUNICATION_ERROR/offline_operate_send_data_error");
        usb.set_timeouts(8000, 8000);
    }
    if (!send_bulk(usb, frames.main))
        return fail_with("COMMUNICATION_ERROR/offline_operate_send_data_error");
    if (!usb.send_command(END_BYTE))
        return fail_with("COMMUNICATION_ERROR/offline_operate_end_error");
    // fail_with runs only when the byte write fails, and its result becomes the return value.
    return usb.write_byte(VOICE_DONE) || fail_with("COMMUNICATION_ERROR/offline_operate_end_error");
}

// differs holds one flag per channel number; channels that are not checked stay false. The first
// channel that fails ends the long operation, and no verdict is printed.
bool thread_main::check_stored_voice()
{
    const std::vector<int> channels = stored_check_channels(m_mode.channel_mode);
    std::array<bool, 4> differs{};
    for (int channel : channels) {
        if (!check_stored_voice_channel(channel, differs)) {
            end_long_operation();
            return false;
        }
    }
    print_report(verdict_lines(channels, differs));
    end_long_operation();
    return true;
}

// channel indexes differs without a bounds check, so it must lie in 0..3. A FLASH_ARRAY_SIZE block
// is read first, then n bytes of read-back, then end_channel_read; any failure returns false and
// leaves differs unchanged.
bool thread_main::check_stored_voice_channel(int channel, std::array<bool, 4> &differs)
{
    emit signal_progress_bar_flag_notimer(true);
    emit signal_control_enable(false);
    const unsigned char *header = m_voice_header.data();
    if (!open_channel_read(header, download_header_fields(header), channel))
        return false;
    USB &usb = m_link.usb();
    std::array<unsigned char, FLASH_ARRAY_SIZE> received{};
    if (!usb.read(received.data(), uint32_t(received.size())))
        return fail_with("COMMUNICATION_ERROR/offline_operate_recv_error");

    clear_read_back();
    const std::uint32_t n = stored_voice_length(voice_store.length);
    // For a 16-bit memory width no bulk read follows, so the report is given these 0xFF bytes as
    // the read-back.
    std::memset(read_back_image.data, 0xFF, n);
    if (m_chip.memory_width != 16 && !receive_bulk(usb, read_back_image.data, n))
        return fail_with("COMMUNICATION_ERROR/offline_operate_recv_error");
    if (!end_channel_read())
        return false;

    StoredDataInput in;
    in.received = received.data();
    in.voice_header = header;
    in.read_back = read_back_image.data;
    in.voice = voice_store.data.data();
    in.voice_length = voice_store.length;
    in.channel = channel;
    in.english = m_english;
    const StoredDataReport report = stored_data_report(in);
    // A failure key is printed in the error colour instead of the report lines, and this channel's
    // differs flag is not set.
    if (!report.failure_key.isEmpty()) {
        print_key(report.failure_key, report_colour(ReportKind::error));
        return false;
    }
    print_report(report.report.lines);
    differs[std::size_t(channel)] = report.report.differs;
    return true;
}
