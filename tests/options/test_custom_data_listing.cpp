// The custom-data read-back as the operator reads it: the sector-coded addresses turned into
// plain ones, the OTP and flash listings in both languages, and replies whose count is 0 or
// larger than the reply holds.
#include <QtTest>

#include "options/custom_data_listing.h"
#include "support/test_home.h"

// Registering ReportLines lets it be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(ReportLines)

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

ReportLine key(const char *k, const QString &value = QString())
{
    // A line naming a translation key, with an optional value, of progress kind.
    return ReportLine{QLatin1String(k), value, ReportKind::progress};
}

ReportLine literal(const QString &text)
{
    // A line with text only and no key, such as the chip name, a rule or a formatted data line.
    return ReportLine{QString(), text, ReportKind::progress};
}

ReportLine count_over(int n)
{
    // The error line that ends a listing whose reply count is larger than a channel holds; the
    // value is that count as text.
    return ReportLine{QStringLiteral("COMMUNICATION_ERROR/custom_data_count_over"), QString::number(n), ReportKind::error};
}

// The OTP rule is 29 dashes and the flash rule is 30, so a listing that used the wrong rule would
// fail the test.
const QString otp_rule = QStringLiteral("-----------------------------");
const QString flash_rule = QStringLiteral("------------------------------");

// Channel k holds bytes 0xk0, 0xk1, ... from its first byte.
QByteArray otp_reply(const QByteArray &name, int n)
{
    // Reply layout: an 11-byte name, cut or zero-padded to 11, then start address 0x0120 in two
    // bytes, then the count byte, then four channels of 8 bytes each, 46 bytes in all. For
    // example, channel 2 holds 0x20 to 0x27.
    QByteArray r = name.leftJustified(11, '\0', true) + hex("0120") + char(n);
    for (int k = 1; k <= 4; ++k)
        for (int i = 0; i < 8; ++i)
            r.append(char(k << 4 | i));
    return r;
}

QByteArray flash_reply(const QByteArray &address, int n)
{
    // The head is 16 bytes: an 11-byte name, a 4-byte address and the count byte. The reply is
    // then zero-padded to 192 bytes.
    QByteArray r = QByteArray("ZKC-3001").leftJustified(11, '\0') + address + char(n);
    r = r.leftJustified(192, '\0');
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 32; ++i)
            r[16 + 48 * k + i] = char((k + 1) << 4 | (i & 0x0F));
    return r;
}

// Key spellings as the translation catalogue has them, used as given.
const char *const channels[] = {"COMMUNICATION_ERROR/firstchip", "COMMUNICATION_ERROR/Seconedchip",
                                "COMMUNICATION_ERROR/thirdchip", "COMMUNICATION_ERROR/fourchip"};

// The flash listing's head, then each channel with its values of value_size bytes.
ReportLines flash_lines(const QString &address, int values, int value_size, bool english)
{
    // The flash head: chip name, rule, the Defined_Data heading and the start address as shown to
    // the operator.
    ReportLines lines{literal("ZKC-3001"), literal(flash_rule), key("COMMUNICATION_ERROR/Defined_Data"),
                      key("COMMUNICATION_ERROR/custom_data_start_address", address)};
    for (int k = 0; k < 4; ++k) {
        lines.push_back(key(channels[k]));
        for (int v = 0; v < values; ++v) {
            QStringList bytes;
            for (int i = 0; i < value_size; ++i)
                bytes << QString::asprintf("%02xH", (k + 1) << 4 | ((v * value_size + i) & 0x0F));
            // The label is numbered from 1 and the bytes are joined by single spaces, with no
            // trailing space.
            lines.push_back(literal((english ? QStringLiteral("Data%1:") : QStringLiteral("数据%1:")).arg(v + 1) +
                                    bytes.join(' ')));
        }
    }
    lines.push_back(literal(flash_rule));
    return lines;
}

} // namespace

class TestCustomDataListing : public QObject {
    Q_OBJECT
private slots:
    void address_shown_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<uint>("stored");
        QTest::addColumn<uint>("shown");
        // In the series 6 rows the top byte lands in bits 8 to 15 and is added to the offset:
        // 0x8400 + 0x10 = 0x8410, and 0x8600 + 0x1FF = 0x87FF.
        QTest::newRow("series 6, sector 0x84") << 6 << 0x84000010u << 0x00008410u;
        QTest::newRow("series 6, sector 0x86") << 6 << 0x860001FFu << 0x000087FFu;
        QTest::newRow("series 7, sector 0x82") << 7 << 0x82000004u << 0x00000204u;
        QTest::newRow("series 7, sector 0x80") << 7 << 0x80000010u << 0x00000010u;
        QTest::newRow("series 7, sector 0x9C") << 7 << 0x9C000001u << 0x00002801u;
        QTest::newRow("series 5, sector 0x81") << 5 << 0x81000012u << 0x00000012u;
        QTest::newRow("series 5, sector 0x84") << 5 << 0x84000100u << 0x00001100u;
        QTest::newRow("series 5, sector 0x9E") << 5 << 0x9E000010u << 0x00000810u;
        QTest::newRow("series 5, sector 0xA4") << 5 << 0xA4000010u << 0x00000E10u;
        QTest::newRow("series 5, sector 0xA6: offset below 0x100") << 5 << 0xA6000123u << 0x00003023u;
        QTest::newRow("series 5, sector 0xC0") << 5 << 0xC00000FFu << 0x00003DFFu;
        // Top bytes a series doesn't map, series without a mapping, and addresses with no sector
        // byte all come back unchanged.
        QTest::newRow("series 5, odd top byte: unchanged") << 5 << 0x85000010u << 0x85000010u;
        QTest::newRow("series 7, 0x81: unchanged") << 7 << 0x81000012u << 0x81000012u;
        QTest::newRow("series 6, 0x82: unchanged") << 6 << 0x82000004u << 0x82000004u;
        QTest::newRow("series 2: unchanged") << 2 << 0x84000010u << 0x84000010u;
        QTest::newRow("series 9: unchanged") << 9 << 0x82000004u << 0x82000004u;
        QTest::newRow("a plain address") << 5 << 0x00001234u << 0x00001234u;
    }
    void address_shown()
    {
        QFETCH(int, series);
        QFETCH(uint, stored);
        QFETCH(uint, shown);
        QCOMPARE(custom_data_address_shown(stored, series), shown);
    }

    void listing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("series");
        QTest::addColumn<bool>("english");
        QTest::addColumn<ReportLines>("lines");

        ReportLines otp{literal("ZKO-0810"), literal(otp_rule), key("COMMUNICATION_ERROR/Defined_Data"),
                        key("COMMUNICATION_ERROR/custom_data_start_address", "0x0120")};
        // Every OTP row begins with the same head, so each row extends its own copy of it.
        ReportLines otp3 = otp;
        for (int k = 0; k < 4; ++k)
            otp3.push_back(key(channels[k], QString::asprintf("%02xH %02xH %02xH ", (k + 1) << 4, (k + 1) << 4 | 1,
                                                             (k + 1) << 4 | 2)));
        QTest::newRow("OTP, 3 bytes") << 1 << otp_reply("ZKO-0810", 3) << 1 << true << otp3;

        ReportLines otp6 = otp;
        for (int k = 0; k < 4; ++k) {
            const int b = (k + 1) << 4;
            // After four bytes a comma opens the next group, as in "13H ,14H". This row is in
            // Chinese, yet its lines are the same keys and byte text as in English.
            otp6.push_back(key(channels[k], QString::asprintf("%02xH %02xH %02xH %02xH ,%02xH %02xH ", b, b | 1, b | 2,
                                                             b | 3, b | 4, b | 5)));
        }
        QTest::newRow("OTP, 6 bytes in groups of four") << 1 << otp_reply("ZKO-0810", 6) << 1 << false << otp6;

        ReportLines otp9 = otp;
        for (int k = 0; k < 4; ++k) {
            const int b = (k + 1) << 4;
            otp9.push_back(key(channels[k], QString::asprintf("%02xH %02xH %02xH %02xH ,%02xH %02xH %02xH %02xH ", b,
                                                             b | 1, b | 2, b | 3, b | 4, b | 5, b | 6, b | 7)));
        }
        // A channel holds 8 bytes, so a count of 9 lists those 8 bytes per channel and then adds
        // the count error.
        otp9.push_back(count_over(9));
        QTest::newRow("OTP, count 9: the 8 bytes of each channel, and the count") << 1 << otp_reply("ZKO-0810", 9) << 1
                                                                                  << true << otp9;

        // A count of 0 gives only the name and the disabled-data key, with no rule and no address.
        QTest::newRow("OTP, count 0")
            << 1 << otp_reply("ZKO-0810", 0) << 1 << true
            << ReportLines{literal("ZKO-0810"), key("COMMUNICATION_ERROR/disenable_coustom_data")};
        // A name that fills all 11 bytes with no terminating zero is still shown whole, and no
        // byte from the address after it is taken in.
        QTest::newRow("OTP, an 11-byte name without terminator")
            << 1 << otp_reply("ZKO-0810ABC", 0) << 1 << true
            << ReportLines{literal("ZKO-0810ABC"), key("COMMUNICATION_ERROR/disenable_coustom_data")};

        // Stored address 0x84000010 in series 5 shows as 0x00001010.
        QTest::newRow("series 5, two values, English")
            << 2 << flash_reply(hex("84000010"), 2) << 5 << true << flash_lines("0x00001010", 2, 4, true);
        QTest::newRow("series 5, two values, Chinese")
            << 2 << flash_reply(hex("84000010"), 2) << 5 << false << flash_lines("0x00001010", 2, 4, false);
        // In series 6 a value is six bytes long, compared with four in series 5.
        QTest::newRow("series 6, a six-byte value")
            << 2 << flash_reply(hex("84000010"), 1) << 6 << true << flash_lines("0x00008410", 1, 6, true);
        ReportLines eight = flash_lines("0x00001234", 8, 4, true);
        eight.push_back(count_over(9));
        // 32 bytes per channel hold 8 four-byte values, or 5 six-byte values (30 bytes). A larger
        // count lists what fits and then the count error.
        QTest::newRow("series 5, count 9: the 8 values a channel holds")
            << 2 << flash_reply(hex("00001234"), 9) << 5 << true << eight;
        ReportLines five = flash_lines("0x00000204", 5, 6, true);
        five.push_back(count_over(6));
        QTest::newRow("series 7, count 6: the 5 six-byte values a channel holds")
            << 2 << flash_reply(hex("82000004"), 6) << 7 << true << five;
        // An empty flash read-back gives the name and the no-data key.
        QTest::newRow("flash, count 0")
            << 3 << flash_reply(hex("84000010"), 0) << 5 << true
            << ReportLines{literal("ZKC-3001"), key("COMMUNICATION_ERROR/read_custom_data_no")};
        // A reply one byte short of the 192 a full flash reply takes gives an empty listing.
        QTest::newRow("a reply too short lists nothing") << 2 << flash_reply(hex("84000010"), 2).left(191) << 5 << true
                                                         << ReportLines{};
    }
    void listing()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, reply);
        QFETCH(int, series);
        QFETCH(bool, english);
        QFETCH(ReportLines, lines);
        const CustomDataListing listing = custom_data_listing(uint8_t(kind), reply, series, english);
        // The sizes are compared first, so the loop below can index both lists.
        QCOMPARE(int(listing.lines.size()), int(lines.size()));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The failure message shows the index and the line the listing actually produced.
            const QString where = QStringLiteral("line %1: %2%3").arg(i).arg(listing.lines[i].key, listing.lines[i].text);
            QVERIFY2(listing.lines[i] == lines[i], qPrintable(where));
        }
        // count_too_large must be set exactly when the expected listing ends with the error line.
        QCOMPARE(listing.count_too_large, !lines.empty() && lines.back().kind == ReportKind::error);
    }
};

OMBREL_TEST_MAIN(TestCustomDataListing)
#include "test_custom_data_listing.moc"
