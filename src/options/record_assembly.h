#pragma once

#include <QByteArray>
#include <QString>

struct ChipSettings;
struct FlashOptions;
struct ImageBuffer;
struct OtpOptions;

// How the window and the command line put the offline record together, so that both send
// the same bytes for the same program and options. RECORD_SIZE bytes at record.

// What the record carries beside the options: the window's handler mode and the login's
// customer mark.
struct RecordMarks {
    bool handler_mode = false;
    bool customer = false;
};

// The head (bytes 0..9) and the options of the chip's family, as the options dialog's OK
// writes them (standard layout).
void put_head_and_options(unsigned char *record, const ChipSettings &chip, const ImageBuffer &image,
                          const FlashOptions &flash, const OtpOptions &otp, int channel_mode);

// Once the options are in the record: the window's checks (the first refusal's message
// key; the record is then left as it was) and, when they pass, the window's own bytes.
// custom_data_area: the flash options put the custom data into the chip's data area.
QString check_and_complete_record(unsigned char *record, const ChipSettings &chip, const ImageBuffer &image,
                                  bool custom_data_area, const RecordMarks &marks);

// The record a download of image with these options would hand the worker: what a
// verification compares with when no download of this run sent one.
QByteArray verify_reference_record(const ChipSettings &chip, const ImageBuffer &image, const FlashOptions &flash,
                                   const OtpOptions &otp, int channel_mode, const RecordMarks &marks);
