// The encrypted program file: the key and its setting, the scramble byte of the C
// runtime's generator, the file's layout, and a reader that refuses every file it cannot
// take whole without reading past its end.
#include <QtTest>

#include <vector>

#include "packages/file_key.h"
#include "image/image_buffer.h"
#include "packages/sdf_file.h"
#include "image_fixture.h"
#include "options/record_bytes.h"
#include "platform/c_runtime_rand.h"
#include "support/test_home.h"

namespace {

constexpr std::uint32_t KEY = 12345;

// A program of length bytes at start, and a record whose bytes 4..0xAC count up.
struct Source {
    LocalImage image;
    std::vector<unsigned char> record = std::vector<unsigned char>(RECORD_SIZE);

    Source(std::uint32_t start, std::uint32_t length)
    {
        for (std::uint32_t i = 0; i < length; ++i)
            image.record.data[start + i] = static_cast<unsigned char>(0x30 + i * 7);
        image.record.start_address = start;
        image.record.length = length;
        image.record.end_address = start + length - 1;
        for (std::size_t i = 0; i < record.size(); ++i)
            record[i] = static_cast<unsigned char>(i);
    }
    QByteArray sdf(std::uint32_t key = KEY) const { return build_sdf(record.data(), image.record, key); }
};

// A copy of exactly the file's size, so that the sanitizer sees a read past its end.
SdfRead read_exact(const QByteArray &file, std::uint32_t key, SdfFile &out)
{
    const std::vector<char> bytes(file.begin(), file.end());
    return read_sdf(bytes.data(), bytes.size(), key, out);
}

unsigned char byte_at(const QByteArray &file, int i)
{
    return static_cast<unsigned char>(file[i]);
}

} // namespace

class TestSdfFile : public QObject {
    Q_OBJECT
private slots:
    void key_from_random_data();
    void key_from_random();
    void key_setting_round_trip_data();
    void key_setting_round_trip();
    void runtime_sequence_data();
    void runtime_sequence();
    void scramble_byte_data();
    void scramble_byte();
    void layout();
    void round_trip_places_program_at_its_start();
    void wrong_key_data();
    void wrong_key();
    void damaged_file_data();
    void damaged_file();
};

void TestSdfFile::key_from_random_data()
{
    QTest::addColumn<quint32>("x");
    QTest::addColumn<quint32>("key");
    QTest::newRow("0") << 0u << 10000u;
    QTest::newRow("2^31") << 0x80000000u << 37768u;
    QTest::newRow("2^32 - 1") << 0xFFFFFFFFu << 65535u;
}

void TestSdfFile::key_from_random()
{
    QFETCH(quint32, x);
    QFETCH(quint32, key);
    QCOMPARE(file_key_from_random(x), key);
}

void TestSdfFile::key_setting_round_trip_data()
{
    QTest::addColumn<quint32>("key");
    QTest::addColumn<quint32>("setting");
    QTest::newRow("lowest") << 10000u << 20005u;
    QTest::newRow("highest") << 65535u << 131075u;
    QTest::newRow("between") << 31337u << 62679u;
}

void TestSdfFile::key_setting_round_trip()
{
    QFETCH(quint32, key);
    QFETCH(quint32, setting);
    QCOMPARE(file_key_setting(key), setting);
    QCOMPARE(file_key_from_setting(setting), key);
    // Nothing stored, or a cleared key, stands for no key any file carries.
    QVERIFY(file_key_from_setting(0) > FILE_KEY_MAX);
}

void TestSdfFile::runtime_sequence_data()
{
    // Worked out from s = s * 214013 + 2531011 (mod 2^32), value = (s >> 16) & 0x7FFF.
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QList<int>>("values");
    QTest::newRow("unseeded starts as seed 1") << 1u << QList<int>{41, 18467, 6334, 26500, 19169};
    // 0xFFFFFFFF * 214013 + 2531011 wraps to 0x00235AC6.
    QTest::newRow("largest seed wraps") << 0xFFFFFFFFu << QList<int>{35};
}

void TestSdfFile::runtime_sequence()
{
    QFETCH(quint32, seed);
    QFETCH(QList<int>, values);
    CRuntimeRand seeded(seed);
    for (const int value : values)
        QCOMPARE(seeded.next(), value);
    if (seed == 1)
        QCOMPARE(CRuntimeRand().next(), values.first());
}

void TestSdfFile::scramble_byte_data()
{
    // The first value after seeding, worked out by hand: s = key * 214013 + 2531011
    // (mod 2^32), value = (s >> 16) & 0x7FFF, scramble byte = value & 0xFF.
    QTest::addColumn<quint32>("key");
    QTest::addColumn<int>("value");
    QTest::newRow("1: s = 0x0029E2C0") << 1u << 41;
    QTest::newRow("10000: s = 0x7FB66993") << 10000u << 32694;
    QTest::newRow("12345: s = 0x9DA03218") << 12345u << 7584;
    QTest::newRow("65535: s = 0x44205AC6") << 65535u << 17440;
}

void TestSdfFile::scramble_byte()
{
    QFETCH(quint32, key);
    QFETCH(int, value);
    QCOMPARE(int(sdf_scramble_byte(key)), value & 0xFF);
}

void TestSdfFile::layout()
{
    Source source(0x20, 9);
    const QByteArray file = source.sdf();
    const int n = 9 + 175;
    QCOMPARE(file.size(), n);
    // The length is plain.
    QCOMPARE(file.left(4).toHex(), QByteArray("000000b8"));
    const unsigned r = sdf_scramble_byte(KEY); // 0xA0
    auto even = [r](unsigned plain) { return static_cast<unsigned char>(((plain ^ r) + 1) & 0xFF); };
    auto odd = [r](unsigned plain) { return static_cast<unsigned char>(((plain ^ r) - 1) & 0xFF); };
    // Option bytes 4 and 5 of the record, scrambled.
    QCOMPARE(byte_at(file, 4), even(0x04));
    QCOMPARE(byte_at(file, 5), odd(0x05));
    // Start 0x20 and end 0x28 in place of record bytes 0x16..0x1D.
    QCOMPARE(byte_at(file, 0x19), odd(0x20));
    QCOMPARE(byte_at(file, 0x1D), odd(0x28));
    QCOMPARE(byte_at(file, 0x18), even(0x00));
    // Bytes 0x9E..0xAC are zero before scrambling.
    QCOMPARE(byte_at(file, 0x9E), even(0));
    QCOMPARE(byte_at(file, 0xAC), even(0));
    // The program follows at 0xAD; its first byte is 0x30.
    QCOMPARE(byte_at(file, 0xAD), odd(0x30));
    // The key, high byte first, scrambled like the rest: 12345 = 0x3039 at offsets 182, 183.
    QCOMPARE(byte_at(file, n - 2), even(0x30));
    QCOMPARE(byte_at(file, n - 1), odd(0x39));
}

void TestSdfFile::round_trip_places_program_at_its_start()
{
    Source source(0x1404, 0x300);
    const QByteArray file = source.sdf();
    SdfFile decoded;
    QCOMPARE(int(read_exact(file, KEY, decoded)), int(SdfRead::ok));
    QCOMPARE(decoded.start_address, 0x1404u);
    QCOMPARE(decoded.end_address, 0x1703u);
    for (std::size_t i = 4; i < 0x16; ++i)
        QCOMPARE(decoded.header[i], source.record[i]);
    QCOMPARE(decoded.header[0xAD], static_cast<unsigned char>(KEY >> 8));

    LocalImage target;
    target.record.state = IMAGE_EMPTY;
    install_sdf_program(decoded, target.record);
    QCOMPARE(int(target.record.state), int(IMAGE_USABLE));
    QCOMPARE(target.record.start_address, 0x1404u);
    QCOMPARE(target.record.end_address, 0x1703u);
    // The program's length, not the file's.
    QCOMPARE(target.record.length, 0x300u);
    QCOMPARE(target.record.word_count, 0x180u);
    // Byte for byte where the original had it, blank elsewhere.
    QVERIFY(std::equal(target.bytes.begin(), target.bytes.begin() + IMAGE_BLANK_SIZE, source.image.bytes.begin()));
    QVERIFY(target.guard_intact());
}

void TestSdfFile::wrong_key_data()
{
    QTest::addColumn<quint32>("key");
    QTest::newRow("another key") << KEY + 1;
    QTest::newRow("zero") << 0u;
    // Only the low 16 bits are stored, but the key is compared whole.
    QTest::newRow("same low half") << KEY + 0x10000;
}

void TestSdfFile::wrong_key()
{
    QFETCH(quint32, key);
    Source source(0, 64);
    SdfFile decoded;
    QCOMPARE(int(read_exact(source.sdf(), key, decoded)), int(SdfRead::wrong_key));
}

void TestSdfFile::damaged_file_data()
{
    QTest::addColumn<QByteArray>("file");
    Source source(0x100, 32);
    const QByteArray good = source.sdf();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("shorter than header and key") << good.left(174);
    QTest::newRow("a byte more than its length") << good + '\0';
    QByteArray wrong_length = good;
    wrong_length[3] = char(wrong_length[3] + 1);
    QTest::newRow("length field off by one") << wrong_length;

    // Written with a range that does not fit the program it holds.
    Source longer(0x100, 32);
    longer.image.record.end_address = 0x100 + 32;
    QTest::newRow("range longer than the program") << longer.sdf();
    Source backwards(0x100, 32);
    backwards.image.record.end_address = 0xFF;
    QTest::newRow("end before start") << backwards.sdf();
    Source beyond(IMAGE_BLANK_SIZE - 16, 32);
    QTest::newRow("beyond the loadable image") << beyond.sdf();
}

void TestSdfFile::damaged_file()
{
    QFETCH(QByteArray, file);
    SdfFile decoded;
    QCOMPARE(int(read_exact(file, KEY, decoded)), int(SdfRead::damaged));
}

OMBREL_TEST_MAIN(TestSdfFile)
#include "test_sdf_file.moc"
