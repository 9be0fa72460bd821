#include "platform/self_kill.h"

#include <signal.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

bool start_self_kill(int grace_ms)
{
    const pid_t target = getpid();
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child > 0)
        return true;
    // In the watcher only async-signal-safe calls: the parent may hold any lock.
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
