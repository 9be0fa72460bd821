/*
 * Takes an exclusive, non-blocking flock on a ".lock" file beside the storage file. The returned
 * object owns the descriptor, and the destructor closes it, which releases the lock.
 */
#include "sim/sim_storage_lock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SimStorageLock::~SimStorageLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<SimStorageLock> SimStorageLock::take(const QString &storage)
{
    const QByteArray path = QFile::encodeName(storage + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::unique_ptr<SimStorageLock>(new SimStorageLock(-1));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held_elsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        // Only EWOULDBLOCK means another holder; any other flock error gives a lock that claims
        // nothing.
        return held_elsewhere ? nullptr : std::unique_ptr<SimStorageLock>(new SimStorageLock(-1));
    }
    return std::unique_ptr<SimStorageLock>(new SimStorageLock(fd));
}
