#include "platform/regular_file.h"

#include <QFile>

#include <cerrno>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileRead failed(FileProblem problem, int error)
{
    FileRead r;
    r.problem = problem;
    if (error != 0)
        r.reason = qt_error_string(error);
    return r;
}

// Opens path for reading without blocking (a named pipe would otherwise wait for a writer)
// and checks that it is a regular file of at most limit bytes. Returns the descriptor, or
// -1 with the problem in out.
int open_checked(const QString &path, qint64 limit, FileRead &out, qint64 &size)
{
    if (path.isEmpty()) {
        out = failed(FileProblem::missing, ENOENT);
        return -1;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        out = failed(error == ENOENT || error == ENOTDIR ? FileProblem::missing : FileProblem::unreadable, error);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        out = failed(FileProblem::unreadable, errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        out = failed(FileProblem::not_regular, 0);
        ::close(fd);
        return -1;
    }
    if (st.st_size > limit) {
        out = failed(FileProblem::too_large, 0);
        ::close(fd);
        return -1;
    }
    size = st.st_size;
    return fd;
}

} // namespace

FileRead check_regular_file(const QString &path, qint64 limit)
{
    FileRead r;
    qint64 size = 0;
    const int fd = open_checked(path, limit, r, size);
    if (fd >= 0)
        ::close(fd);
    return r;
}

FileRead read_regular_file(const QString &path, qint64 limit)
{
    // The bytes go into one QByteArray.
    limit = qBound<qint64>(0, limit, std::numeric_limits<int>::max() - 1);
    FileRead r;
    qint64 size = 0;
    const int fd = open_checked(path, limit, r, size);
    if (fd < 0)
        return r;
    // One byte more than the limit tells a file that grew meanwhile from one that fits.
    QByteArray bytes(static_cast<int>(size < limit ? size + 1 : limit + 1), Qt::Uninitialized);
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return failed(FileProblem::unreadable, error);
        }
        if (n == 0)
            break;
        got += n;
        if (got == bytes.size() && got <= limit)
            bytes.resize(static_cast<int>(qMin<qint64>(limit + 1, bytes.size() * 2)));
    }
    ::close(fd);
    if (got > limit)
        return failed(FileProblem::too_large, 0);
    bytes.resize(static_cast<int>(got));
    r.bytes = bytes;
    return r;
}
