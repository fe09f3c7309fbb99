// Descriptors 0-2 that the launcher left closed are opened on /dev/null
// before the game makes a descriptor of its own, so none of its pipes or
// files ever takes their place; the open ones stay as they were. Each case
// runs in a child process of its own, which closes the descriptors first.
#include "engine/process/StandardStreams.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Target(int fd)
{
    char buffer[256] = {};
    const ssize_t got = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buffer, sizeof(buffer) - 1);
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

// In the child: a failing check ends it with its number.
int Check(const std::vector<int>& closed)
{
    // What stays open keeps its file: a pipe of the test's own stands on
    // each descriptor that is not closed.
    int own[2] = {-1, -1};
    if (pipe(own) != 0)
        return 10;
    for (int fd = 0; fd <= 2; ++fd) {
        if (dup2(fd == 0 ? own[0] : own[1], fd) < 0)
            return 11;
    }
    struct stat kept{};
    if (fstat(own[1], &kept) != 0)
        return 12;
    for (int fd : closed)
        close(fd);
    close(own[0]);
    close(own[1]);

    OpenClosedStandardStreams();
    int after[2] = {-1, -1};
    if (pipe2(after, O_CLOEXEC) != 0)
        return 13;
    if (after[0] <= 2 || after[1] <= 2)
        return 14;
    for (int fd = 0; fd <= 2; ++fd) {
        bool wasClosed = false;
        for (int c : closed)
            wasClosed = wasClosed || c == fd;
        if (wasClosed) {
            if (Target(fd) != "/dev/null")
                return 20 + fd;
            const int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
            if (mode != (fd == 0 ? O_RDONLY : O_WRONLY))
                return 30 + fd;
        } else {
            struct stat now{};
            if (fstat(fd, &now) != 0 || now.st_ino != kept.st_ino)
                return 40 + fd;
        }
    }
    // The process's stderr: /dev/null put there, or the one it had.
    if (!IsProcessStderr())
        return 50;
    // A descriptor of the process's own on 2 is not.
    close(2);
    int wake[2] = {-1, -1};
    if (pipe2(wake, O_CLOEXEC) != 0 || wake[0] != 2)
        return 51;
    if (IsProcessStderr())
        return 52;
    return 0;
}

TEST(StandardStreamsTest, ClosedOnesAreOpenedOnDevNullAndTheOpenOnesKept)
{
    const struct
    {
        const char* label;
        std::vector<int> closed;
    } cases[] = {
        {"None", {}},
        {"Stdin", {0}},
        {"Stdout", {1}},
        {"Stderr", {2}},
        {"StdoutAndStderr", {1, 2}},
        {"All", {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(Check(c.closed));
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

} // namespace
