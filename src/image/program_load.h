#pragma once

#include <QByteArray>
#include <QString>

#include "platform/regular_file.h"

struct ChipSettings;
struct ImageBuffer;

// Loads a user's program file into record for the chip: parses it (only for the file types
// "hex" and "ihex"; any other type is a format error), refuses an image longer than the
// chip's code_size when check_code_size is set, and for a usable image takes the used area,
// puts the words of the families that swap them into the chip's byte order and computes the check
// numbers. The outcome is record.state; the result names a problem with the file itself.
FileRead load_program_file(const QString &path, const QString &type, ImageBuffer &record, const ChipSettings &chip,
                           bool check_code_size);

// The same for HEX text that came from elsewhere (a web service): the text is parsed as a
// file of that text would be (more than HEX_FILE_LIMIT bytes are a format error), and
// file_name is left to the caller.
void load_program_text(const QByteArray &text, ImageBuffer &record, const ChipSettings &chip, bool check_code_size);
