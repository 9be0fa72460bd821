/*
 * Builds the offline record in two stages that the window and the command line share.
 * put_head_and_options writes the head and the family's option bytes. check_and_complete_record
 * then runs the download checks and adds the window's own bytes only when every check passes.
 * verify_reference_record runs both building steps on a fresh buffer and never calls the checks,
 * so it yields a completed record even for options a download would refuse.
 */
#include "options/record_assembly.h"

#include "config/chip_settings.h"
#include "options/download_checks.h"
#include "options/download_record.h"
#include "options/offline_buffers.h"
#include "options/record_bytes.h"
#include "options/record_options.h"

void put_head_and_options(unsigned char *record, const ChipSettings &chip, const ImageBuffer &image,
                          const FlashOptions &flash, const OtpOptions &otp, int channel_mode)
{
    fill_record_head(record, chip, image);
    encode_chip_options(record, chip, flash, otp, channel_mode);
}

QString check_and_complete_record(unsigned char *record, const ChipSettings &chip, const ImageBuffer &image,
                                  bool custom_data_area, const RecordMarks &marks)
{
    // An empty message means every check passed; a non-empty one is handed back as it is, and the
    // record keeps the bytes the first stage wrote.
    const QString refused = download_record_check(record, chip, image, custom_data_area);
    if (refused.isEmpty())
        complete_record_in_window(record, chip, image, marks.handler_mode, marks.customer);
    return refused;
}

QByteArray verify_reference_record(const ChipSettings &chip, const ImageBuffer &image, const FlashOptions &flash,
                                   const OtpOptions &otp, int channel_mode, const RecordMarks &marks)
{
    // Zero-filled RECORD_SIZE bytes, so any byte that neither stage writes is 0 in the reference.
    QByteArray record(int(RECORD_SIZE), '\0');
    auto *r = reinterpret_cast<unsigned char *>(record.data());
    put_head_and_options(r, chip, image, flash, otp, channel_mode);
    complete_record_in_window(r, chip, image, marks.handler_mode, marks.customer);
    return record;
}
