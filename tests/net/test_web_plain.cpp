// The web services' plain parts: the request addresses, the uniqueTag, the error texts,
// the replies and the update's rules, and what a web burn file puts into the record.
#include <QtTest>

#include "config/chip_settings.h"
#include "config/ini_file.h"
#include "image/image_buffer.h"
#include "net/network_errors.h"
#include "net/update_description.h"
#include "net/version_reply.h"
#include "net/web_urls.h"
#include "options/offline_buffers.h"
#include "options/web_options.h"
#include "support/test_home.h"

class TestWebPlain : public QObject {
    Q_OBJECT
private slots:
    void request_addresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        // Written from the concatenation the service expects.
        QTest::newRow("version, plain account")
            << version_url("srv.example:8080/burn", 12, "user01", "pw123", 0)
            << "http://srv.example:8080/burn/getVersionJson.do?versionId=12&account=user01&password=pw123&0";
        // Reserved characters are percent-encoded: & as %26, = as %3D, # as %23, a space as %20
        // rather than +, + as %2B, and ü as its two UTF-8 bytes %C3%BC. The last argument follows
        // a bare & after the password.
        QTest::newRow("version, reserved characters")
            << version_url("srv", 3, QString::fromUtf8("a&b=c#"), QString::fromUtf8("p w+ü"), 9)
            << "http://srv/getVersionJson.do?versionId=3&account=a%26b%3Dc%23&password=p%20w%2B%C3%BC&9";
        // The bool argument picks the language number: false gives language=0, true gives
        // language=1 in the next row; the tag comes after the chip code.
        QTest::newRow("burn file, plain account, Chinese")
            << burn_file_url("srv.example:8080/burn", "user01", "pw123", 12, 100, "ZKC-3001", false, "hGu4Yn", 3)
            << "http://srv.example:8080/burn/burnFileAndLanguage.do?userAccount=user01&password=pw123&versionId=12&"
               "&burnSum=100&chipCode=ZKC-3001&language=0&uniqueTag=hGu4Yn&3";
        // Separators inside the tag are encoded too, the colon included: a=b<1: becomes
        // a%3Db%3C1%3A.
        QTest::newRow("burn file, English, tag with separators")
            << burn_file_url("srv", "u", "p&", 1, 60000, "ZKA-1002B", true, "a=b<1:", 0)
            << "http://srv/burnFileAndLanguage.do?userAccount=u&password=p%26&versionId=1&&burnSum=60000&"
               "chipCode=ZKA-1002B&language=1&uniqueTag=a%3Db%3C1%3A&0";
        QTest::newRow("own scheme kept") << version_url("https://srv/burn", 1, "u", "p", 2)
                                         << "https://srv/burn/getVersionJson.do?versionId=1&account=u&password=p&2";
        QTest::newRow("own scheme, capitals") << update_description_url("HTTP://srv/u.ini", 5) << "HTTP://srv/u.ini?5";
        QTest::newRow("update description") << update_description_url("srv/u/Ombrel_update.ini", 41)
                                            << "http://srv/u/Ombrel_update.ini?41";
        // The file name is encoded like a query value: the space becomes %20.
        QTest::newRow("update program") << update_program_url("srv/files", "Ombrel 2", 42)
                                        << "http://srv/files/Ombrel%202?42";
    }
    void request_addresses()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(url, expected);
    }

    void unique_tag_follows_the_runtime_sequence()
    {
        // Seed 1 gives 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464, 5705,
        // 28145: small h, capital G, small u, digit 4, capital Y, small n.
        QCOMPARE(unique_tag(1), QStringLiteral("hGu4Yn"));
        // Other seeds, including 0 and the largest 32-bit value, are checked only for length and
        // for the allowed character ranges, not for an exact tag.
        for (std::uint32_t seed : {0u, 2u, 1700000000u, 0xFFFFFFFFu}) {
            const QString tag = unique_tag(seed);
            QCOMPARE(tag.size(), 6);
            for (QChar c : tag)
                QVERIFY2((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= 'I'), qPrintable(tag));
        }
    }

    void network_error_texts_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        const QString other = QStringLiteral("other");
        // Row numbers are QNetworkReply::NetworkError values: 1 connection refused, 2 remote host
        // closed, 3 host not found, 4 timeout, 6 SSL handshake, 7 temporary failure, 8 session
        // failed.
        QTest::newRow("1 refused") << 1 << QString::fromUtf8("服务器拒绝连接,请核对URL是否正确或联系网络管理员")
                                   << "The server refused the connection,please contact the network administrator";
        QTest::newRow("2 closed") << 2 << QString::fromUtf8("远程服务器关闭连接,请联系网络管理员")
                                  << "Remote server closes connection,please contact the network administrator";
        QTest::newRow("3 host") << 3 << QString::fromUtf8("主机未找到(DNS解析失败),请联系网络管理员")
                                << "Host not found(DNS resolution failed),please contact the network administrator";
        QTest::newRow("4 timeout") << 4 << QString::fromUtf8("请求超时,请检查网络状况或联系网络管理员")
                                   << "Request timeout,Please check the network condition or contact the network "
                                      "administrator";
        QTest::newRow("6 SSL") << 6 << QString::fromUtf8("SSL/TLS握手失败,请检查网络状况或联系网络管理员")
                               << "SSL/TLS handshake failed,Please check the network condition or contact the network "
                                  "administrator";
        QTest::newRow("7 temporary") << 7 << QString::fromUtf8("临时网络故障,请检查网络状况或联系网络管理员")
                                     << "Temporary network malfunction,Please check the network condition or contact "
                                        "the network administrator";
        QTest::newRow("8 session") << 8
                                   << QString::fromUtf8("网络会话失败(如网络切换),请检查网络状况或联系网络管理员")
                                   << "Network session failed,Please check the network condition or contact the "
                                      "network administrator";
        // Codes 101 to 103 are the proxy errors, 201 content access denied and 401 internal server
        // error.
        QTest::newRow("101 proxy refused") << 101 << QString::fromUtf8("代理服务器拒绝连接,请联系网络管理员")
                                           << "The server refused the connection,please contact the network "
                                              "administrator";
        QTest::newRow("102 proxy closed") << 102 << QString::fromUtf8("代理服务器关闭连接,请联系网络管理员")
                                          << "Proxy server closes connection,please contact the network administrator";
        QTest::newRow("103 proxy missing") << 103 << QString::fromUtf8("代理服务器未找到,请联系网络管理员")
                                           << "Proxy server not found,please contact the network administrator";
        QTest::newRow("201 denied") << 201 << QString::fromUtf8("服务器拒绝访问,请联系网络管理员")
                                    << "Server denies access,please contact the network administrator";
        QTest::newRow("401 server error") << 401 << QString::fromUtf8("服务器内部错误,请联系网络管理员")
                                          << "Internal server error,please contact the network administrator";
        // Codes without a text of their own (5 operation cancelled, 203 content not found, 204
        // authentication required) return the fallback unchanged in both languages.
        QTest::newRow("5 cancelled is another error") << 5 << other << other;
        QTest::newRow("203 not found is another error") << 203 << other << other;
        QTest::newRow("204 authentication is another error") << 204 << other << other;
    }
    void network_error_texts()
    {
        QFETCH(int, error);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        // The int column is cast back to the enum, so the row numbers must be Qt's own values.
        const auto code = static_cast<QNetworkReply::NetworkError>(error);
        // false asks for the Chinese text and true for the English; the third argument is the
        // fallback.
        QCOMPARE(network_error_text(code, false, QStringLiteral("other")), chinese);
        QCOMPARE(network_error_text(code, true, QStringLiteral("other")), english);
    }

    void version_replies_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("fields"); // what the reply gave, when read
        const int none = int(VersionReplyProblem::none);
        const int unreadable = int(VersionReplyProblem::unreadable);
        const int refused = int(VersionReplyProblem::refused);
        const int address = int(VersionReplyProblem::address);
        // Hex text is read regardless of case, "3f1A" giving 0x3f1a, and freqAccuracy 1.5 with
        // precision on shows as p1.5.
        QTest::newRow("every key, addresses as hexadecimal text")
            << QByteArray(R"({"success":true,"version":7,"fileName":"a.hex","result":"ok",
                "driver":{"name":"drv","chipCode":"ZKO-0810"},"temperaturecal":true,"temperatureParitybit":"3f1A",
                "frequencycal":true,"frequencyParitybit":"20","precision":true,"freqAccuracy":1.5,
                "encryptionBurn":true})")
            << none << "7 a.hex drv ZKO-0810 ok t3f1a f20 p1.5 e";
        // Numeric addresses are taken as numbers: 16128 is 0x3f00 and 32 is 0x20. Flags accept 1
        // and "true" as on, 0 and "0" as off, and accuracy may be text; missing strings stay empty
        // and the version 0.
        QTest::newRow("flags as numbers and texts, addresses as numbers")
            << QByteArray(R"({"success":true,"driver":{"chipCode":"ZKC-3001"},"temperaturecal":1,
                "temperatureParitybit":16128,"frequencycal":"true","frequencyParitybit":32,"precision":"0",
                "freqAccuracy":"3.5","encryptionBurn":0})")
            << none << "0   ZKC-3001  t3f00 f20 3.5";
        // With both calibrations off, addresses that would be refused are ignored; the line is
        // five fields, all empty but version 0, then accuracy 0.
        QTest::newRow("calibrations off: their addresses are not read")
            << QByteArray(R"({"success":true,"temperatureParitybit":"xyz","frequencyParitybit":"12345678901"})")
            << none << "0      0";
        // success false is a refusal whatever the result text says, and no fields are checked.
        QTest::newRow("success false") << QByteArray(R"({"success":false,"result":"no such version"})") << refused
                                       << "";
        QTest::newRow("success missing") << QByteArray(R"({"version":7})") << unreadable << "";
        // success must be a JSON boolean, although the flags further on accept numbers and text.
        QTest::newRow("success as text") << QByteArray(R"({"success":"true"})") << unreadable << "";
        QTest::newRow("malformed JSON") << QByteArray(R"({"success":true,)") << unreadable << "";
        // A top-level array is not an object, so it is unreadable even though it holds true.
        QTest::newRow("an array") << QByteArray("[true]") << unreadable << "";
        QTest::newRow("empty body") << QByteArray() << unreadable << "";
        QTest::newRow("address with a non-hex character")
            << QByteArray(R"({"success":true,"temperaturecal":true,"temperatureParitybit":"3G16"})") << address << "";
        // Nine hex digits exceed 32 bits (0x100000000), so the address is refused.
        QTest::newRow("address of nine digits")
            << QByteArray(R"({"success":true,"frequencycal":true,"frequencyParitybit":"100000000"})") << address << "";
        QTest::newRow("negative address")
            << QByteArray(R"({"success":true,"frequencycal":true,"frequencyParitybit":-4})") << address << "";
        // A calibration that is on with no address is an address problem, not an unreadable reply.
        QTest::newRow("empty address") << QByteArray(R"({"success":true,"temperaturecal":true})") << address << "";
    }
    void version_replies()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, problem);
        QFETCH(QString, fields);
        VersionReply r;
        QCOMPARE(int(parse_version_reply(json, r)), problem);
        // Only a parsed reply has fields to compare.
        if (problem != int(VersionReplyProblem::none))
            return;
        // Joining every field into one line lets each row state them in a single string: the five
        // texts, then the addresses in lowercase hex, accuracy with a p when precision is on, and
        // e for encryption.
        QString shown = QStringLiteral("%1 %2 %3 %4 %5 ").arg(r.version).arg(r.file_name, r.driver_name, r.chip_code,
                                                                           r.result);
        if (r.temp_calibration)
            shown += QStringLiteral("t") + QString::number(r.temp_address, 16);
        if (r.fre_calibration)
            shown += QStringLiteral(" f") + QString::number(r.fre_address, 16);
        shown += QStringLiteral(" ") + (r.precision ? QStringLiteral("p") : QString()) + QString::number(r.accuracy);
        if (r.encrypt_burn)
            shown += QStringLiteral(" e");
        QCOMPARE(shown, fields);
    }

    void update_description()
    {
        // CRLF line endings are accepted, the quotes around Description are removed and the hash
        // comes back in lower case.
        const UpdateDescription d = read_update_description(
            "[version]\r\nVersion=0.5\r\nName=Ombrel-0.5\r\nDescription=\"Faster, safer\"\r\n"
            "Sha256=ABCDEF\r\n");
        QVERIFY(d.has_version_group);
        QCOMPARE(d.version, QStringLiteral("0.5"));
        QCOMPARE(d.name, QStringLiteral("Ombrel-0.5"));
        QCOMPARE(d.description, QStringLiteral("Faster, safer"));
        QCOMPARE(d.sha256, QStringLiteral("abcdef"));
        // Without a [version] group, or with no text at all, has_version_group is false.
        QVERIFY(!read_update_description("[other]\nVersion=9\n").has_version_group);
        QVERIFY(!read_update_description(QByteArray()).has_version_group);
    }

    void offered_versions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<long long>("number");
        QTest::addColumn<bool>("offered");
        // The rows treat 4 as this program's version: "0.4" and "4" both read as 4 and are not
        // offered, while 5 and 102 are.
        QTest::newRow("0.4 is this version") << "0.4" << 4LL << false;
        QTest::newRow("4 is this version") << "4" << 4LL << false;
        QTest::newRow("0.5 reads as 5") << "0.5" << 5LL << true;
        // The dots are dropped and the digits read together, so 1.0.2 becomes 102.
        QTest::newRow("1.0.2") << "1.0.2" << 102LL << true;
        QTest::newRow("not a number") << "v0.5" << 0LL << false;
        QTest::newRow("empty") << "" << 0LL << false;
        // Twenty nines overflow a long long, so the number is 0 and nothing is offered, as for
        // text that is not a number.
        QTest::newRow("too long for a number") << "99999999999999999999" << 0LL << false;
    }
    void offered_versions()
    {
        QFETCH(QString, version);
        QFETCH(long long, number);
        QFETCH(bool, offered);
        QCOMPARE(offered_version_number(version), number);
        QCOMPARE(update_offered(version), offered);
    }

    void update_file_names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        // Spaces and non-ASCII letters are allowed in a plain name.
        QTest::newRow("plain") << "Ombrel-0.5" << true;
        QTest::newRow("with spaces and letters") << QString::fromUtf8("Ombrel 新版") << true;
        QTest::newRow("empty") << "" << false;
        // Both separators are refused, so a name can never reach into a folder.
        QTest::newRow("a folder") << "bin/Ombrel" << false;
        QTest::newRow("a Windows folder") << "bin\\Ombrel" << false;
        // Any name that starts with a dot is refused, covering "..", hidden files and names such
        // as "..Ombrel".
        QTest::newRow("upwards") << "..Ombrel" << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("hidden") << ".bashrc" << false;
        QTest::newRow("control character") << "Omb\nrel" << false;
        // A name of 256 characters is refused.
        QTest::newRow("too long") << QString(256, QLatin1Char('a')) << false;
    }
    void update_file_names()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(plain_file_name(name), plain);
    }

    void accuracy_codes_data()
    {
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("code");
        // In the wide list each half-percent step from 1.0 adds one: 1.5 gives 1, 3.0 gives 4, 5.0
        // gives 8.
        QTest::newRow("wide 1.0") << 1.0 << true << 0;
        QTest::newRow("wide 1.5") << 1.5 << true << 1;
        QTest::newRow("wide 3.0") << 3.0 << true << 4;
        QTest::newRow("wide 5.0") << 5.0 << true << 8;
        // Values off the list, below, above or between steps, give 0, the same code as 1.0.
        QTest::newRow("wide 0.5") << 0.5 << true << 0;
        QTest::newRow("wide 5.5") << 5.5 << true << 0;
        QTest::newRow("wide 2.25") << 2.25 << true << 0;
        QTest::newRow("narrow 3.0") << 3.0 << false << 0;
        // The narrow list counts half-percent steps from 3.0 instead: 4.5 gives 3, 5.0 gives 4,
        // and 3.0 gives 0.
        QTest::newRow("narrow 4.5") << 4.5 << false << 3;
        QTest::newRow("narrow 5.0") << 5.0 << false << 4;
        QTest::newRow("narrow 2.5") << 2.5 << false << 0;
    }
    void accuracy_codes()
    {
        QFETCH(double, accuracy);
        QFETCH(bool, wide);
        QFETCH(int, code);
        QCOMPARE(web_accuracy_code(accuracy, wide), code);
    }

    // The command line's record: the dialog's defaults with the server's settings, then
    // the window's bytes and, for OTP chips, the accuracy code and trim flag.
    void record_without_the_dialog_data()
    {
        QTest::addColumn<QString>("chip");
        // Offsets are decimal positions in the flash buffer, each followed by the bytes expected
        // there, in hex.
        QTest::addColumn<QString>("bytes"); // offset:hex
        QTest::addColumn<QString>("refused");
        // ZKO-0810: FreTrim, FreCommendData 64; accuracy 1.5 % is code 1 of the wide list.
        QTest::newRow("OTP, wide accuracy list")
            << "ZKO-0810" << "16:1f16 20:0020 163:01 169:01 271:00640064" << "";
        // ZKC-3001: temperature calibration at 0x1800, above the program.
        QTest::newRow("flash") << "ZKC-3001" << "14:00001800 169:00 271:00640064" << "";
        // With the calibration address 0x410 inside the image 0x400 to 0x4FF, the record is
        // refused with this text key and no bytes are checked.
        QTest::newRow("flash, calibration inside the program")
            << "ZKC-3001" << "" << "OPERATION_TIPS/tem_ca_over";
    }
    void record_without_the_dialog()
    {
        QFETCH(QString, chip);
        QFETCH(QString, bytes);
        QFETCH(QString, refused);
        auto catalogue = open_ini(QCoreApplication::applicationDirPath() + QStringLiteral("/ALL_chip_msg.ini"));
        ChipSettings settings;
        QVERIFY(load_chip_settings(*catalogue, chip, settings));
        ImageBuffer image;
        // An image of 0x100 bytes at 0x400 to 0x4FF, 0x80 words.
        image.state = IMAGE_USABLE;
        image.start_address = 0x400;
        image.length = 0x100;
        image.end_address = 0x4FF;
        image.word_count = 0x80;
        // The refused row puts the temperature address inside the image; otherwise OTP chips use
        // 0x1F16 and flash chips 0x1800, the values the rows expect at offsets 16 and 14.
        const std::uint32_t temp_address = !refused.isEmpty() ? 0x410 : settings.family().otp ? 0x1F16 : 0x1800;
        // The same web settings for every row, only the temperature address differs; 0x20 matches
        // the 0020 the OTP row expects at offset 20.
        const WebBurnSettings web{true, temp_address, true, 0x20, true, 1.5, false, 100};
        OfflineBuffers buffers;
        // The buffers are allocated before web_download_record writes into flash_array.
        buffers.allocate();
        // An empty text means the record was written; otherwise it is the text key of the refusal.
        QCOMPARE(web_download_record(buffers, settings, image, web), refused);
        for (const QString &field : bytes.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int offset = field.section(QLatin1Char(':'), 0, 0).toInt();
            const QByteArray expected = field.section(QLatin1Char(':'), 1).toLatin1();
            // Two hex digits make one byte, so half the expected length is read from flash_array
            // at that offset and turned back into lowercase hex for comparison.
            const QByteArray got =
                QByteArray(reinterpret_cast<const char *>(buffers.flash_array.data()) + offset, expected.size() / 2)
                    .toHex();
            // On a mismatch the message shows the field and the bytes actually found.
            QVERIFY2(got == expected, qPrintable(field + QStringLiteral(" got ") + QString::fromLatin1(got)));
        }
    }
};

OMBREL_TEST_MAIN(TestWebPlain)
#include "test_web_plain.moc"
