/*
 * Gives the web tests a local server and a user configuration file that points at it, together
 * with helpers that build the replies and the program those tests exchange. The fixture's server
 * starts listening when the fixture is built. point_settings_here writes the server's address into
 * the WebSetting keys of the configuration file. serve_burn_file registers the two answers the
 * burn-file service is asked for. version_reply_object and json_bytes give a reply body,
 * small_program_hex gives a burn file, and small_program_bytes gives the bytes that file should
 * load to.
 */
#include "web_fixture.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QSettings>
#include <QTcpServer>

#include "config/ini_file.h"
#include "image/hex_records.h"

// conf_path is a path inside the temporary directory, so the file goes away with the fixture. dir
// is declared before conf_path, so it already exists when filePath is called here.
WebFixture::WebFixture() : conf_path(dir.filePath(QStringLiteral("ALL_conf_msg.ini")))
{
    server.listen(QHostAddress::LocalHost);
}

void WebFixture::write_settings(const QString &burn_files, const QString &software, const QString &exe_path) const
{
    const auto conf = open_ini(conf_path);
    conf->setValue(QStringLiteral("WebSetting/URL_web_files"), burn_files);
    conf->setValue(QStringLiteral("WebSetting/URL_software"), software);
    conf->setValue(QStringLiteral("WebSetting/URL_exe_path"), exe_path);
    // sync flushes the three values to disk before conf goes out of scope, so code that opens
    // conf_path separately reads them.
    conf->sync();
}

void WebFixture::point_settings_here() const
{
    write_settings(server.address(), server.address() + QStringLiteral("/update.ini"),
                   server.address() + QStringLiteral("/files"));
}

void WebFixture::serve_burn_file(const QByteArray &version_json, const QByteArray &hex)
{
    WebServer::Answer version;
    version.body = version_json;
    // Each path gets its own Answer, and only the body is set; every other field of Answer keeps
    // its default.
    server.set_answer(QStringLiteral("/getVersionJson.do"), version);
    WebServer::Answer burn;
    burn.body = hex;
    server.set_answer(QStringLiteral("/burnFileAndLanguage.do"), burn);
}

QJsonObject version_reply_object(const QString &chip, const QString &file_name)
{
    return QJsonObject{
        {"success", true},
        {"result", "ok"},
        {"version", 7},
        {"fileName", file_name},
        {"driver", QJsonObject{{"name", "driver"}, {"chipCode", chip}}},
        {"temperaturecal", false},
        {"temperatureParitybit", ""},
        {"frequencycal", false},
        {"frequencyParitybit", ""},
        {"precision", false},
        {"freqAccuracy", 0},
        {"encryptionBurn", false},
    };
}

QByteArray json_bytes(const QJsonObject &object)
{
    // The compact form has no indentation or newlines, so the bytes sent are exactly the object's
    // fields.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray small_program_bytes()
{
    QByteArray bytes;
    // Gives bytes 0x10, 0x11, … 0x2F, which are 32 distinct non-zero values, so a byte that is
    // misplaced or missing shows up.
    for (int i = 0; i < 32; ++i)
        bytes.append(char(0x10 + i));
    return bytes;
}

QByteArray small_program_hex()
{
    const QByteArray bytes = small_program_bytes();
    // Two data records (type 0x00) of 16 bytes each, at addresses 0 and 16, followed by the end
    // record. Together they cover exactly the 32 bytes of small_program_bytes.
    return hex_record(0, 0x00, bytes.left(16)) + hex_record(16, 0x00, bytes.mid(16)) + hex_eof();
}

quint16 closed_port()
{
    QTcpServer probe;
    // Listening with no port named lets the system pick a free one. The probe closes that port
    // when it is destroyed on return, so nothing listens there afterwards.
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}
