// The game's own question to an X server: no server there, one that takes
// the connection, one that refuses it (its reason taken, and not said on
// the test's stderr by libxcb), one that never answers (given up after the
// limit); stderr is the test's own again afterwards.
#include "engine/display/XServerAnswer.h"
#include "support/SilentDisplay.h"
#include "support/TestEnv.h"
#include "support/VirtualXServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Kind = XServerAnswer::Kind;

// The test's stderr goes to a file of its own while one lives.
class StderrToFile
{
public:
    explicit StderrToFile(const std::string& path)
    {
        std::fflush(stderr);
        mSaved = dup(2);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrToFile()
    {
        std::fflush(stderr);
        dup2(mSaved, 2);
        close(mSaved);
    }
    StderrToFile(const StderrToFile&) = delete;
    StderrToFile& operator=(const StderrToFile&) = delete;

private:
    int mSaved = -1;
};

class XServerAnswerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "rzask-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        mRoot = templ;
        // No cookie of the machine's user is found by chance.
        const char* auth = std::getenv("XAUTHORITY");
        mAuthority = auth ? auth : "";
        mHadAuthority = auth != nullptr;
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

    // Asks, the test's stderr kept in a file; what reached it.
    XServerAnswer Ask(const std::string& display, std::chrono::milliseconds limit, std::string& said)
    {
        const std::string path = mRoot + "/stderr.txt";
        XServerAnswer answer;
        {
            StderrToFile quiet(path);
            answer = AskXServer(display, limit);
            // stderr is back where it was before the question.
            std::fputs("after\n", stderr);
        }
        said = ReadTextFile(path);
        return answer;
    }

    std::string mRoot;
    std::string mAuthority;
    bool mHadAuthority = false;
};

constexpr std::chrono::milliseconds kPatience{60000};

TEST_F(XServerAnswerTest, NoServerThereIsUnreached)
{
    std::string said;
    // Display numbers of the machine's servers and the tests' own are far
    // below; nothing listens there.
    const XServerAnswer answer = Ask(":" + std::to_string(9000 + getpid() % 500), kPatience, said);
    EXPECT_EQ(answer.kind, Kind::Unreached);
    EXPECT_EQ(said, "after\n");
}

TEST_F(XServerAnswerTest, AServerThatRefusesGivesItsReasonOnce)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    const std::string cookies = mRoot + "/server-cookies";
    VirtualXServer::WriteCookieFile(cookies);
    VirtualXServer server(cookies);
    ASSERT_FALSE(server.Display().empty()) << server.Log();
    std::string said;
    const XServerAnswer answer = Ask(server.Display(), kPatience, said);
    EXPECT_EQ(answer.kind, Kind::Refused);
    EXPECT_EQ(answer.reason, "Authorization required, but no authorization protocol specified");
    EXPECT_EQ(said, "after\n") << "libxcb's own line reached stderr";
}

TEST_F(XServerAnswerTest, AServerThatTakesTheConnectionAccepts)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << server.Log();
    std::string said;
    EXPECT_EQ(Ask(server.Display(), kPatience, said).kind, Kind::Accepted);
    EXPECT_EQ(said, "after\n");
}

TEST_F(XServerAnswerTest, AServerThatNeverAnswersIsGivenUp)
{
    std::string said;
    XServerAnswer answer;
    {
        SilentDisplay display;
        ASSERT_FALSE(display.Display().empty()) << "no free port for a display";
        answer = Ask(display.Display(), std::chrono::milliseconds(200), said);
        EXPECT_TRUE(display.Called());
        // Closing the port ends the question left behind.
    }
    EXPECT_EQ(answer.kind, Kind::Silent);
    EXPECT_EQ(said, "after\n");
}

} // namespace
