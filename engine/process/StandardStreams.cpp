#include "engine/process/StandardStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool Closed(int fd)
{
    return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF;
}

// Opens what stands in for a closed standard stream; the lowest free
// descriptor is taken, which is fd itself when every one below it is open.
int OpenStandIn(int fd)
{
    int opened = -1;
    do {
        opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0)
        opened = ::open("/", O_PATH | O_DIRECTORY);
    return opened;
}

} // namespace

void OpenClosedStandardStreams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (!Closed(fd))
            continue;
        const int opened = OpenStandIn(fd);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

bool IsProcessStderr()
{
    const int flags = ::fcntl(STDERR_FILENO, F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) == 0;
}
