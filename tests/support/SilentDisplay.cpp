#include "support/SilentDisplay.h"

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

SilentDisplay::SilentDisplay()
{
    // Display numbers far above those of real servers and the tests' own,
    // spread by process so tests running side by side rarely meet.
    for (int n = 200 + static_cast<int>(getpid() % 400); n < 1000 && mFd < 0; ++n) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(6000 + n));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && listen(fd, 8) == 0) {
            mFd = fd;
            mDisplay = "127.0.0.1:" + std::to_string(n);
        } else {
            close(fd);
        }
    }
}

SilentDisplay::~SilentDisplay()
{
    if (mFd >= 0)
        close(mFd);
}

bool SilentDisplay::Called() const
{
    pollfd waiting{mFd, POLLIN, 0};
    return poll(&waiting, 1, 0) == 1;
}
