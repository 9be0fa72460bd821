#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QCryptographicHash;
class QIODevice;
class QNetworkAccessManager;

// How a fetch ended.
enum class FetchEnd {
    received,  // the whole body arrived
    network,   // the network or the server failed it: see network_error
    timed_out, // nothing arrived for the transfer time-out
    too_large, // the body would pass the limit; nothing of it is kept
    sink,      // the body could not be written where it goes
};

// One HTTP GET with a bounded body and a transfer time-out: the body goes into memory, or,
// with a sink, into the sink as it arrives (and through the hash when one is given). The
// reply object is released on every path, also when the fetch is destroyed while running.
// finished() is emitted once, from the event loop of the fetch's thread; the fetch may
// then be deleted with deleteLater().
class HttpFetch : public QObject {
    Q_OBJECT
public:
    HttpFetch(QNetworkAccessManager &manager, const QUrl &url, qint64 max_bytes, int timeout_ms,
              QIODevice *sink = nullptr, QCryptographicHash *hash = nullptr, QObject *parent = nullptr);
    ~HttpFetch() override;

    FetchEnd end() const { return m_end; }
    // The reply's error when end() is FetchEnd::network; TimeoutError after a time-out.
    QNetworkReply::NetworkError network_error() const { return m_error; }
    // The body, when no sink took it.
    const QByteArray &body() const { return m_body; }

signals:
    void progress(qint64 received, qint64 total);
    void finished();

private:
    void on_ready_read();
    void on_finished();
    void stop(FetchEnd end);
    void release_reply();

    QPointer<QNetworkReply> m_reply;
    QTimer m_timeout;
    qint64 m_max_bytes;
    QIODevice *m_sink;
    QCryptographicHash *m_hash;
    qint64 m_received = 0;
    QByteArray m_body;
    FetchEnd m_end = FetchEnd::received;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
    bool m_done = false;
};
