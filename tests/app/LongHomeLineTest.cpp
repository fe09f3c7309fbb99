// No line of the log is ever cut. A home folder of 4,000 characters that
// can't be written: the line that says why nothing will be saved names the
// user folder, the folder that could not be made and the home folder, each
// whole (three times the home's length, more than the log's own line buffer
// and SDL's message bound), with its reason and "nothing will be saved", on
// stderr as one line.
#include "engine/files/Log.h"
#include "engine/files/StderrWriter.h"
#include "game/RoadSupport.h"
#include "support/PlayerIdentity.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr size_t kHomeLength = 4000;

class LongHomeLineTest : public RoadFixture
{
protected:
    void SetUp() override
    {
        RoadFixture::SetUp();
        if (const char* home = std::getenv("HOME"))
            mOldHome = home;
        if (const char* data = std::getenv("XDG_DATA_HOME"))
            mOldData = data;
    }

    void TearDown() override
    {
        Stop();
        mPlayer.BecomeRootAgain();
        RestoreStderr();
        if (mOldHome)
            setenv("HOME", mOldHome->c_str(), 1);
        if (mOldData)
            setenv("XDG_DATA_HOME", mOldData->c_str(), 1);
        if (!mLongHome.empty())
            chmod(mLongHome.c_str(), 0700);
        RoadFixture::TearDown();
    }

    // stderr goes to a file of the test's from here on.
    void StderrToFile(const std::string& path)
    {
        std::fflush(stderr);
        mSavedStderr = dup(STDERR_FILENO);
        const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        ASSERT_GE(out, 0);
        ASSERT_EQ(dup2(out, STDERR_FILENO), STDERR_FILENO);
        close(out);
    }

    void RestoreStderr()
    {
        if (mSavedStderr < 0)
            return;
        StderrFinalAttempt(std::chrono::seconds(60));
        dup2(mSavedStderr, STDERR_FILENO);
        close(mSavedStderr);
        mSavedStderr = -1;
    }

    PlayerIdentity mPlayer;
    std::optional<std::string> mOldHome;
    std::optional<std::string> mOldData;
    std::string mLongHome;
    int mSavedStderr = -1;
};

TEST_F(LongHomeLineTest, TheLineOfAHomeThatCantBeWrittenIsWhole)
{
    // Folders of 200 characters each, down to 4,000 characters.
    std::string home = mHome.Path() + "/h";
    while (home.size() < kHomeLength) {
        const size_t left = kHomeLength - home.size();
        home += "/" + std::string(std::min<size_t>(200, std::max<size_t>(left, 2) - 1), 'h');
    }
    ASSERT_EQ(home.size(), kHomeLength);
    fs::create_directories(home);
    PlayerIdentity::GiveToPlayer(mHome.Path());
    mLongHome = home;
    ASSERT_EQ(chmod(home.c_str(), 0500), 0);
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", home.c_str(), 1);

    const std::string said = mHome.Path() + "/stderr.txt";
    ASSERT_NO_FATAL_FAILURE(StderrToFile(said));
    mPlayer.BecomePlayer();
    // A fresh start: the log has no file open yet.
    TLog::Destroy();
    Start(40);
    Stop();
    mPlayer.BecomeRootAgain();
    RestoreStderr();

    const std::string line = "INFO: user folder " + home + "/.local/share/Kestrune Games/Rizurude1 refused: folder " +
                             home + "/.local can't be made: " + home +
                             " can't be written (Permission denied); nothing will be saved";
    const std::string text = "\n" + ReadTextFile(said);
    EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos)
        << "the line is not whole; what stderr has about the user folder: "
        << text.substr(std::min(text.size(), text.find("user folder")), 300) << "...";
}

} // namespace
