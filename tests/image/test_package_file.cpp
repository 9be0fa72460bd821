// The configuration package: its size by what the record carries, a round trip that puts
// every program back where it was for each way the record head counts, and the reader's
// refusal of every package that does not hold what it says.
#include <QtTest>

#include "package_fixture.h"
#include "support/test_home.h"

class TestPackageFile : public QObject {
    Q_OBJECT
private slots:
    void size_by_content_data();
    void size_by_content();
    void round_trip_data();
    void round_trip();
    void refused_data();
    void refused();
};

void TestPackageFile::size_by_content_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<bool>("user_data");
    QTest::addColumn<int>("voice");
    QTest::addColumn<int>("channel_mode");
    QTest::addColumn<int>("size");
    // Sizes add up as a 302-byte head (the 300-byte record, the burn flag at 300 and the channel
    // mode at 301), 6656 more bytes when user data is present (6958 - 302), the program's length,
    // and the voice bytes only when the channel mode is not 0: the last row carries 1000 voice
    // bytes yet comes to 302 + 0x800.
    const int length = 0x800;
    QTest::newRow("without user data") << "ZKC-3001" << false << 0 << 0 << 302 + length;
    QTest::newRow("with user data") << "ZKC-3001" << true << 0 << 0 << 6958 + length;
    QTest::newRow("voice chip with its voice data") << "ZKD-4004" << false << 1000 << 2 << 302 + length + 1000;
    QTest::newRow("voice chip, user data and voice") << "ZKD-4004" << true << 1000 << 2 << 6958 + length + 1000;
    QTest::newRow("voice chip, channel mode 0: no voice") << "ZKD-4004" << false << 1000 << 0 << 302 + length;
}

void TestPackageFile::size_by_content()
{
    QFETCH(QString, chip);
    QFETCH(bool, user_data);
    QFETCH(int, voice);
    QFETCH(int, channel_mode);
    QFETCH(int, size);
    // Program of 0x800 bytes at 0x1400, matching the length added into every expected size above.
    PackageFixture f(chip, 0x1400, 0x800);
    if (user_data)
        f.with_user_data();
    if (voice)
        f.with_voice(std::uint32_t(voice));
    // The two arguments land at bytes 301 and 300: the channel mode, then the burn flag checked as
    // 1 below.
    const QByteArray file = f.bytes(channel_mode, 1);
    QCOMPARE(file.size(), size);
    // The head starts with the fixture's record unchanged.
    QCOMPARE(file.left(300), QByteArray(reinterpret_cast<const char *>(f.record.data()), 300));
    QCOMPARE(int(file[300]), 1);
    QCOMPARE(int(file[301]), channel_mode);
}

void TestPackageFile::round_trip_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<quint32>("start");
    // Each start address is paired with a chip whose record counts its addresses another way, as
    // the row names give, so the decoded start must come back exactly for each.
    QTest::newRow("flash, bytes") << "ZKC-3001" << 0x1400u;
    QTest::newRow("flash window, 16-bit words") << "ZKA-1002" << 0x1404u;
    QTest::newRow("pages and words, 16-bit words") << "ZKA-1003" << 0x2C04u;
    QTest::newRow("pages and words, bytes") << "ZKB-2002" << 0x1FFCu;
    QTest::newRow("OTP, bytes") << "ZKO-0810" << 0x0402u;
    QTest::newRow("OTP, 16-bit words") << "ZKO-1620" << 0x8002u;
}

void TestPackageFile::round_trip()
{
    QFETCH(QString, chip);
    QFETCH(quint32, start);
    // A length of 0x7F0, not a round size, checked back as the package's length.
    PackageFixture f(chip, start, 0x7F0);
    // The OTP family's record carries no user-data area.
    const bool otp = f.chip.family().otp;
    if (!otp)
        f.with_user_data();
    const QByteArray file = f.bytes(0, 1);

    Package package;
    // An empty string means the package was accepted; a refusal returns its message key instead.
    QCOMPARE(read_package(file, shipped_catalogue(), package), QString());
    QCOMPARE(package.chip.chip_name, chip);
    QCOMPARE(package.start_address, start);
    QCOMPARE(package.length, 0x7F0u);
    // Taken from the burn flag passed as 1 to bytes above.
    QCOMPARE(int(package.burn_times_add), 1);
    QCOMPARE(package.program_name, QStringLiteral("prog.hex"));
    QCOMPARE(package.user_data.size(), otp ? std::size_t(0) : USER_DATA_SIZE);

    LocalImage target;
    // Installed into a fresh image, the program must give the same record fields, sums and bytes
    // as the image the fixture was built from.
    install_package_program(package, target.record);
    const ImageBuffer &original = f.image.record;
    QCOMPARE(int(target.record.state), int(IMAGE_USABLE));
    QCOMPARE(target.record.start_address, original.start_address);
    QCOMPARE(target.record.end_address, original.end_address);
    QCOMPARE(target.record.length, original.length);
    QCOMPARE(target.record.word_count, original.word_count);
    QCOMPARE(target.record.crc16, original.crc16);
    QCOMPARE(target.record.crc16_modbus, original.crc16_modbus);
    QCOMPARE(target.record.file_name, original.file_name);
    // Compares the whole blank-sized area, so bytes outside the program must match too, and the
    // guard behind it must be untouched.
    QVERIFY(std::equal(target.bytes.begin(), target.bytes.begin() + IMAGE_BLANK_SIZE, f.image.bytes.begin()));
    QVERIFY(target.guard_intact());
}

void TestPackageFile::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    const QString short_key = QStringLiteral("OPERATION_TIPS/package_short");

    PackageFixture flash(QStringLiteral("ZKC-3001"), 0x1400, 0x800);
    flash.with_user_data();
    const QByteArray good = flash.bytes();
    // One byte short of the 302-byte head.
    QTest::newRow("head cut") << good.left(301) << short_key;
    // The head plus only 100 of the user-data bytes.
    QTest::newRow("user data cut") << good.left(302 + 100) << short_key;
    QTest::newRow("program cut by a byte") << good.left(good.size() - 1) << short_key;
    // Zero bytes, one more than the size limit.
    QTest::newRow("larger than any package")
        << QByteArray(int(package_size_limit()) + 1, '\0') << QStringLiteral("OPERATION_TIPS/package_too_large");

    // Copy of the good package with bytes overwritten at offset; the rows below use 1 for the
    // start, 5 for the length, 9 for the chip type and 208 for the chip name.
    auto patched = [&good](int offset, QByteArray bytes) {
        QByteArray file = good;
        file.replace(offset, bytes.size(), bytes);
        return file;
    };
    const QString chip_key = QStringLiteral("OPERATION_TIPS/package_chip");
    QTest::newRow("chip not in the catalogue") << patched(208, QByteArray("ZKC-9999")) << chip_key;
    QTest::newRow("chip of another type") << patched(9, QByteArray(1, char(6))) << chip_key;
    const QString range_key = QStringLiteral("OPERATION_TIPS/package_range");
    // ZKC-3001 holds 32 KiB: 0x7C00 + 0x800 passes its end.
    QTest::newRow("program beyond the chip") << patched(1, QByteArray::fromHex("00007c00")) << range_key;
    QTest::newRow("length zero") << patched(5, QByteArray::fromHex("00000000")) << range_key;
    // A length of 0x1000 on a file holding 0x800 program bytes is reported as a short file, not as
    // a bad range.
    QTest::newRow("length larger than the file")
        << patched(5, QByteArray::fromHex("00001000")) << short_key;
    QByteArray program_changed = good;
    // Flips one bit of the sixth program byte, the program starting at 6958 with user data, so
    // only the check number disagrees.
    program_changed[6958 + 5] = char(program_changed[6958 + 5] ^ 1);
    QTest::newRow("program not matching its check number")
        << program_changed << QStringLiteral("OPERATION_TIPS/package_damaged");

    PackageFixture paged(QStringLiteral("ZKA-1003"), 0x2C04, 0x800);
    QByteArray paged_file = paged.bytes();
    // Byte 2 of the record set to 1 on a paged chip pushes the range out of bounds.
    paged_file[2] = 1;
    QTest::newRow("page count beyond its byte") << paged_file << range_key;

    PackageFixture otp(QStringLiteral("ZKO-0810"), 0x400, 0x400);
    QByteArray otp_file = otp.bytes();
    otp_file[0x0D] = 16; // 16 KiB for a chip of 8 KiB
    QTest::newRow("memory size other than the chip's") << otp_file << QStringLiteral("OPERATION_TIPS/package_code_size");

    PackageFixture voice(QStringLiteral("ZKD-4004"), 0x1400, 0x800);
    voice.with_voice(1000);
    // Channel mode 2, so the 1000 voice bytes are written after the program.
    const QByteArray voice_file = voice.bytes(2);
    QTest::newRow("voice data cut") << voice_file.left(voice_file.size() - 1) << short_key;
    QByteArray voice_over = voice_file;
    // Overwrites the four bytes at 287, read here as the voice length, with a value beyond what
    // the voice memory takes.
    voice_over.replace(287, 4, QByteArray::fromHex("00040001"));
    QTest::newRow("voice longer than the voice memory") << voice_over << QStringLiteral("OPERATION_TIPS/package_voice");
}

void TestPackageFile::refused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    Package package;
    // Each row must be refused with exactly its own key.
    QCOMPARE(read_package(file, shipped_catalogue(), package), key);
}

OMBREL_TEST_MAIN(TestPackageFile)
#include "test_package_file.moc"
