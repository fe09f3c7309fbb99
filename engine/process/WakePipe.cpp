/*
 * Wakes are bytes in a non-blocking pipe, so several can wait and one drain takes them together.
 */
#include "engine/process/WakePipe.h"

#include <fcntl.h>
#include <unistd.h>

TWakePipe TWakePipe::Make()
{
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return {};
    return {fds[0], fds[1]};
}

void WakeThrough(int writeEnd)
{
    if (writeEnd < 0)
        return;
    const char byte = 'w';
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
}

void DrainWakes(int readEnd)
{
    char drained[64];
    // 100 waiting bytes go as 64, then 36; the empty pipe then gives -1.
    while (::read(readEnd, drained, sizeof(drained)) > 0) {
    }
}
