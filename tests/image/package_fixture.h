#pragma once

#include <QCoreApplication>

#include <memory>
#include <vector>

#include "config/chip_settings.h"
#include "config/ini_file.h"
#include "image/image_crc.h"
#include "packages/package_file.h"
#include "image_fixture.h"
#include "options/download_record.h"
#include "options/offline_buffers.h"
#include "options/record_bytes.h"

// The shipped chip catalogue, as the window and the command line look chips up in it.
inline ChipLookup shipped_catalogue()
{
    auto catalogue = std::shared_ptr<QSettings>(
        open_ini(QCoreApplication::applicationDirPath() + QStringLiteral("/ALL_chip_msg.ini")));
    return [catalogue](const QString &name, ChipSettings &out) { return load_chip_settings(*catalogue, name, out); };
}

// A program of length bytes at start of a chip, with the record a download of it prepares
// (head, the window's bytes, chip name, the program's name), ready to be packaged.
struct PackageFixture {
    ChipSettings chip;
    LocalImage image;
    std::vector<unsigned char> record = std::vector<unsigned char>(FLASH_ARRAY_SIZE, 0);
    std::vector<unsigned char> user_data = std::vector<unsigned char>(USER_DATA_SIZE, 0xA5);
    std::vector<unsigned char> voice;

    PackageFixture(const QString &chip_name, std::uint32_t start, std::uint32_t length)
    {
        shipped_catalogue()(chip_name, chip);
        for (std::uint32_t i = 0; i < length; ++i)
            image.record.data[start + i] = static_cast<unsigned char>(i * 13 + 1);
        image.record.start_address = start;
        image.record.length = length;
        image.record.end_address = start + length - 1;
        image.record.word_count = length / 2;
        image.record.file_name = QStringLiteral("prog.hex");
        compute_image_crcs(image.record, chip.Crcsign);
        image.record.state = IMAGE_USABLE;
        prepare_record();
    }

    void prepare_record()
    {
        fill_record_head(record.data(), chip, image.record);
        // Voice off: the voice length field reads as none.
        put_be32(record.data() + 287, 0xFFFFFFFF);
        complete_record_in_window(record.data(), chip, image.record, false, false);
        put_chip_name(record.data(), chip.chip_name);
        put_text_field(record.data(), image.record.file_name);
    }

    void with_user_data() { put_bit(record[0xAD], 4, true); }

    void with_voice(std::uint32_t length)
    {
        voice.assign(length, 0x5C);
        put_be32(record.data() + 287, length);
    }

    QByteArray bytes(int channel_mode = 0, unsigned char burn_times_add = 0) const
    {
        PackageSource source;
        source.record = record.data();
        source.burn_times_add = burn_times_add;
        source.channel_mode = channel_mode;
        source.user_data = user_data.data();
        source.image = &image.record;
        source.voice = voice.data();
        source.voice_length = std::uint32_t(voice.size());
        return build_package(source);
    }
};
