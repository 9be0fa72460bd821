/*
 * Sends or receives a frame stream chunk by chunk, as bulk_chunks laid it out, and reports each
 * chunk's progress value once that chunk has gone through.
 */
#include "link/bulk_transfer.h"

#include "link/usb.h"

bool send_bulk(USB &usb, const QByteArray &stream, const std::vector<BulkChunk> &chunks,
               const ProgressReport &progress)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(stream.constData());
    for (const BulkChunk &chunk : chunks) {
        // The bounds test comes first, so a chunk list made for a longer stream stops the send
        // instead of reading past the stream.
        if (chunk.offset + chunk.size > static_cast<std::size_t>(stream.size()) ||
            !usb.write(bytes + chunk.offset, static_cast<uint32_t>(chunk.size)))
            return false;
        if (chunk.progress >= 0 && progress)
            progress(chunk.progress);
    }
    return true;
}

bool send_bulk(USB &usb, const QByteArray &stream)
{
    // With frame size 1 and no parts, the stream goes as plain chunks of up to BULK_CHUNK_BYTES
    // with no progress reported.
    return send_bulk(usb, stream, bulk_chunks(static_cast<std::size_t>(stream.size()), 1));
}

bool receive_bulk(USB &usb, unsigned char *target, const std::vector<BulkChunk> &chunks,
                  const ProgressReport &progress)
{
    for (const BulkChunk &chunk : chunks) {
        // There is no bounds test here: target must hold offset + size of every chunk.
        if (!usb.read(target + chunk.offset, static_cast<uint32_t>(chunk.size)))
            return false;
        if (chunk.progress >= 0 && progress)
            progress(chunk.progress);
    }
    return true;
}

bool receive_bulk(USB &usb, unsigned char *target, std::size_t size)
{
    return receive_bulk(usb, target, bulk_chunks(size, 1));
}
