/*
 * Runs BootloaderDevice behind a pseudo-terminal and a worker thread. start opens a raw pty pair
 * and a non-blocking wake pipe, then launches run(). run() polls the master and the pipe, using
 * the device's idle_check result as the timeout, feeds the bytes it reads to the device under
 * m_mutex, and writes the replies back. m_mutex guards the device, m_stop and the closing of the
 * master. m_changed is notified on each loop pass so wait_until_idle and vanish see changes. Other
 * threads wake the loop by writing a byte to the pipe.
 */
#include "sim/bootloader_pty.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

int64_t now_ms()
{
    using namespace std::chrono;
    // A steady clock keeps idle timing unaffected by changes to the wall clock.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void drain(int fd)
{
    char buffer[64];
    // The pipe is non-blocking, so the loop ends once the pipe is empty.
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

} // namespace

BootloaderPty::BootloaderPty() = default;

BootloaderPty::~BootloaderPty()
{
    stop();
}

bool BootloaderPty::start(QString *problem)
{
    termios raw{};
    // Raw mode turns off echo and line editing, so request bytes pass through unchanged.
    cfmakeraw(&raw);
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        *problem = QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Our own slave descriptor stays open, so the master never sees a hang-up while the
    // host has the port closed between two commands.
    if (::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0 || ::fcntl(m_master, F_SETFL, O_NONBLOCK) != 0) {
        *problem = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        // Closes whatever was opened so far; no thread is running yet, so it joins nothing.
        stop();
        return false;
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_slave_path = QString::fromLocal8Bit(name);
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void BootloaderPty::stop()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // m_stop is set under the lock so that run() sees it at its next check. The wake byte
            // then interrupts the poll.
            m_stop = true;
        }
        const char c = 's';
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
        // The thread is joined before the descriptors are closed so it never uses a closed
        // descriptor. A second call finds nothing to join and only resets descriptors already set
        // to -1.
        m_thread.join();
    }
    close_master();
    for (int &fd : m_wake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void BootloaderPty::close_master()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
}

void BootloaderPty::with_device(const std::function<void(BootloaderDevice &)> &f)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    f(m_device);
}

bool BootloaderPty::wait_until_idle(int timeout_ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is checked again each time run() notifies, which happens on every loop pass.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return m_device.idle(); });
}

void BootloaderPty::vanish()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // at 0 makes the device count as vanished at once. The wait returns when run() has closed the
    // master, or immediately if no thread is running.
    m_device.set_fault({BootFaultKind::vanish, 0});
    const char c = 'v';
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
    m_changed.wait(lock, [this] { return m_master < 0 || !m_thread.joinable(); });
}

bool BootloaderPty::send(const QByteArray &bytes)
{
    int done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        // EAGAIN and EINTR mean the write should be retried after the poll.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd fds[2] = {{m_master, POLLOUT, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return false;
        // A wake byte means stop or vanish. It is left in the pipe, so run()'s next poll sees it
        // too.
        if (fds[1].revents & POLLIN)
            return false; // stop or vanish asked for while the host was not reading
    }
    return true;
}

void BootloaderPty::run()
{
    QByteArray buffer(65536, '\0');
    for (;;) {
        int64_t wait = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
            // The master is closed under the lock, and the notification releases a waiting
            // vanish().
            if (m_master >= 0 && m_device.vanished()) {
                close_master();
                m_changed.notify_all();
            }
            // -1 makes poll wait with no time limit while the device is idle.
            wait = m_device.idle_check(now_ms());
            m_changed.notify_all();
        }
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, int(wait));
        if (ready < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN)
            drain(m_wake[0]);
        // With the master closed, its pollfd entry is -1, which poll ignores, so the loop only
        // waits for the wake pipe.
        if (m_master < 0 || !(fds[0].revents & POLLIN))
            continue;
        const ssize_t n = ::read(m_master, buffer.data(), size_t(buffer.size()));
        if (n <= 0)
            continue;
        QByteArray reply;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Only the device call is made under the lock. The reply is sent outside it, so
            // with_device callers are not blocked while the host is slow to read.
            reply = m_device.receive(buffer.left(int(n)), now_ms());
        }
        // A failed send is treated as the port being gone: a vanish at 0 makes the next pass close
        // the master, unless the program is stopping.
        if (!send(reply)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_stop && !m_device.vanished())
                m_device.set_fault({BootFaultKind::vanish, 0});
        }
    }
}
