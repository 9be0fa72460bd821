/*
 * Writes the chip's name and the program file's name into the caller's record, then builds the
 * package from that record, the options' buffers, the image and the voice store's bytes.
 */
#include "packages/package_record.h"

#include "config/chip_settings.h"
#include "image/image_buffer.h"
#include "packages/package_file.h"
#include "options/download_record.h"
#include "options/voice_store.h"

QByteArray package_for_record(unsigned char *record, const ChipSettings &chip, const ImageBuffer &image,
                              unsigned char burn_times_add, int channel_mode, const unsigned char *user_data,
                              const VoiceStore &voice)
{
    put_chip_name(record, chip.chip_name);
    put_text_field(record, image.file_name);
    PackageSource source;
    source.record = record;
    source.burn_times_add = burn_times_add;
    // The mode is replaced by 2 when the record carries voice data, so the package's mode agrees
    // with its voice section.
    source.channel_mode = package_channel_mode(record, channel_mode);
    source.user_data = user_data;
    source.image = &image;
    source.voice = voice.data.data();
    source.voice_length = voice.length;
    return build_package(source);
}
