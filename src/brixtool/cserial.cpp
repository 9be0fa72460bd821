/*
 * Wraps QSerialPort in blocking, bounded transfers that return 1 or 0, with a message in
 * error_text on failure. open() builds the port from the public settings, configures it and drops
 * stale input. read() and write() loop on the port's wait calls against elapsed timers measured
 * against timeouts, and any failed transfer purges the port's buffers and error state. Messages
 * pair a step name with a reason through failed(), and count_text() reports short transfers.
 */
#include "brixtool/cserial.h"

#include <QElapsedTimer>
#include <QSerialPort>

#include <algorithm>

namespace {

QString failed(const QString &step, const QString &reason)
{
    return QStringLiteral("'%1' failed with the following error: %2").arg(step, reason);
}

// For done 1, verb "received" and requested 4 this gives "Only 1 byte received, but 4 requested.";
// any other count takes the plural.
QString count_text(int done, const char *verb, int requested)
{
    return QStringLiteral("Only %1 byte%2 %3, but %4 requested.")
        .arg(done)
        .arg(done == 1 ? QString() : QStringLiteral("s"))
        .arg(QLatin1String(verb))
        .arg(requested);
}

const QString timeout_text = QStringLiteral("The time-out interval elapsed, and the object's state is nonsignaled.");

// The system's text for a port error; an unplugged adapter often comes without one.
QString reason_of(const QSerialPort &port)
{
    if (port.error() == QSerialPort::ResourceError)
        return QStringLiteral("The device is not connected.");
    return port.errorString();
}

// Codes 1 to 4 map to odd, even, mark and space; 0 and any unknown code give no parity.
QSerialPort::Parity parity_of(int code)
{
    switch (code) {
    case 1:
        return QSerialPort::OddParity;
    case 2:
        return QSerialPort::EvenParity;
    case 3:
        return QSerialPort::MarkParity;
    case 4:
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

QSerialPort::StopBits stop_bits_of(int code)
{
    return code == 1 ? QSerialPort::OneAndHalfStop : code == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
}

} // namespace

CSerial::CSerial() = default;

CSerial::~CSerial()
{
    close();
}

// Returns 0 so a caller can both set the text and report failure in one expression, as in return
// fail(...) or ok = fail(...).
int CSerial::fail(const QString &step, const QString &reason)
{
    error_text = failed(step, reason);
    return 0;
}

int CSerial::open()
{
    close();
    // The port name is taken here, so a later change to port needs a new open().
    m_port = std::make_unique<QSerialPort>(port);
    if (!m_port->open(QIODevice::ReadWrite)) {
        // The reason is read before reset() destroys the object that holds it.
        const QString reason = m_port->errorString();
        m_port.reset();
        return fail(QStringLiteral("OpenCom"), reason);
    }
    // The && chain stops at the first setting the port rejects, so errorString() below describes
    // that setting.
    const bool configured = m_port->setBaudRate(baud_rate) &&
                            m_port->setDataBits(static_cast<QSerialPort::DataBits>(byte_size)) &&
                            m_port->setParity(parity_of(parity)) && m_port->setStopBits(stop_bits_of(stop_bits)) &&
                            m_port->setFlowControl(cts_flow ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
    if (!configured) {
        const QString reason = m_port->errorString();
        close();
        return fail(QStringLiteral("SetCommState"), reason);
    }
    // A port without modem lines (a pseudo-terminal, some adapters) has none to set.
    m_port->setDataTerminalReady((control_line_mode & 3) == 1);
    // Under hardware flow control RTS is left to the port. For control_line_mode 4, DTR is (4 & 3)
    // == 1, which is false, and RTS is (4 >> 2 & 3) == 1, which is true.
    if (!cts_flow)
        m_port->setRequestToSend((control_line_mode >> 2 & 3) == 1);
    // read() and write() treat any error other than NoError or TimeoutError as fatal, so flags
    // left by the settings above are cleared first.
    m_port->clearError();
    // Whatever a device sent while nobody listened is not a reply to this command.
    m_port->clear();
    return 1;
}

void CSerial::close()
{
    if (m_port)
        m_port->close();
    m_port.reset();
}

void CSerial::purge()
{
    if (m_port) {
        m_port->clearError();
        m_port->clear();
    }
}

int CSerial::read(int n, unsigned char *buffer)
{
    if (!m_port)
        return fail(QStringLiteral("ReadFile"), QStringLiteral("The handle is invalid."));
    // At most max_transfer bytes are read. If n was larger, the shortfall check at the end fails
    // the call even when all of those bytes came.
    const int wanted = std::min(n, max_transfer);
    int done = 0;
    QElapsedTimer total;
    total.start();
    QElapsedTimer pause;
    pause.start();
    bool ok = true;
    // Each pass first takes whatever is buffered. Only when nothing could be read does it work out
    // how long it may still wait.
    while (done < wanted) {
        if (m_port->bytesAvailable() > 0) {
            const qint64 got = m_port->read(reinterpret_cast<char *>(buffer) + done, wanted - done);
            if (got > 0) {
                done += int(got);
                pause.restart();
                continue;
            }
        }
        const qint64 total_left = timeouts.read_total_ms - total.elapsed();
        // Before the first byte only the total limit applies; after it, the shorter of the
        // remaining total and the remaining pause. With the defaults, a reply whose last byte came
        // at 9.5 s may wait only 0.5 s more.
        const qint64 pause_left = done > 0 ? timeouts.read_interval_ms - pause.elapsed() : total_left;
        const qint64 wait = std::min(total_left, pause_left);
        if (wait <= 0) {
            // A time-out after some bytes leaves ok true, so the shortfall check below reports the
            // count instead.
            if (done == 0)
                ok = fail(QStringLiteral("WaitForSingleObject"), timeout_text);
            break;
        }
        // A wait that merely timed out loops back and the deadline check above decides; only other
        // port errors end the read.
        if (!m_port->waitForReadyRead(int(wait)) && m_port->error() != QSerialPort::TimeoutError &&
            m_port->error() != QSerialPort::NoError) {
            ok = fail(QStringLiteral("ReadFile"), reason_of(*m_port));
            break;
        }
    }
    if (ok && done < n) {
        error_text = count_text(done, "received", n);
        ok = false;
    }
    if (!ok)
        purge();
    return ok ? 1 : 0;
}

int CSerial::write(const unsigned char *buffer, int n)
{
    if (!m_port)
        return fail(QStringLiteral("WriteFile"), QStringLiteral("The handle is invalid."));
    const int wanted = std::min(n, max_transfer);
    // write() only queues the bytes; the loop below waits until the port has sent them all or
    // write_total_ms has run out.
    const qint64 queued = m_port->write(reinterpret_cast<const char *>(buffer), wanted);
    bool ok = queued == wanted;
    if (!ok)
        fail(QStringLiteral("WriteFile"), reason_of(*m_port));
    QElapsedTimer total;
    total.start();
    while (ok && m_port->bytesToWrite() > 0) {
        const qint64 wait = timeouts.write_total_ms - total.elapsed();
        if (wait <= 0) {
            // Setting ok to false also ends the loop.
            ok = fail(QStringLiteral("WaitForSingleObject"), timeout_text);
        } else if (!m_port->waitForBytesWritten(int(wait)) && m_port->error() != QSerialPort::TimeoutError &&
                   m_port->error() != QSerialPort::NoError) {
            ok = fail(QStringLiteral("GetOverlappedResult"), reason_of(*m_port));
        }
    }
    // Reached with ok only when the capped count was fully sent, so a request above max_transfer
    // still fails here.
    if (ok && wanted < n) {
        error_text = count_text(wanted, "written", n);
        ok = false;
    }
    if (!ok)
        purge();
    return ok ? 1 : 0;
}
