/*
 * Builds the parts of a verification report that do not depend on the record: the channel heading,
 * the byte-pair difference listing capped at LISTED_DIFFERENCES entries and the verdict line of
 * each channel. It also gives the channel lists a channel mode covers; next_channel steps through
 * such a list and returns -1 after its last entry.
 */
#include "options/verify_listing.h"

#include <QString>

#include <algorithm>

ReportLines channel_heading(int channel, bool english)
{
    // Channels are shown counting from 1, so channel 0 prints as 1.
    const QString n = QString::number(channel + 1);
    const QString heading = english ? QStringLiteral("Channel") + n + QStringLiteral("The verification results are as follows:")
                                    : n + QStringLiteral("通道") + QStringLiteral("校验结果如下:");
    // The heading is followed by an empty literal line.
    return {{QString(), heading, ReportKind::progress}, {QString(), QString(), ReportKind::progress}};
}

namespace {

QString pair_text(const unsigned char *data, std::size_t at, std::size_t end)
{
    // A last single byte is shown with the blank value beside it.
    const unsigned second = at + 1 < end ? data[at + 1] : 0xFF;
    return QString::asprintf("%02x%02x", data[at], second);
}

} // namespace

ChannelReport difference_listing(const unsigned char *expected, const unsigned char *actual, std::size_t first,
                                 std::size_t end)
{
    ChannelReport report;
    int found = 0;
    // Steps two bytes at a time from first, so an odd first shifts every pair. When end - first is
    // odd, the last byte is compared alone.
    for (std::size_t at = first; at < end; at += 2) {
        const std::size_t n = std::min<std::size_t>(2, end - at);
        if (std::equal(expected + at, expected + at + n, actual + at))
            continue;
        report.differs = true;
        // The first ten differences each add four lines; the eleventh adds only the overflow line
        // and ends the listing.
        if (++found > LISTED_DIFFERENCES) {
            report.lines.push_back({QStringLiteral("DATA_ERROR/check_error_over_10"), QString(), ReportKind::highlight});
            break;
        }
        report.lines.push_back({QStringLiteral("COMMUNICATION_ERROR/Verify_Wrong_Address"),
                                QString::asprintf("0x%04x", static_cast<unsigned>(at)), ReportKind::highlight});
        report.lines.push_back({QStringLiteral("COMMUNICATION_ERROR/Verify_Write_Data"), pair_text(expected, at, end),
                                ReportKind::highlight});
        report.lines.push_back({QStringLiteral("COMMUNICATION_ERROR/Verify_Read_Data"), pair_text(actual, at, end),
                                ReportKind::highlight});
        report.lines.push_back({QString(), QStringLiteral("---------------------------"), ReportKind::highlight});
    }
    // The closing line appears even when nothing differs or the listing stopped early.
    report.lines.push_back({QStringLiteral("COMMUNICATION_ERROR/Verify_Completed"), QString(), ReportKind::progress});
    return report;
}

std::vector<int> verify_channels(int channel_mode)
{
    switch (channel_mode) {
    // Modes other than 0 and 2, negative ones included, verify channel 0 alone.
    case 0:
        return {0, 1, 2, 3};
    case 2:
        return {0, 2};
    default:
        return {0};
    }
}

std::vector<int> stored_check_channels(int channel_mode)
{
    // Mode 2 checks channels 1 and 3; every other mode, mode 0 included, checks channel 1 alone.
    if (channel_mode == 2)
        return {1, 3};
    return {1};
}

int next_channel(const std::vector<int> &channels, int current)
{
    const auto it = std::find(channels.begin(), channels.end(), current);
    // A current value missing from the list also gives -1, as the last entry does.
    if (it == channels.end() || it + 1 == channels.end())
        return -1;
    return *(it + 1);
}

ReportLines verdict_lines(const std::vector<int> &channels, const std::array<bool, 4> &differs)
{
    static const char *const no[] = {"DATA_ERROR/chip1_error_no", "DATA_ERROR/chip2_error_no",
                                     "DATA_ERROR/chip3_error_no", "DATA_ERROR/chip4_error_no"};
    static const char *const have[] = {"DATA_ERROR/chip1_error_have", "DATA_ERROR/chip2_error_have",
                                       "DATA_ERROR/chip3_error_have", "DATA_ERROR/chip4_error_have"};
    ReportLines lines;
    for (int c : channels) {
        // Channels outside 0..3 are skipped, since differs and both key tables have four entries.
        if (c < 0 || c > 3)
            continue;
        const bool bad = differs[static_cast<std::size_t>(c)];
        // A differing channel prints highlighted, a matching one as progress.
        lines.push_back({QLatin1String(bad ? have[c] : no[c]), QString(), bad ? ReportKind::highlight : ReportKind::progress});
    }
    return lines;
}
