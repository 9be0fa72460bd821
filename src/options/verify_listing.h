#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "options/report_line.h"

// The parts of a verification's report that do not depend on the record: the heading of a
// channel, the listing of data differences, the verdict of each channel, and which
// channels a channel mode covers.

// "1通道校验结果如下:" / "Channel1The verification results are as follows:" and an empty line.
ReportLines channel_heading(int channel, bool english);

// At most this many differences are listed; the next one is only announced.
constexpr int LISTED_DIFFERENCES = 10;

// Compares expected with actual over [first, end) in pairs of bytes, the unit the listing
// shows. Each difference is listed with its address, both pairs and a separator line; after
// LISTED_DIFFERENCES the next difference prints DATA_ERROR/check_error_over_10 and the
// listing stops. Closes with COMMUNICATION_ERROR/Verify_Completed. Both arrays hold at
// least end bytes; a last single byte is compared alone.
ChannelReport difference_listing(const unsigned char *expected, const unsigned char *actual, std::size_t first,
                                 std::size_t end);

// The channels (0..3) a verification covers in a channel mode: 0 all four, 2 the first and
// third, any other the first; and those of the stored-data check of the voice data: the
// second and fourth in mode 2, else the second.
std::vector<int> verify_channels(int channel_mode);
std::vector<int> stored_check_channels(int channel_mode);
// The channel after current in channels; -1 after the last.
int next_channel(const std::vector<int> &channels, int current);

// DATA_ERROR/chipN_error_no or DATA_ERROR/chipN_error_have for each of the channels.
ReportLines verdict_lines(const std::vector<int> &channels, const std::array<bool, 4> &differs);
