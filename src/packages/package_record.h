#pragma once

#include <QByteArray>

struct ChipSettings;
struct ImageBuffer;
struct VoiceStore;

// The package a download's record makes once the window's checks passed and its bytes
// are in: the record gets the chip's name and the program file's name, then the package
// is built from the options' buffers, the image and the voice data in voice. Empty as
// build_package.
QByteArray package_for_record(unsigned char *record, const ChipSettings &chip, const ImageBuffer &image,
                              unsigned char burn_times_add, int channel_mode, const unsigned char *user_data,
                              const VoiceStore &voice);
