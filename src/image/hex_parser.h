#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

struct ImageBuffer;

// The longest HEX text a loader reads: far above any image that fits the buffer; keeps a
// wrong file (a device, a disk image) or an endless reply from being read into memory whole.
constexpr qint64 HEX_TEXT_LIMIT = 64 * 1024 * 1024;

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

// The same for a file; a file that cannot be opened gives IMAGE_NOT_LOADED. When the whole
// text was read, file_name becomes the part of path after its last '/'.
void parse_hex_file(const QString &path, ImageBuffer &record, int chip_type, std::uint32_t code_size);
