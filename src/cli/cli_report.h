#pragma once

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The machine-readable account of one ombrel-cli run (--json FILE): the command, the chip,
// the programmer, when it started and ended, its exit status, every line it printed with
// the message key behind it, and, when channels were verified, each channel's verdict and
// the differences it listed. data/schema/ombrel-cli-report.schema.json describes it.
class CliReport {
public:
    struct Difference {
        int channel = 0; // 1 to 4
        qint64 address = 0;
        QString written; // the byte pair as listed, hexadecimal
        QString read;
    };

    void set_command(const QString &command) { m_command = command; }
    void set_chip(const QString &chip) { m_chip = chip; }
    void set_programmer(const QJsonObject &programmer) { m_programmer = programmer; }
    void set_started(const QDateTime &when) { m_started = when; }
    void set_ended(const QDateTime &when) { m_ended = when; }
    void set_exit_status(int status) { m_exit_status = status; }
    void set_stats(const QJsonObject &stats) { m_stats = stats; }
    // Something of the command's own, such as the programmers a listing found.
    void set_extra(const QString &name, const QJsonValue &value) { m_extra.insert(name, value); }
    // The heading lines that open each channel's part of a verification (channels 1 to 4).
    void set_channel_headings(const QStringList &headings) { m_headings = headings; }

    // A printed line: the key it was made from (empty for a literal line) and the value the
    // program put after the key's text.
    void add_message(const QString &key, const QColor &colour, const QString &text, const QString &value, bool error);
    bool reported(const QString &key) const;

    QJsonObject to_json() const;

private:
    void follow_verification(const QString &key, const QString &text, const QString &value);

    QString m_command;
    QString m_chip;
    QJsonObject m_programmer;
    QDateTime m_started;
    QDateTime m_ended;
    int m_exit_status = 1;
    QJsonObject m_stats;
    QJsonObject m_extra;
    QStringList m_headings;
    QList<QJsonObject> m_messages;
    QStringList m_keys;

    // The verification as its lines tell it.
    int m_channel = 0; // the channel whose lines come now, 1 to 4; 0 before the first
    std::array<std::optional<bool>, 4> m_differs{};
    std::array<bool, 4> m_more{};
    QList<Difference> m_differences;
};
