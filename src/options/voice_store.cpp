/*
 * Holds the process-wide voice store: allocate_voice_store sizes and blanks it, and
 * load_voice_file fills it from a chosen file.
 */
#include "options/voice_store.h"

#include "options/record_bytes.h"

#include <QFileInfo>

#include <cstring>

VoiceStore voice_store;

void allocate_voice_store()
{
    voice_store.data.assign(VOICE_DATA_SIZE, 0);
    voice_store.data[0] = 0xFF;
    voice_store.length = 0;
    voice_store.file_name.clear();
    voice_store.record_block.assign(RECORD_SIZE, 0);
    voice_store.voice_header.assign(RECORD_SIZE, 0);
}

FileRead load_voice_file(const QString &path, VoiceStore &store)
{
    // Cleared first, so each failing return leaves the store with no file.
    store.length = 0;
    store.file_name.clear();
    FileRead read = read_regular_file(path, VOICE_DATA_SIZE);
    if (read.problem != FileProblem::none)
        return read;
    // Zeroed again so a shorter file keeps no bytes of an earlier one.
    store.data.assign(VOICE_DATA_SIZE, 0);
    std::memcpy(store.data.data(), read.bytes.constData(), static_cast<std::size_t>(read.bytes.size()));
    store.length = static_cast<std::uint32_t>(read.bytes.size());
    store.file_name = QFileInfo(path).fileName();
    read.bytes.clear();
    return read;
}
