/*
 * Builds the voice download's header in three calls that must come in order: start_voice_header
 * copies the record's first 294 bytes, overlay_voice_block takes the voice file's name, channels
 * and length from the dialog's voice block, and complete_voice_header writes the voice data's CRCs
 * and address, then seals the header.
 */
#include "options/voice_header.h"

#include "image/image_crc.h"
#include "link/bulk_frames.h"
#include "options/download_record.h"
#include "options/record_bytes.h"

#include <algorithm>
#include <cstring>

void start_voice_header(unsigned char *header, const unsigned char *record)
{
    std::memcpy(header, record, 294);
}

void overlay_voice_block(unsigned char *header, const unsigned char *block)
{
    std::memcpy(header + 219, block + 219, 52);
    header[279] = block[279];
    std::memcpy(header + 287, block + 287, 4);
}

void complete_voice_header(unsigned char *h, const unsigned char *voice, std::uint32_t length)
{
    length = std::min(length, VOICE_AREA);
    const std::uint16_t crc = crc16_xmodem(voice, length);
    put_be16(h + 23, crc);
    put_be16(h + 164, crc);
    // The voice memory starts at chip address 0x40000000.
    put_be32(h + 1, 0x40000000);
    std::memset(h + 294, 0xFF, 4);
    // Bytes from VOICE_SPLIT on get a CRC of their own; voice data no longer than VOICE_SPLIT
    // writes 0 here.
    const std::uint16_t tail_crc = length > VOICE_SPLIT ? crc16_xmodem(voice + VOICE_SPLIT, length - VOICE_SPLIT) : 0;
    put_be16(h + 298, tail_crc);
    seal_record(h);
}
