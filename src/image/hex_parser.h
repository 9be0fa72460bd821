#pragma once

#include <QString>

#include "platform/regular_file.h"

#include <cstddef>
#include <cstdint>

struct ImageBuffer;

// Intel HEX text into an image. The first IMAGE_BLANK_SIZE bytes of data are blanked
// with 0xFF, then every data record is stored at its address; the outcome is record.state:
//   IMAGE_USABLE, or IMAGE_USABLE_RESERVED for an image of the OTP family whose reserved
//   word is not blank; IMAGE_FORMAT_ERROR for a malformed, cut-off or unknown record, a
//   wrong checksum or stray characters between records; IMAGE_ADDRESS_ERROR for data
//   beyond 0x08040000 or beyond index 0x20000 of data; IMAGE_EMPTY when nothing was stored.
// record.length becomes one past the highest byte stored (word_count 0). Records are
// found by their colon, so CR LF, LF and CR line ends read alike. Never reads outside
// text or writes outside data. Returns true when the whole text was read (no error stop).
bool parse_hex_text(const char *text, std::size_t size, ImageBuffer &record, int chip_type,
                    std::uint32_t code_size);

// Files of more bytes are not read.
constexpr qint64 HEX_FILE_LIMIT = 64 * 1024 * 1024;

// The same for a file, read only when it is a regular file of at most HEX_FILE_LIMIT
// bytes: a missing, unreadable or other kind of file gives IMAGE_NOT_LOADED, a larger one
// IMAGE_FORMAT_ERROR, and the result names the problem (its bytes are not kept). When the
// whole text was read, file_name becomes the part of path after its last '/'.
FileRead parse_hex_file(const QString &path, ImageBuffer &record, int chip_type, std::uint32_t code_size);
