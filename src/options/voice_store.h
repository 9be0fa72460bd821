#pragma once

#include <QString>

#include "platform/regular_file.h"

#include <cstdint>
#include <vector>

constexpr std::uint32_t VOICE_DATA_SIZE = 0x40000;

// The voice file chosen in the flash options dialog and the blocks that carry it to the
// programmer. Process-wide: allocated once by the main window, read by the worker after
// the dialog was accepted.
struct VoiceStore {
    std::vector<unsigned char> data;         // VOICE_DATA_SIZE bytes, the voice file
    std::uint32_t length = 0;                // bytes of data in use
    QString file_name;                       // last path element of the voice file
    std::vector<unsigned char> record_block; // 512 bytes: the record block naming the voice file
    std::vector<unsigned char> voice_header; // 512 bytes: header of the voice download
};

extern VoiceStore voice_store;

// First byte of the voice data 0xFF, the rest and both blocks zero.
void allocate_voice_store();

// Reads a voice file (a regular file of at most VOICE_DATA_SIZE bytes) into store.data; on
// any failure the store keeps no file. The bytes of the result are not kept.
FileRead load_voice_file(const QString &path, VoiceStore &store);
