/*
 * Both loaders parse HEX text into the image. finish_program_load then applies the code-size
 * limit, takes the used area, swaps word bytes for the families that need it and computes the
 * CRCs, in that order.
 */
#include "image/program_load.h"

#include "config/chip_family.h"
#include "config/chip_settings.h"
#include "image/hex_parser.h"
#include "image/image_buffer.h"
#include "image/image_crc.h"
#include "image/local_file_kind.h"

namespace {

void finish_program_load(ImageBuffer &record, const ChipSettings &chip, bool check_code_size)
{
    // At this point length is still one past the highest byte stored, not the used area, so
    // leading blank space counts against code_size.
    if (check_code_size && record.length > chip.code_size)
        record.state = IMAGE_ADDRESS_ERROR;
    // An empty image still goes on, so take_used_area zeroes its offsets and the CRCs get their
    // empty values.
    if (!image_usable(record) && record.state != IMAGE_EMPTY)
        return;
    if (take_used_area(record, chip.chip_type) && chip_family(chip.chip_type).swaps_word_bytes)
        swap_word_bytes(record);
    compute_image_crcs(record, chip.Crcsign);
}

} // namespace

FileRead load_program_file(const QString &path, const QString &type, ImageBuffer &record, const ChipSettings &chip,
                           bool check_code_size)
{
    if (!is_hex_file_type(type)) {
        // Nothing of this file was read: the image held before must not pass for it.
        record.state = IMAGE_FORMAT_ERROR;
        return FileRead{};
    }
    const FileRead read = parse_hex_file(path, record, chip.chip_type, chip.code_size);
    if (read.problem == FileProblem::none)
        finish_program_load(record, chip, check_code_size);
    return read;
}

void load_program_text(const QByteArray &text, ImageBuffer &record, const ChipSettings &chip, bool check_code_size)
{
    if (text.size() > HEX_FILE_LIMIT) {
        record.state = IMAGE_FORMAT_ERROR;
        return;
    }
    // The return value is not needed here. record.state carries the outcome, and
    // finish_program_load stops on any error state, including IMAGE_NOT_LOADED for an unallocated
    // array.
    parse_hex_text(text.constData(), static_cast<std::size_t>(text.size()), record, chip.chip_type, chip.code_size);
    finish_program_load(record, chip, check_code_size);
}
