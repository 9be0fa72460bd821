#pragma once

#include <vector>

struct ChipSettings;
struct ImageBuffer;

// The buffers that carry the offline options from the main window through the option
// dialogs to the worker. The main window owns them for the whole run; dialogs and the
// worker get raw pointers and never free them.
struct OfflineBuffers {
    std::vector<unsigned char> flash_array;          // FLASH_ARRAY_SIZE, the record first
    std::vector<unsigned char> burn_times_add_array; // 1: add the new burn count (1) or replace it (0)
    std::vector<unsigned char> user_data;            // USER_DATA_SIZE, the chip's user-data area
    std::vector<unsigned char> system_data;          // SYSTEM_DATA_SIZE
    unsigned hex_key = 0;                            // key of a file being encrypted

    void allocate();
};

// Record bytes 0..9, written before the options dialog runs: programming-voltage code,
// program start address, program length and chip type.
void fill_record_head(unsigned char *record, const ChipSettings &chip, const ImageBuffer &image);
