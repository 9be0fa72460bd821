#pragma once

#include <QString>

#include <cstdint>

#include "options/report_line.h"

// The check of the voice data a channel of the programmer holds, after the voice download
// and at the end of a verify-only run. The 1024 bytes the programmer returns start with the
// voice header it stored (512 bytes); its voice data is read back from offset 0.

struct StoredDataInput {
    const unsigned char *received = nullptr;     // the 1024 bytes; the first RECORD_SIZE count
    const unsigned char *voice_header = nullptr; // RECORD_SIZE bytes: the header the voice download sent
    const unsigned char *read_back = nullptr;    // at least stored_voice_length(voice_length) bytes
    const unsigned char *voice = nullptr;        // the voice data, voice_length bytes
    std::uint32_t voice_length = 0;
    int channel = 0; // 0..3
    bool english = false;
};

// Bytes of voice data read back and compared: the main voice area only.
std::uint32_t stored_voice_length(std::uint32_t voice_length);

// A read-back that is (almost) all blank means the channel holds no voice data: failure_key
// is then set and no lines are made. Otherwise the heading, the differing header fields,
// the voice options the header holds (byte 291: bit 2 burn, bit 0 erase all, bit 3 verify,
// bit 1 blank check) and the difference listing of the data.
struct StoredDataReport {
    QString failure_key;
    ChannelReport report;
};
StoredDataReport stored_data_report(const StoredDataInput &in);
