#pragma once

#include <cstdint>

// The header of the voice download, RECORD_SIZE bytes: the record as the download sent it
// (bytes 0..293, taken once its check bytes are in), then the voice data's own address,
// CRCs and seal.
void start_voice_header(unsigned char *header, const unsigned char *record);

// The voice file's own fields from the options dialog's voice block (RECORD_SIZE bytes):
// its name (219..270), the channels that take it (279) and its length (287..290).
void overlay_voice_block(unsigned char *header, const unsigned char *block);

// voice holds length bytes of voice data (at most the voice area).
void complete_voice_header(unsigned char *header, const unsigned char *voice, std::uint32_t length);
