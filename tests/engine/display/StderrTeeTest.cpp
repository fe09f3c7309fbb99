// stderr through a tee: every byte written meanwhile reaches where stderr
// went before, however much is written (more than a pipe holds), a bounded
// copy is kept, and stderr is back afterwards. A connection setup the
// server refuses is made through one: libxcb's line with the server's
// reason still reaches stderr, and the game keeps the reason; a setup
// waiting for its answer is a wait for the display.
#include "engine/display/DisplaySilence.h"
#include "engine/display/StderrTee.h"
#include "engine/display/XcbWaits.h"
#include "support/SilentDisplay.h"
#include "support/TestEnv.h"
#include "support/VirtualXServer.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

class StderrTeeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "rztee-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        mRoot = templ;
        const char* auth = std::getenv("XAUTHORITY");
        mAuthority = auth ? auth : "";
        mHadAuthority = auth != nullptr;
        // No cookie of the machine's user is found by chance.
        setenv("XAUTHORITY", (mRoot + "/no-cookies").c_str(), 1);
    }
    void TearDown() override
    {
        if (mHadAuthority)
            setenv("XAUTHORITY", mAuthority.c_str(), 1);
        else
            unsetenv("XAUTHORITY");
        RemoveTree(mRoot);
    }

    // Runs what with the test's stderr in a file; what reached it.
    template <typename F>
    std::string WithStderrInFile(F what)
    {
        const std::string path = mRoot + "/stderr.txt";
        std::fflush(stderr);
        const int saved = dup(2);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        close(fd);
        what();
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        return ReadTextFile(path);
    }

    std::string mRoot;
    std::string mAuthority;
    bool mHadAuthority = false;
};

TEST_F(StderrTeeTest, ForwardsEveryByteKeepsTheFirstAndGivesStderrBack)
{
    // More than a pipe holds, in one write: the tee forwards as it comes,
    // or the writer would wait for ever.
    const std::string much(300000, 'x');
    std::string kept;
    const std::string said = WithStderrInFile([&] {
        TStderrTee tee;
        ASSERT_EQ(write(2, "first\n", 6), 6);
        ASSERT_EQ(write(2, much.data(), much.size()), static_cast<ssize_t>(much.size()));
        tee.End();
        kept = tee.Kept();
        ASSERT_EQ(write(2, "after\n", 6), 6);
    });
    EXPECT_EQ(said, "first\n" + much + "after\n");
    EXPECT_EQ(kept, ("first\n" + much).substr(0, TStderrTee::kKeptBytes));
}

// A descriptor of the game's own that took the number 2 (the game was
// started with stderr closed, before the standard streams were made sure of)
// is not stderr: the tee leaves it where it is, and a thread waiting on it
// still gets what comes there.
TEST_F(StderrTeeTest, ADescriptorOfTheGamesOwnOnTwoStaysWhereItIs)
{
    std::fflush(stderr);
    const int saved = dup(2);
    ASSERT_GE(saved, 0);
    close(2);
    int wake[2] = {-1, -1};
    ASSERT_EQ(pipe2(wake, O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_EQ(wake[0], 2);
    struct stat before{};
    ASSERT_EQ(fstat(2, &before), 0);
    int taken = 0;
    {
        TStderrTee tee;
        taken = tee.Saved();
        struct stat during{};
        ASSERT_EQ(fstat(2, &during), 0);
        EXPECT_EQ(during.st_ino, before.st_ino);
        ASSERT_EQ(write(wake[1], "w", 1), 1);
        char byte = 0;
        EXPECT_EQ(read(2, &byte, 1), 1);
        EXPECT_EQ(byte, 'w');
    }
    struct stat after{};
    EXPECT_EQ(fstat(2, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    dup2(saved, 2);
    close(saved);
    close(wake[1]);
    EXPECT_EQ(taken, -1);
}

TEST_F(StderrTeeTest, TheGamesOwnLineGoesPastIt)
{
    std::string kept;
    const std::string said = WithStderrInFile([&] {
        TStderrTee tee;
        WriteOnStderr("the game's\n");
        tee.End();
        kept = tee.Kept();
    });
    EXPECT_EQ(said, "the game's\n");
    EXPECT_EQ(kept, "");
}

TEST_F(StderrTeeTest, ARefusedConnectionsReasonIsKeptAndStillSaid)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    const std::string cookies = mRoot + "/server-cookies";
    VirtualXServer::WriteCookieFile(cookies);
    VirtualXServer server(cookies);
    ASSERT_FALSE(server.Display().empty()) << server.Log();
    const TKeepConnectionWords keep;
    const std::string said = WithStderrInFile([&] {
        xcb_connection_t* connection = xcb_connect(server.Display().c_str(), nullptr);
        EXPECT_NE(xcb_connection_has_error(connection), 0);
        xcb_disconnect(connection);
    });
    // libxcb ends the server's words with a line end of its own.
    const std::string reason = "Authorization required, but no authorization protocol specified\n\n";
    EXPECT_EQ(said, reason);
    EXPECT_EQ(FailedConnectionWords(), reason);

    // A connection taken leaves no words, and forgets none.
    VirtualXServer open;
    ASSERT_FALSE(open.Display().empty()) << open.Log();
    xcb_connection_t* connection = xcb_connect(open.Display().c_str(), nullptr);
    EXPECT_EQ(xcb_connection_has_error(connection), 0);
    xcb_disconnect(connection);
    EXPECT_EQ(FailedConnectionWords(), reason);
}

TEST_F(StderrTeeTest, AConnectionSetupIsAWaitForTheDisplay)
{
    ASSERT_FALSE(DisplaySilence().Now().waiting);
    bool waiting = false;
    std::thread question;
    {
        SilentDisplay display;
        ASSERT_FALSE(display.Display().empty()) << "no free port for a display";
        question = std::thread([name = display.Display()] { xcb_disconnect(xcb_connect(name.c_str(), nullptr)); });
        for (int i = 0; i < 1200 && !waiting; ++i) {
            waiting = DisplaySilence().Now().waiting;
            if (!waiting)
                std::this_thread::sleep_for(50ms);
        }
        // Closing the port ends the question.
    }
    question.join();
    EXPECT_TRUE(waiting) << "the setup's wait for the server's answer was not counted";
    EXPECT_FALSE(DisplaySilence().Now().waiting);
}

} // namespace
