#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

// Bulk data as it goes on the wire: every data byte is followed by its count of 1-bits,
// and a 16-bit word goes high byte, low byte, then one byte with the bit count of both.

// (byte, bit count) for each of the size bytes: user data, temperature-calibration
// firmware, voice data, and the program of byte-wide memories.
QByteArray pair_frames(const unsigned char *data, std::size_t size);

// The 3-byte frame of a 16-bit value: high byte, low byte, bit count of both.
QByteArray word_frame(std::uint16_t value);

// The program from its first byte: memory width 16 sends size / 2 words, each held low byte
// first (as the HEX file has it) and sent as a word frame; every other width sends size
// bytes as pairs.
QByteArray program_frames(const unsigned char *program, std::size_t size, int memory_width);
// Bytes of one program frame on the wire: 3 for width 16, else 2.
int program_frame_size(int memory_width);
// A verification reads the words of a word-wide memory back high byte first; the image
// holds them low byte first. Stores size / 2 received words into image.
void words_from_wire(const unsigned char *received, std::size_t size, unsigned char *image);

// The voice memory of the programmer holds VOICE_SPLIT bytes in its main area and its last
// KiB apart. Voice data longer than VOICE_SPLIT goes in two parts: first, after the command
// VOICE_TAIL_COMMAND, the pairs of that last KiB of the voice buffer, then the pairs of the
// main area. Shorter data has no tail.
constexpr std::uint32_t VOICE_SPLIT = 0x3FC00;
constexpr std::uint32_t VOICE_AREA = 0x40000;
constexpr unsigned char VOICE_TAIL_COMMAND = 0x37;

struct VoiceFrames {
    QByteArray tail; // empty: no tail, and no VOICE_TAIL_COMMAND
    QByteArray main;
};
// voice holds VOICE_AREA bytes (the buffer the voice file was read into); length is the
// file's length, at most VOICE_AREA.
VoiceFrames voice_frames(const unsigned char *voice, std::uint32_t length);

// A stream of frames without a reply in between goes in chunks of a few KiB per USB call;
// the bytes and their order stay those of the frame-by-frame stream. Chunks end on frame
// boundaries and at every progress point, so that the operation can report progress
// exactly where the frame-by-frame transfer would.
constexpr std::size_t BULK_CHUNK_BYTES = 4096;

struct BulkChunk {
    std::size_t offset = 0; // first byte of the chunk in the stream
    std::size_t size = 0;
    int progress = -1; // the progress value to report after this chunk; -1: none
};

// Chunks of a stream of size bytes made of frame_size-byte frames. With parts > 0 the
// progress starts at first_progress and rises by 10 each time another parts-th of the
// frames has gone; parts 0 reports nothing. A trailing piece shorter than a frame goes in
// the last chunk.
std::vector<BulkChunk> bulk_chunks(std::size_t size, int frame_size, int parts = 0, int first_progress = 0,
                                   std::size_t max_chunk = BULK_CHUNK_BYTES);

// The progress points of the program transfer (from 10, a tenth more each ninth sent) and
// of the verification's read-back of byte-wide memories (from 20, each seventh read).
constexpr int PROGRAM_SEND_PARTS = 9;
constexpr int PROGRAM_SEND_FIRST_PROGRESS = 10;
constexpr int VERIFY_READ_PARTS = 7;
constexpr int VERIFY_READ_FIRST_PROGRESS = 20;
