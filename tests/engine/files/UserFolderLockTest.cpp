// The user folder is kept for one process at a time by a lock on the folder
// itself: nothing is made inside the folder for it, another holder makes the
// folder in use, and no program the game starts keeps it once the game lets
// it go.
#include "engine/files/Platform.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Takes the folder's lock through a description of its own, as another
// process would; false when someone else holds it.
bool TakeLockElsewhere(int fd)
{
    return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

class UserFolderLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolderFd = open(mHome.UserFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(mFolderFd, 0);
    }

    void TearDown() override
    {
        if (mChild > 0) {
            kill(mChild, SIGKILL);
            waitpid(mChild, nullptr, 0);
        }
        close(mFolderFd);
        // Lets the folder go again for the tests that follow.
        TPlatform::Instance()->MakeUserFolders();
    }

    TempDataHome mHome;
    int mFolderFd = -1;
    pid_t mChild = -1;
};

TEST_F(UserFolderLockTest, TheFolderItselfIsLockedAndNothingIsMadeInIt)
{
    TPlatform* platform = TPlatform::Instance();
    const auto before = std::distance(fs::directory_iterator(mHome.UserFolder()), fs::directory_iterator());
    platform->ClaimUserFolder();
    EXPECT_FALSE(platform->UserFolderInUse());
    EXPECT_FALSE(platform->UserFolderUnguarded());
    EXPECT_EQ(platform->GetUserFolder(), mHome.UserFolder());
    EXPECT_FALSE(TakeLockElsewhere(mFolderFd));
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_EQ(std::distance(fs::directory_iterator(mHome.UserFolder()), fs::directory_iterator()), before);

    // A program started from the game (a page opened in the browser) lives
    // on after it: it holds no part of the lock. posix_spawn returns before
    // the child's exec has closed what it inherited, so the test waits for
    // the started program to say it runs its own code (a line on a pipe
    // written by the shell, which then becomes the long-lived program).
    int ready[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    ASSERT_EQ(posix_spawn_file_actions_init(&actions), 0);
    ASSERT_EQ(posix_spawn_file_actions_adddup2(&actions, ready[1], 3), 0);
    char shPath[] = "/bin/sh";
    char dashC[] = "-c";
    char script[] = "echo ready >&3; exec 3>&-; exec sleep 600";
    char* argv[] = {shPath, dashC, script, nullptr};
    const int spawned = posix_spawn(&mChild, shPath, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    ASSERT_EQ(spawned, 0);
    char line[16] = {};
    ssize_t got = 0;
    do {
        got = read(ready[0], line, sizeof line - 1);
    } while (got < 0 && errno == EINTR);
    close(ready[0]);
    ASSERT_EQ(std::string(line, got > 0 ? static_cast<size_t>(got) : 0), "ready\n");
    platform->MakeUserFolders();
    EXPECT_TRUE(TakeLockElsewhere(mFolderFd));
}

TEST_F(UserFolderLockTest, AFolderHeldElsewhereIsInUseAndNeitherReadNorWritten)
{
    ASSERT_TRUE(TakeLockElsewhere(mFolderFd));
    TPlatform* platform = TPlatform::Instance();
    platform->ClaimUserFolder();
    EXPECT_TRUE(platform->UserFolderInUse());
    EXPECT_FALSE(platform->UserFolderUnguarded());
    EXPECT_EQ(platform->GetUserFolder(), "");

    // Once it is let go, the next claim takes it.
    ASSERT_EQ(flock(mFolderFd, LOCK_UN), 0);
    platform->ClaimUserFolder();
    EXPECT_FALSE(platform->UserFolderInUse());
    EXPECT_EQ(platform->GetUserFolder(), mHome.UserFolder());
}

} // namespace
