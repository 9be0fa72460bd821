/*
 * Answers one HTTP request per TCP connection. on_new_connection connects each socket's readyRead
 * to on_ready_read, which keeps the partial request head in a socket property until the blank line
 * arrives. It then records and announces the target and picks an Answer by path: first the entries
 * from set_answer, then the fallback, otherwise 404. answer() writes the status line and headers,
 * then either the body or the configured fault: close, stall, a body cut at half, or 16-byte
 * chunks through send_slowly. Once a socket has been answered, any later bytes are discarded.
 */
#include "tools/web_server/web_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The longest request head the server reads; a client that sends more is dropped.
constexpr int head_limit = 64 * 1024;

// Reason phrase for the status line. Codes not listed get the generic text "Status".
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

WebServer::WebServer(QObject *parent) : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, &WebServer::on_new_connection);
}

void WebServer::set_answer(const QString &path, const Answer &answer)
{
    m_answers.insert(path, answer);
}

QString WebServer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(serverPort());
}

void WebServer::on_new_connection()
{
    while (QTcpSocket *socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { on_ready_read(socket); });
    }
}

void WebServer::on_ready_read(QTcpSocket *socket)
{
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // The head builds up across reads, so a request split over two packets is parsed once the
    // second packet brings the blank line.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    const int end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        // Without a blank line, a head over 64 KiB drops the connection; otherwise the partial
        // head is kept for the next read.
        if (head.size() > head_limit)
            socket->abort();
        else
            socket->setProperty("head", head);
        return;
    }
    socket->setProperty("answered", true);
    // For example, "GET /update.ini?x=1 HTTP/1.1" gives the target "/update.ini?x=1" and the path
    // "/update.ini". A request line with no space gives an empty target.
    const QList<QByteArray> request_line = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray target = request_line.value(1);
    m_targets.append(target);
    emit request_received(target);
    const QString path = QString::fromLatin1(target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')));
    Answer reply;
    if (m_answers.contains(path)) {
        reply = m_answers.value(path);
    } else if (m_fallback) {
        reply = m_fallback(path);
    } else {
        reply.status = 404;
    }
    answer(socket, reply);
}

void WebServer::answer(QTcpSocket *socket, const Answer &reply)
{
    // close drops the connection without writing a byte, and stall writes nothing and leaves the
    // connection open.
    if (reply.fault == Fault::close) {
        socket->disconnectFromHost();
        return;
    }
    if (reply.fault == Fault::stall)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    head += "Content-Type: application/octet-stream\r\n";
    // A close-delimited reply sends no Content-Length. A non-negative announced_length overrides
    // the real size, for example announcing 100 bytes for a 40-byte body.
    if (!reply.close_delimited) {
        const qint64 length = reply.announced_length >= 0 ? reply.announced_length : reply.body.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (reply.fault == Fault::cut) {
        // A 21-byte body sends 21 / 2 = 10 bytes before disconnecting.
        socket->write(reply.body.left(reply.body.size() / 2));
        socket->disconnectFromHost();
        return;
    }
    if (reply.fault == Fault::slow)
        return send_slowly(socket, reply.body);
    socket->write(reply.body);
    // When more bytes were announced than sent, the connection stays open, so the client keeps
    // waiting for the rest.
    if (reply.announced_length <= reply.body.size())
        socket->disconnectFromHost();
}

void WebServer::send_slowly(QTcpSocket *socket, QByteArray rest)
{
    // Sends 16 bytes every 5 ms and disconnects once nothing is left, so a 64-byte body takes four
    // writes. The QPointer stops a pending timer from touching a socket that was deleted after
    // disconnecting.
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(16));
    QPointer<QTcpSocket> alive(socket);
    QTimer::singleShot(5, this, [this, alive, rest] {
        if (alive)
            send_slowly(alive, rest.mid(16));
    });
}
