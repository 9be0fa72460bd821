// Arms the self-kill watcher, then hangs like a worker stuck in a read, exits, or checks
// that the watcher holds none of its descriptors.
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/self_kill.h"

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    // The write end of this pipe stands in for the programmer's device: once the probe has
    // closed its own copy, reading gives end-of-file only if the watcher holds none.
    int device[2];
    if (pipe(device) != 0)
        return 6;
    if (!start_self_kill(std::atoi(argv[2])))
        return 4;
    if (std::strcmp(argv[1], "descriptors") == 0) {
        close(device[1]);
        char byte = 0;
        return read(device[0], &byte, 1) == 0 ? 3 : 5;
    }
    if (std::strcmp(argv[1], "hang") == 0) {
        for (;;)
            pause();
    }
    return 3;
}
