/*
 * Turns program and voice bytes into the byte-plus-bit-count frames the programmer takes, and cuts
 * a frame stream into chunks. bulk_chunks computes only offsets, sizes and progress values; it
 * never touches the bytes themselves.
 */
#include "link/bulk_frames.h"

#include "link/usb.h"

#include <algorithm>

QByteArray pair_frames(const unsigned char *data, std::size_t size)
{
    QByteArray out;
    out.reserve(static_cast<int>(2 * size));
    for (std::size_t i = 0; i < size; ++i) {
        out.append(static_cast<char>(data[i]));
        // Example: the byte 0x0F goes out as 0x0F 0x04.
        out.append(static_cast<char>(USB::bit_count(data[i])));
    }
    return out;
}

QByteArray word_frame(std::uint16_t value)
{
    QByteArray out;
    const auto high = static_cast<unsigned char>(value >> 8);
    const auto low = static_cast<unsigned char>(value & 0xFF);
    out.append(static_cast<char>(high));
    out.append(static_cast<char>(low));
    // Example: 0x1234 goes out as 0x12 0x34 0x05, from two 1-bits in 0x12 and three in 0x34.
    out.append(static_cast<char>(USB::bit_count(high) + USB::bit_count(low)));
    return out;
}

int program_frame_size(int memory_width)
{
    return memory_width == 16 ? 3 : 2;
}

QByteArray program_frames(const unsigned char *program, std::size_t size, int memory_width)
{
    if (memory_width != 16)
        return pair_frames(program, size);
    const std::size_t words = size / 2;
    QByteArray out;
    out.reserve(static_cast<int>(3 * words));
    for (std::size_t w = 0; w < words; ++w) {
        const unsigned low = program[2 * w];
        // Example: the image bytes 0x34 0x12 form the word 0x1234. An odd last byte is not sent.
        const unsigned high = program[2 * w + 1];
        out.append(word_frame(static_cast<std::uint16_t>(high << 8 | low)));
    }
    return out;
}

void words_from_wire(const unsigned char *received, std::size_t size, unsigned char *image)
{
    for (std::size_t w = 0; w + 1 < size; w += 2) {
        // Each received pair is stored with its two bytes exchanged. An odd last byte is left
        // unwritten.
        image[w] = received[w + 1];
        image[w + 1] = received[w];
    }
}

VoiceFrames voice_frames(const unsigned char *voice, std::uint32_t length)
{
    VoiceFrames frames;
    length = std::min(length, VOICE_AREA);
    // Example: length 0x3FD00 gives a tail made of all 0x400 bytes from 0x3FC00, plus a main part
    // of 0x3FC00 bytes. A length of exactly VOICE_SPLIT gives no tail.
    if (length > VOICE_SPLIT)
        frames.tail = pair_frames(voice + VOICE_SPLIT, VOICE_AREA - VOICE_SPLIT);
    frames.main = pair_frames(voice, std::min(length, VOICE_SPLIT));
    return frames;
}

std::vector<BulkChunk> bulk_chunks(std::size_t size, int frame_size, int parts, int first_progress,
                                   std::size_t max_chunk)
{
    std::vector<BulkChunk> chunks;
    // A frame size of 0 or less counts as 1, and parts of 0 or less report no progress.
    const std::size_t frame = static_cast<std::size_t>(std::max(frame_size, 1));
    const std::size_t frames = size / frame;
    const std::size_t per_chunk = std::max<std::size_t>(max_chunk / frame, 1);
    const std::uint64_t n_parts = parts > 0 ? static_cast<std::uint64_t>(parts) : 0;
    // Parts reached after `sent` frames.
    auto parts_done = [&](std::size_t sent) { return frames ? n_parts * sent / frames : 0; };

    std::size_t sent = 0;
    std::uint64_t reported = 0;
    while (sent < frames) {
        std::size_t end = std::min(frames, sent + per_chunk);
        const std::uint64_t next_part = parts_done(sent) + 1;
        // Example: with 50 frames and 9 parts, part 1 completes at ceil(50/9) = 6 frames. The
        // first chunk therefore ends at frame 6 and reports first_progress + 10.
        if (next_part <= n_parts) {
            // The first frame count at which that part is complete.
            const std::size_t point = static_cast<std::size_t>((next_part * frames + n_parts - 1) / n_parts);
            end = std::min(end, point);
        }
        BulkChunk chunk;
        chunk.offset = sent * frame;
        chunk.size = (end - sent) * frame;
        const std::uint64_t done = parts_done(end);
        // When there are fewer frames than parts, one chunk can pass several parts; only the
        // highest part reached is reported, and only once.
        if (done > reported) {
            chunk.progress = first_progress + static_cast<int>(10 * done);
            reported = done;
        }
        chunks.push_back(chunk);
        sent = end;
    }
    const std::size_t rest = size - frames * frame;
    if (rest) {
        // A stream shorter than one frame gets a single chunk holding just those bytes. A size of
        // 0 gives no chunks.
        if (chunks.empty())
            chunks.push_back(BulkChunk{0, 0, -1});
        chunks.back().size += rest;
    }
    return chunks;
}
