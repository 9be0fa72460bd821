/*
 * Records one ombrel-cli run while it happens and turns it into the JSON report. Every printed
 * line goes through add_message, which stores the line and passes it to follow_verification. That
 * step rebuilds each channel's verdict and its listed differences from the lines' keys and values
 * alone. Keyless heading lines select the current channel, verdict keys set a channel's outcome,
 * and the address, written and read keys build difference entries in print order.
 * set_channel_headings must be called before the verification prints, or no channel is ever
 * selected and no differences are kept. to_json then assembles the fixed fields, the messages, a
 * verify section, the stats and the extra fields.
 */
#include "cli/cli_report.h"

#include <QJsonArray>

#include "options/verify_listing.h"

namespace {

// The verification prints a difference as an address line followed by its written and read lines.
// The latter two are attached to the entry that the address line opened.
const QString address_key = QStringLiteral("COMMUNICATION_ERROR/Verify_Wrong_Address");
const QString written_key = QStringLiteral("COMMUNICATION_ERROR/Verify_Write_Data");
const QString read_key = QStringLiteral("COMMUNICATION_ERROR/Verify_Read_Data");
// Marks the current channel as having more differences than it listed.
const QString over_key = QStringLiteral("DATA_ERROR/check_error_over_10");

// A channel's verdict line: the channel (1 to 4) and whether it differed. The keys are those
// the verification prints.
bool verdict_of(const QString &key, int *channel, bool *differs)
{
    const std::vector<int> channels{0, 1, 2, 3};
    // Built once, on the first call. The keys come from verdict_lines for channels 0 to 3, all
    // matching and all differing, so they are the same keys the verification prints.
    static const ReportLines matched = verdict_lines(channels, {false, false, false, false});
    static const ReportLines differed = verdict_lines(channels, {true, true, true, true});
    for (size_t c = 0; c < channels.size(); ++c) {
        // For example, a key equal to differed[2].key gives channel 3 with differs set to true.
        if (key == matched[c].key || key == differed[c].key) {
            *channel = int(c) + 1;
            *differs = key == differed[c].key;
            return true;
        }
    }
    return false;
}

QString iso(const QDateTime &when)
{
    // Converted to UTC, with milliseconds, so start and end times do not depend on the host's time
    // zone.
    return when.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

void CliReport::add_message(const QString &key, const QColor &colour, const QString &text, const QString &value,
                            bool error)
{
    QJsonObject m;
    // A literal line gets a JSON null key rather than an empty string.
    m.insert(QStringLiteral("key"), key.isEmpty() ? QJsonValue() : QJsonValue(key));
    m.insert(QStringLiteral("colour"), colour.name());
    m.insert(QStringLiteral("text"), text);
    m.insert(QStringLiteral("error"), error);
    m_messages.append(m);
    // Only keyed lines are kept for reported(), so a literal line never matches.
    if (!key.isEmpty())
        m_keys.append(key);
    // Called for every line, literal ones included, because channel headings are printed as
    // literal lines.
    follow_verification(key, text, value);
}

bool CliReport::reported(const QString &key) const
{
    return m_keys.contains(key);
}

void CliReport::follow_verification(const QString &key, const QString &text, const QString &value)
{
    if (key.isEmpty()) {
        // A keyless line counts as a heading only when its text equals a heading exactly. Heading
        // index 0 selects channel 1.
        const int heading = m_headings.indexOf(text);
        if (heading >= 0)
            m_channel = heading + 1;
        return;
    }
    int channel = 0;
    bool differs = false;
    if (verdict_of(key, &channel, &differs)) {
        // The verdict goes to the channel its key names, not to m_channel, so it is recorded even
        // before any heading has been seen.
        m_differs[size_t(channel - 1)] = differs;
        return;
    }
    // Difference lines that come before the first heading are dropped.
    if (m_channel == 0)
        return;
    if (key == address_key) {
        // The value may or may not start with 0x. For example, " 0x1A2" gives address 418. A value
        // that does not parse adds no entry.
        QString digits = value.trimmed();
        if (digits.startsWith(QLatin1String("0x")))
            digits.remove(0, 2);
        bool ok = false;
        const qint64 address = digits.toLongLong(&ok, 16);
        if (ok)
            m_differences.append(Difference{m_channel, address, QString(), QString()});
    } else if (key == written_key && !m_differences.isEmpty() && m_differences.last().channel == m_channel) {
        m_differences.last().written = value.trimmed();
    } else if (key == read_key && !m_differences.isEmpty() && m_differences.last().channel == m_channel) {
        m_differences.last().read = value.trimmed();
    } else if (key == over_key) {
        m_more[size_t(m_channel - 1)] = true;
    }
}

QJsonObject CliReport::to_json() const
{
    QJsonObject doc;
    doc.insert(QStringLiteral("command"), m_command);
    doc.insert(QStringLiteral("chip"), m_chip.isEmpty() ? QJsonValue() : QJsonValue(m_chip));
    doc.insert(QStringLiteral("programmer"), m_programmer);
    doc.insert(QStringLiteral("start"), iso(m_started));
    doc.insert(QStringLiteral("end"), iso(m_ended));
    doc.insert(QStringLiteral("exit_status"), m_exit_status);
    QJsonArray messages;
    for (const QJsonObject &m : m_messages)
        messages.append(m);
    doc.insert(QStringLiteral("messages"), messages);

    QJsonArray channels;
    // Channels without a verdict are left out. A channel with a verdict appears even if it listed
    // no differences.
    for (size_t c = 0; c < m_differs.size(); ++c) {
        if (!m_differs[c])
            continue;
        QJsonObject channel;
        channel.insert(QStringLiteral("channel"), int(c) + 1);
        channel.insert(QStringLiteral("verdict"), *m_differs[c] ? QStringLiteral("differs") : QStringLiteral("matches"));
        QJsonArray listed;
        for (const Difference &d : m_differences) {
            // Differences are picked out by channel number and keep their print order.
            if (d.channel != int(c) + 1)
                continue;
            QJsonObject difference;
            difference.insert(QStringLiteral("address"), d.address);
            difference.insert(QStringLiteral("written"), d.written);
            difference.insert(QStringLiteral("read"), d.read);
            listed.append(difference);
        }
        channel.insert(QStringLiteral("differences"), listed);
        channel.insert(QStringLiteral("more_differences"), m_more[c]);
        channels.append(channel);
    }
    // The verify key is omitted entirely when no channel got a verdict.
    if (!channels.isEmpty())
        doc.insert(QStringLiteral("verify"), QJsonObject{{QStringLiteral("channels"), channels}});
    doc.insert(QStringLiteral("stats"), m_stats);
    // Extras are inserted last, so an extra named like a fixed field replaces that field.
    for (auto it = m_extra.begin(); it != m_extra.end(); ++it)
        doc.insert(it.key(), it.value());
    return doc;
}
