// Arms the self-kill watcher, then either hangs like a worker stuck in a read or exits.
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/self_kill.h"

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    if (!start_self_kill(std::atoi(argv[2])))
        return 4;
    if (std::strcmp(argv[1], "hang") == 0) {
        for (;;)
            pause();
    }
    return 3;
}
