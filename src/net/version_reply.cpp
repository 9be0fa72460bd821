/*
 * Parses the burn-file service's JSON version reply into VersionReply. Three tolerant readers
 * accept flags, numbers and addresses in several JSON forms. Only an object whose "success" is the
 * boolean true produces a reply. out is assigned only after every check passes, so any problem
 * leaves the caller's value untouched.
 */
#include "net/version_reply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

#include "options/option_fields.h"

namespace {

// A boolean is taken as it is and any non-zero number is true. Text is true only as "true" in any
// case or "1", so "yes", "0", a missing field or an object read as false.
bool flag(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    const QString text = value.toString().trimmed();
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

// A number must be a whole value from 0 to 0xFFFFFFFF. The negated range test also refuses NaN, so
// 4096 passes while 4096.5 and -1 fail. Text goes to parse_hex32 after trimming. Any other type
// fails.
bool address(const QJsonValue &value, std::uint32_t &out)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!(number >= 0 && number <= 0xFFFFFFFFu) || std::floor(number) != number)
            return false;
        out = static_cast<std::uint32_t>(number);
        return true;
    }
    return value.isString() && parse_hex32(value.toString().trimmed(), out);
}

// Text is parsed after trimming, so " 2.5 " gives 2.5, while "abc" and a missing field give 0.
double number(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    return ok ? parsed : 0;
}

} // namespace

VersionReplyProblem parse_version_reply(const QByteArray &body, VersionReply &out)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return VersionReplyProblem::unreadable;
    const QJsonObject reply = document.object();
    const QJsonValue success = reply.value(QLatin1String("success"));
    if (!success.isBool())
        return VersionReplyProblem::unreadable;
    if (!success.toBool())
        return VersionReplyProblem::refused;

    VersionReply r;
    // toInt gives 0 when the field is missing or not a number.
    r.version = reply.value(QLatin1String("version")).toInt();
    r.file_name = reply.value(QLatin1String("fileName")).toString();
    const QJsonObject driver = reply.value(QLatin1String("driver")).toObject();
    r.driver_name = driver.value(QLatin1String("name")).toString();
    r.chip_code = driver.value(QLatin1String("chipCode")).toString();
    r.result = reply.value(QLatin1String("result")).toString();
    r.temp_calibration = flag(reply.value(QLatin1String("temperaturecal")));
    r.fre_calibration = flag(reply.value(QLatin1String("frequencycal")));
    r.precision = flag(reply.value(QLatin1String("precision")));
    r.accuracy = number(reply.value(QLatin1String("freqAccuracy")));
    r.encrypt_burn = flag(reply.value(QLatin1String("encryptionBurn")));
    // Each address is checked only when its calibration is on. With the calibration off, the
    // address stays 0 even if the reply sends an unreadable one.
    if (r.temp_calibration && !address(reply.value(QLatin1String("temperatureParitybit")), r.temp_address))
        return VersionReplyProblem::address;
    if (r.fre_calibration && !address(reply.value(QLatin1String("frequencyParitybit")), r.fre_address))
        return VersionReplyProblem::address;
    // out is written only here, after every check has passed.
    out = r;
    return VersionReplyProblem::none;
}
