#pragma once

#include <QString>

#include <memory>

// The claim of one process on an emulated programmer that keeps its memory in a storage
// file: an exclusive lock on FILE.lock beside it, held while the process has the bridge
// open and let go by the system when the process ends, however it ends.
class SimStorageLock {
public:
    ~SimStorageLock();
    SimStorageLock(const SimStorageLock &) = delete;
    SimStorageLock &operator=(const SimStorageLock &) = delete;

    // Null when another open holds it. A lock file that cannot be made (a read-only
    // folder) claims nothing, and the programmer opens as it would without one.
    static std::unique_ptr<SimStorageLock> take(const QString &storage);

private:
    explicit SimStorageLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};
