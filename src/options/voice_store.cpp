#include "options/voice_store.h"

#include "options/record_bytes.h"

#include <QFile>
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

VoiceLoad load_voice_file(const QString &path, VoiceStore &store)
{
    store.length = 0;
    store.file_name.clear();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return VoiceLoad::Unreadable;
    // One byte more than fits tells an oversized file from one that fills the buffer.
    const QByteArray bytes = file.read(static_cast<qint64>(VOICE_DATA_SIZE) + 1);
    if (bytes.size() > static_cast<int>(VOICE_DATA_SIZE))
        return VoiceLoad::TooLarge;
    if (file.error() != QFileDevice::NoError)
        return VoiceLoad::Unreadable;
    store.data.assign(VOICE_DATA_SIZE, 0);
    std::memcpy(store.data.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    store.length = static_cast<std::uint32_t>(bytes.size());
    store.file_name = QFileInfo(path).fileName();
    return VoiceLoad::Ok;
}
