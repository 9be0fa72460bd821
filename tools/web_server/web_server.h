#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A small HTTP/1.1 server for trying and testing the web services: it answers each request by
// the path of its target (the part before '?') and can fail an answer in the ways a real
// server or network does. Every connection carries one request and is closed after it.
class WebServer : public QTcpServer {
    Q_OBJECT
public:
    enum class Fault {
        none,
        close,  // the connection is closed without an answer
        stall,  // the request is read and never answered
        cut,    // the header promises the whole body, half of it comes, then the connection closes
        slow,   // the body comes in small pieces with pauses between them
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        Fault fault = Fault::none;
        // The Content-Length sent; -1 sends the body's own length. A larger value leaves the
        // connection open after the body, as a server still sending would.
        qint64 announced_length = -1;
        // No Content-Length: the body ends when the connection closes.
        bool close_delimited = false;
    };
    using Fallback = std::function<Answer(const QString &path)>;

    explicit WebServer(QObject *parent = nullptr);

    void set_answer(const QString &path, const Answer &answer);
    // Answers for the paths without their own answer; without one they get 404.
    void set_fallback(Fallback fallback) { m_fallback = std::move(fallback); }
    // The request targets as they arrived, oldest first.
    const QList<QByteArray> &targets() const { return m_targets; }
    // "127.0.0.1:port", as a setting names the server.
    QString address() const;

signals:
    void request_received(QByteArray target);

private:
    void on_new_connection();
    void on_ready_read(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Answer &answer);
    void send_slowly(QTcpSocket *socket, QByteArray rest);

    QHash<QString, Answer> m_answers;
    Fallback m_fallback;
    QList<QByteArray> m_targets;
};
