/*
 * Turns an emulated programmer's storage into the file layout the header describes, and back, and
 * reads or writes that file as a whole. Encoding writes the magic, hardware version and counters,
 * then seven length-prefixed blocks, then a CRC over everything before it. Decoding checks the
 * magic and CRC, walks the blocks in the same order through BlockReader, and then checks that the
 * blocks agree with each other. Only after all of that does it overwrite the caller's storage.
 */
#include "sim/sim_storage_file.h"

#include <QFile>
#include <QSaveFile>

#include "platform/crc16.h"
#include "sim/sim_bytes.h"

namespace {

const QByteArray magic("OMBRSIM1");
constexpr int fixed_size = 18;
constexpr int crc_size = 2;
// This is the size of a file with every block at its limit: 18 fixed bytes, seven 4-byte lengths,
// two 512-byte records, the other maxima and the CRC, 597679 bytes in all.
constexpr qint64 max_file_size = fixed_size + 7 * 4 + 2 * SIM_RECORD_SIZE + SIM_USER_DATA_MAX + SIM_PROGRAM_CAPACITY +
                                 SIM_FIRMWARE_MAX + SIM_VOICE_MAX + SIM_CUSTOM_DATA_SIZE + crc_size;

// An empty block costs exactly its four length bytes.
void put_block(QByteArray &out, const QByteArray &block)
{
    sim_put32(out, uint32_t(block.size()));
    out.append(block);
}

// Reads the blocks in order, each bounded by its limit and by the bytes left.
class BlockReader {
public:
    BlockReader(const QByteArray &bytes, int end) : m_bytes(bytes), m_end(end) {}

    // Reads one 4-byte length, then that many bytes, and advances past both; a false stops
    // decoding, so the position after a failure is never used.
    bool next(const char *name, int limit, QByteArray *block, QString *why)
    {
        if (m_end - m_at < 4) {
            *why = QStringLiteral("the file ends before the %1").arg(QLatin1String(name));
            return false;
        }
        const uint32_t n = sim_be32(m_bytes, m_at);
        m_at += 4;
        // Both sides are compared unsigned, so a huge claimed length cannot wrap: with 4 bytes
        // left, a length of 5 fails even where the limit allows it.
        if (n > uint32_t(limit) || n > uint32_t(m_end - m_at)) {
            *why = QStringLiteral("the %1 claims %2 bytes").arg(QLatin1String(name)).arg(n);
            return false;
        }
        *block = m_bytes.mid(m_at, int(n));
        m_at += int(n);
        return true;
    }
    bool at_end() const { return m_at == m_end; }

private:
    const QByteArray &m_bytes;
    const int m_end;
    // The blocks start right after the magic, hardware version and counters.
    int m_at = fixed_size;
};

// Checks how the blocks relate to each other; each block has already passed its own size limit.
bool consistent(const SimStoredProject &p, QString *why)
{
    const bool record_ok = p.record.isEmpty() || p.has_program();
    const bool header_ok = p.voice_header.isEmpty() || p.has_voice();
    if (!record_ok || !header_ok) {
        *why = QStringLiteral("a record or voice header is not 512 bytes");
        return false;
    }
    const bool custom_ok = p.has_program() ? p.custom_data.size() == SIM_CUSTOM_DATA_SIZE : p.custom_data.isEmpty();
    const bool without_record_ok = p.has_program() || (p.user_data.isEmpty() && p.program.isEmpty() && p.firmware.isEmpty());
    if (!custom_ok || !without_record_ok) {
        *why = QStringLiteral("the project's blocks do not fit its record");
        return false;
    }
    if (!p.has_voice() && !p.voice.isEmpty()) {
        *why = QStringLiteral("voice data without its header");
        return false;
    }
    return true;
}

} // namespace

QByteArray sim_encode_storage(const SimStorage &storage)
{
    const SimStoredProject &p = storage.project;
    QByteArray out = magic;
    sim_put16(out, storage.hardware_version);
    for (uint16_t c : p.counters)
        sim_put16(out, c);
    // This order must match the order of the next() calls in sim_decode_storage.
    for (const QByteArray *block : {&p.record, &p.user_data, &p.program, &p.firmware, &p.voice_header, &p.voice, &p.custom_data})
        put_block(out, *block);
    // For an empty storage the bytes before the CRC are 8 + 2 + 8 + 7 × 4 = 46, so the file is 48
    // bytes in all.
    sim_put16(out, crc16_xmodem(reinterpret_cast<const unsigned char *>(out.constData()), size_t(out.size())));
    return out;
}

bool sim_decode_storage(const QByteArray &bytes, SimStorage *storage, QString *why)
{
    if (bytes.size() < fixed_size + crc_size || !bytes.startsWith(magic)) {
        *why = QStringLiteral("no programmer storage file");
        return false;
    }
    // The CRC's two bytes lie outside the blocks, so end is also where BlockReader must finish.
    const int end = bytes.size() - crc_size;
    if (crc16_xmodem(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(end)) != sim_be16(bytes, end)) {
        *why = QStringLiteral("its check value is wrong");
        return false;
    }
    // The result is decoded into a local copy, which leaves the caller's storage untouched on any
    // failure.
    SimStorage s;
    s.hardware_version = sim_be16(bytes, 8);
    SimStoredProject &p = s.project;
    for (int k = 0; k < SIM_CHANNELS; ++k)
        p.counters[size_t(k)] = sim_be16(bytes, 10 + 2 * k);
    BlockReader r(bytes, end);
    const bool blocks = r.next("record", SIM_RECORD_SIZE, &p.record, why) &&
                        r.next("user data", SIM_USER_DATA_MAX, &p.user_data, why) &&
                        r.next("program", SIM_PROGRAM_CAPACITY, &p.program, why) &&
                        r.next("firmware", SIM_FIRMWARE_MAX, &p.firmware, why) &&
                        r.next("voice header", SIM_RECORD_SIZE, &p.voice_header, why) &&
                        r.next("voice data", SIM_VOICE_MAX, &p.voice, why) &&
                        r.next("custom data", SIM_CUSTOM_DATA_SIZE, &p.custom_data, why);
    if (!blocks)
        return false;
    // Blocks that each fit are not enough: leftover bytes before the CRC also count as damage.
    if (!r.at_end()) {
        *why = QStringLiteral("bytes follow the last block");
        return false;
    }
    if (!consistent(p, why))
        return false;
    *storage = s;
    return true;
}

bool sim_read_storage(const QString &path, SimStorage *storage, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("%1: cannot be read").arg(path);
        return false;
    }
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > max_file_size) {
        *problem = QStringLiteral("%1: larger than a programmer's storage (%2 bytes)").arg(path).arg(max_file_size);
        return false;
    }
    QString why;
    if (!sim_decode_storage(file.readAll(), storage, &why)) {
        *problem = QStringLiteral("%1: damaged programmer storage: %2").arg(path, why);
        return false;
    }
    return true;
}

bool sim_write_storage(const QString &path, const SimStorage &storage, QString *problem)
{
    QSaveFile file(path);
    const QByteArray bytes = sim_encode_storage(storage);
    // QSaveFile writes to a temporary file, and commit() replaces the target only after every
    // write has succeeded; a short write fails too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *problem = QStringLiteral("%1: cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
