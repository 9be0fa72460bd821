#pragma once

#include <QList>
#include <QString>

// The connection and the opening sequences of the operations, byte by byte, written from
// the protocol and not from the emulator: what the host sends, what the programmer
// answers, the message key and colour a failure of that reply ends in, and the read
// time-out in force when the host waits for it.

struct GoldenExchange {
    const char *host;  // hex, the bytes the host writes before the reply
    const char *reply; // hex, the programmer's answer ("" = none is read)
    const char *key;   // the name in COMMUNICATION_ERROR/ of the message when this reply fails
    bool red;
    int timeout_ms;
    bool any_reply_goes_on; // the host takes any byte but a refusal here
};

enum class GoldenOpening { operation, transfer };

struct GoldenRow {
    const char *name;
    int chip_type;
    unsigned char command;
    unsigned char operate;
    bool id_enable;
    GoldenOpening opening;
    unsigned char operate_reply;     // the programmer's answer to the operate byte
    unsigned char custom_data_reply; // its custom-data handshake byte
    bool ok;                         // the opening succeeds
    QList<GoldenExchange> exchanges;
};

const QList<GoldenRow> &golden_openings();

// The wire as the host's calls move it: ">host <reply ..." with consecutive bytes of one
// direction merged (as SimBridge::transcript_text writes it).
QString golden_transcript(const QList<GoldenExchange> &exchanges);

// The connection of a flash chip to the default programmer: the hello, the host version,
// the status query and the status record.
const QList<GoldenExchange> &golden_connection();
