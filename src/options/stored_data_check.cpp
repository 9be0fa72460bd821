/*
 * Checks the voice data held by a channel of the programmer. It first refuses a read-back that is
 * almost all 0xFF. Otherwise it compares the returned header with the header the voice download
 * sent and lists the voice options of byte 291. It then appends the byte-pair difference listing
 * of the data. Only the first stored_voice_length bytes are read back and compared.
 */
#include "options/stored_data_check.h"

#include "link/bulk_frames.h"
#include "options/record_bytes.h"
#include "options/verify_listing.h"
#include "options/verify_report.h"

#include <algorithm>

std::uint32_t stored_voice_length(std::uint32_t voice_length)
{
    // Voice data beyond VOICE_SPLIT is never compared.
    return std::min(voice_length, VOICE_SPLIT);
}

StoredDataReport stored_data_report(const StoredDataInput &in)
{
    StoredDataReport result;
    const std::uint32_t n = stored_voice_length(in.voice_length);
    const auto blank = std::count(in.read_back, in.read_back + n, static_cast<unsigned char>(0xFF));
    // Blank means at most one byte differs from 0xFF: with n = 100, 99 or 100 blank bytes fail.
    // Signed arithmetic keeps n - 2 from wrapping, so n of 0 or 1 always fails.
    if (static_cast<std::int64_t>(blank) > static_cast<std::int64_t>(n) - 2) {
        result.failure_key = QStringLiteral("COMMUNICATION_ERROR/offline_operate_null_error");
        return result;
    }
    ChannelReport &report = result.report;
    report.lines = channel_heading(in.channel, in.english);
    std::vector<RecordField> fields = head_fields();
    // Byte 291 directly follows the head's control-byte fields, which use the same key, so one
    // line appears when any of them differs.
    fields.push_back({291, 291, "COMMUNICATION_ERROR/Control_Order_Check_Wrong"});
    fields.push_back({298, 299, "COMMUNICATION_ERROR/voice_last_1k_very_code_error"});
    compare_record_fields(in.received, in.voice_header, fields, report);
    const unsigned char options = in.received[291];
    auto choice = [&report](bool on, const char *on_key, const char *off_key) {
        report.lines.push_back({QLatin1String(on ? on_key : off_key), QString(), ReportKind::progress});
    };
    choice(bit_set(options, 2), "COMMUNICATION_ERROR/Burned", "COMMUNICATION_ERROR/Unburned");
    choice(bit_set(options, 0), "COMMUNICATION_ERROR/EraseAll", "COMMUNICATION_ERROR/No_EraseAll");
    choice(bit_set(options, 3), "COMMUNICATION_ERROR/Verified", "COMMUNICATION_ERROR/Unverified");
    choice(bit_set(options, 1), "COMMUNICATION_ERROR/With_Blank", "COMMUNICATION_ERROR/Without_Blank");
    const ChannelReport listing = difference_listing(in.voice, in.read_back, 0, n);
    report.lines.insert(report.lines.end(), listing.lines.begin(), listing.lines.end());
    // Merges the listing's verdict, so both header and data differences mark the channel.
    report.differs = report.differs || listing.differs;
    return result;
}
