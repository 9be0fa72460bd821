#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "options/report_line.h"

// What a verification says about the record a channel of the programmer holds: the fields
// that differ from what the last download sent, the start address, the options the record
// stands for and its custom data.

struct RecordReportInput {
    const unsigned char *stored = nullptr; // the record area read back; its first RECORD_SIZE bytes count
    const unsigned char *sent = nullptr;   // RECORD_SIZE bytes: the record the last download sent
    int chip_type = 0;
    QString chip_name;
    bool burn_times_add = false;   // "add" was chosen for the last download
    bool custom_data_area = false; // the flash dialog put the custom data into the data area
    int channel = 0;               // 0..3
    bool english = false;
};

ChannelReport record_report(const RecordReportInput &in);

// A field of the record that a verification compares, bytes first..last, and the key
// printed when they differ.
struct RecordField {
    int first;
    int last;
    const char *key;
};

// The fields every stored record is checked on first: supply code, start, length, chip
// type and the control bytes.
std::vector<RecordField> head_fields();

// Appends one line per key whose fields differ (adjacent fields of one key print once)
// and marks the report as differing.
void compare_record_fields(const unsigned char *stored, const unsigned char *sent,
                           const std::vector<RecordField> &fields, ChannelReport &report);

// The custom-data start address as the operator typed it: some families store an address
// of their data area as a sector code.
std::uint32_t custom_address_shown(std::uint32_t stored, int chip_type);
