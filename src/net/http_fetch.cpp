/*
 * Performs one GET and watches it. Each readyRead chunk is counted against the byte limit, passed
 * to the hash if there is one, and either appended to memory or written to the sink. The reply's
 * finished signal then checks for a network error. A single-shot timer, restarted by every chunk
 * and every progress report, ends a stalled transfer. Every ending goes through stop, which
 * records the FetchEnd once, drops an in-memory body unless it arrived whole, releases the reply
 * and queues finished().
 */
#include "net/http_fetch.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

HttpFetch::HttpFetch(QNetworkAccessManager &manager, const QUrl &url, qint64 max_bytes, int timeout_ms,
                     QIODevice *sink, QCryptographicHash *hash, QObject *parent)
    : QObject(parent), m_max_bytes(max_bytes), m_sink(sink), m_hash(hash)
{
    QNetworkRequest request(url);
    // A cached or redirected answer is not what was asked for.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply = manager.get(request);
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeout_ms);
    // The timer measures silence rather than total duration: a slow transfer that keeps delivering
    // never times out.
    connect(&m_timeout, &QTimer::timeout, this, [this] { stop(FetchEnd::timed_out); });
    connect(m_reply, &QIODevice::readyRead, this, &HttpFetch::on_ready_read);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        m_timeout.start();
        emit progress(received, total);
    });
    connect(m_reply, &QNetworkReply::finished, this, &HttpFetch::on_finished);
    m_timeout.start();
}

HttpFetch::~HttpFetch()
{
    release_reply();
}

void HttpFetch::on_ready_read()
{
    if (m_done || !m_reply)
        return;
    m_timeout.start();
    // The announced length lets an oversized body be refused before any of it is read. The actual
    // count is still checked below, because the header may be absent or understate the size.
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > m_max_bytes)
        return stop(FetchEnd::too_large);
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    // For example, with a limit of 1024, 1000 bytes already received and a 100-byte chunk, the
    // total of 1100 ends the fetch, and that chunk is neither hashed nor kept.
    if (m_received > m_max_bytes)
        return stop(FetchEnd::too_large);
    if (m_hash)
        m_hash->addData(chunk);
    if (!m_sink) {
        m_body += chunk;
        return;
    }
    // A short write ends the fetch with FetchEnd::sink. Whatever the sink already received is not
    // removed here.
    if (m_sink->write(chunk) != chunk.size())
        stop(FetchEnd::sink);
}

void HttpFetch::on_finished()
{
    if (m_done || !m_reply)
        return;
    // Whatever is still buffered belongs to the body.
    on_ready_read();
    // on_ready_read may already have ended the fetch as too_large or sink, and that end stands.
    if (m_done)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        m_error = m_reply->error();
        return stop(FetchEnd::network);
    }
    stop(FetchEnd::received);
}

void HttpFetch::stop(FetchEnd end)
{
    // Only the first ending counts, so a late timer or a reply signal after an error cannot change
    // end().
    if (m_done)
        return;
    m_done = true;
    m_end = end;
    if (end == FetchEnd::timed_out)
        m_error = QNetworkReply::TimeoutError;
    // Only a complete body survives. After any other end, body() is empty.
    if (end != FetchEnd::received)
        m_body.clear();
    m_timeout.stop();
    release_reply();
    // Never from inside a reply's own signal: the receiver may delete this fetch.
    QMetaObject::invokeMethod(this, &HttpFetch::finished, Qt::QueuedConnection);
}

void HttpFetch::release_reply()
{
    if (!m_reply)
        return;
    // The pointer is cleared and this fetch disconnected before abort, so signals raised by the
    // abort do not reach on_ready_read or on_finished.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    // deleteLater rather than delete, because this may run inside one of the reply's own signals.
    reply->deleteLater();
}
