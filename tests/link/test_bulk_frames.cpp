// Bulk data as it goes on the wire: the frames per memory width, the voice data around its
// split, and the chunks that carry a frame stream in few USB calls.
#include <QtTest>

#include "link/bulk_frames.h"
#include "support/test_home.h"

#include <vector>

using Points = QVector<QPair<int, int>>; // (byte offset after the chunk, progress reported)
Q_DECLARE_METATYPE(Points)

class TestBulkFrames : public QObject {
    Q_OBJECT
private slots:
    void program_frames_per_width_data();
    void program_frames_per_width();
    void pairs_of_a_block();
    void voice_split_data();
    void voice_split();
    void chunks_data();
    void chunks();
};

namespace {

const unsigned char *bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

} // namespace

void TestBulkFrames::program_frames_per_width_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("width 8: byte, bit count") << 8 << QByteArray::fromHex("00ff81") << QByteArray::fromHex("0000ff088102");
    QTest::newRow("width 32 like width 8") << 32 << QByteArray::fromHex("0f7e") << QByteArray::fromHex("0f047e06");
    // The image holds each word low byte first; the wire wants the high byte first.
    QTest::newRow("width 16: high, low, bits of both") << 16 << QByteArray::fromHex("3412ff00")
                                                       << QByteArray::fromHex("12340500ff08");
    QTest::newRow("width 16: all ones counts 16") << 16 << QByteArray::fromHex("ffff") << QByteArray::fromHex("ffff10");
    QTest::newRow("width 16: a lone last byte is no word") << 16 << QByteArray::fromHex("341256")
                                                           << QByteArray::fromHex("123405");
}

void TestBulkFrames::program_frames_per_width()
{
    QFETCH(int, width);
    QFETCH(QByteArray, image);
    QFETCH(QByteArray, wire);
    QCOMPARE(program_frames(bytes(image), std::size_t(image.size()), width).toHex(), wire.toHex());
    QCOMPARE(program_frame_size(width), width == 16 ? 3 : 2);
    if (width != 16)
        return;
    // What a verification reads back is the words without their bit counts, high byte
    // first; stored back they give the image again.
    QByteArray received;
    for (int i = 0; i + 2 < wire.size(); i += 3)
        received += wire.mid(i, 2);
    QByteArray stored(received.size(), '\0');
    words_from_wire(bytes(received), std::size_t(received.size()), reinterpret_cast<unsigned char *>(stored.data()));
    QCOMPARE(stored, image.left(received.size()));
}

void TestBulkFrames::pairs_of_a_block()
{
    QByteArray block(256, '\0');
    for (int i = 0; i < 256; ++i)
        block[i] = char(i);
    const QByteArray wire = pair_frames(bytes(block), 256);
    QCOMPARE(wire.size(), 512);
    for (int i = 0; i < 256; ++i) {
        QCOMPARE(quint8(wire[2 * i]), quint8(i));
        QCOMPARE(int(quint8(wire[2 * i + 1])), __builtin_popcount(unsigned(i)));
    }
}

void TestBulkFrames::voice_split_data()
{
    QTest::addColumn<uint>("length");
    QTest::addColumn<bool>("tail");
    QTest::newRow("empty") << 0u << false;
    QTest::newRow("short") << 5u << false;
    QTest::newRow("exactly the main area") << 0x3FC00u << false;
    QTest::newRow("one byte more") << 0x3FC01u << true;
    QTest::newRow("full voice area") << 0x40000u << true;
}

void TestBulkFrames::voice_split()
{
    QFETCH(uint, length);
    QFETCH(bool, tail);
    std::vector<unsigned char> voice(VOICE_AREA, 0);
    for (std::size_t i = 0; i < voice.size(); ++i)
        voice[i] = static_cast<unsigned char>(i * 7 + 3);
    const VoiceFrames frames = voice_frames(voice.data(), length);

    const uint main_bytes = std::min(length, VOICE_SPLIT);
    QCOMPARE(frames.main, pair_frames(voice.data(), main_bytes));
    QCOMPARE(frames.tail.isEmpty(), !tail);
    if (tail) {
        // The tail is the last KiB of the voice buffer, the byte beyond the main area first.
        QCOMPARE(frames.tail.size(), int(2 * (VOICE_AREA - VOICE_SPLIT)));
        QCOMPARE(quint8(frames.tail[0]), voice[VOICE_SPLIT]);
        QCOMPARE(frames.tail, pair_frames(voice.data() + VOICE_SPLIT, VOICE_AREA - VOICE_SPLIT));
    }
}

void TestBulkFrames::chunks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("first");
    QTest::addColumn<Points>("points");

    // Program of 1000 byte frames: progress 20..100, each ninth of the frames.
    QTest::newRow("program, ninths") << 2000 << 2 << PROGRAM_SEND_PARTS << PROGRAM_SEND_FIRST_PROGRESS
                                     << Points{{224, 20}, {446, 30}, {668, 40}, {890, 50}, {1112, 60},
                                               {1334, 70}, {1556, 80}, {1778, 90}, {2000, 100}};
    QTest::newRow("verify read, sevenths") << 7000 << 1 << VERIFY_READ_PARTS << VERIFY_READ_FIRST_PROGRESS
                                           << Points{{1000, 30}, {2000, 40}, {3000, 50}, {4000, 60},
                                                     {5000, 70}, {6000, 80}, {7000, 90}};
    // Fewer frames than parts: each frame completes several parts at once.
    QTest::newRow("three words, ninths") << 9 << 3 << 9 << 10 << Points{{3, 40}, {6, 70}, {9, 100}};
    QTest::newRow("large, word frames, no progress") << 3 * 5000 << 3 << 0 << 0 << Points{};
    QTest::newRow("nothing") << 0 << 2 << 9 << 10 << Points{};
    QTest::newRow("a piece shorter than a frame") << 7 << 3 << 0 << 0 << Points{};
}

void TestBulkFrames::chunks()
{
    QFETCH(int, size);
    QFETCH(int, frame);
    QFETCH(int, parts);
    QFETCH(int, first);
    QFETCH(Points, points);

    const std::vector<BulkChunk> chunks = bulk_chunks(std::size_t(size), frame, parts, first);
    // The chunks cover the stream in order, without gap or overlap.
    std::size_t next = 0;
    Points reported;
    for (const BulkChunk &c : chunks) {
        QCOMPARE(c.offset, next);
        QVERIFY(c.size > 0);
        QVERIFY(c.size <= BULK_CHUNK_BYTES + std::size_t(frame));
        next += c.size;
        if (next < std::size_t(size))
            QCOMPARE(next % std::size_t(frame), std::size_t(0));
        if (c.progress >= 0)
            reported.append({int(next), c.progress});
    }
    QCOMPARE(next, std::size_t(size));
    QCOMPARE(reported, points);
    // A few KiB per call, not one call per frame.
    if (size >= int(BULK_CHUNK_BYTES) && parts == 0)
        QVERIFY(chunks.size() <= std::size_t(size) / (BULK_CHUNK_BYTES - std::size_t(frame)) + 1);
}

OMBREL_TEST_MAIN(TestBulkFrames)
#include "test_bulk_frames.moc"
