#include "platform/self_kill.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

namespace {

// Leaves the watcher with nothing of the program open but /dev/null on 0 to 2: the USB
// device among the program's descriptors would stay claimed for as long as the watcher
// waits, so a program started meanwhile could not open it, and a pipe reading the
// program's output would not end with the program.
void drop_inherited_descriptors(long open_max)
{
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
        for (int fd = 0; fd <= 2; ++fd) {
            if (fd != null_fd)
                dup2(null_fd, fd);
        }
    }
    if (close_range(3, ~0U, 0) == 0)
        return;
    for (long fd = 3; fd < open_max; ++fd)
        close(static_cast<int>(fd));
}

} // namespace

bool start_self_kill(int grace_ms)
{
    const pid_t target = getpid();
    // Asked before the fork: sysconf is not safe in the child of a threaded process.
    long open_max = sysconf(_SC_OPEN_MAX);
    if (open_max < 0 || open_max > 65536)
        open_max = 65536;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child > 0)
        return true;
    // In the watcher only async-signal-safe calls: the parent may hold any lock.
    drop_inherited_descriptors(open_max);
    const struct timespec step = {0, 10 * 1000 * 1000};
    for (int waited = 0; waited < grace_ms; waited += 10) {
        if (getppid() != target)
            _exit(0);
        nanosleep(&step, nullptr);
    }
    if (getppid() == target)
        kill(target, SIGKILL);
    _exit(0);
}
