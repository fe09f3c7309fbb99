// Quitting (each of the quit ways) with the Options window open, right after
// an option was changed in it, through the real main loop: the quit saves
// the settings as every quit does, so the next start finds the option as the
// player left it. And an option confirmed with "ok" is on disk at once: a
// game killed right after (SIGKILL, no quit at all) starts with it.
#include "game/RoadSupport.h"

#include "game/Settings.h"
#include "game/screens/OptionsWindow.h"
#include "engine/files/SaveWriter.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class OptionsQuitTest : public RoadFixture, public ::testing::WithParamInterface<QuitWay>
{
};

TEST_P(OptionsQuitTest, AnOptionChangedJustBeforeTheQuitIsKept)
{
    Start();
    SkipLogos();
    NewPlayer("Olive");
    ASSERT_NO_FATAL_FAILURE(MapToMenu());
    auto* menu = TopScreenAs<TMainMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->optionsButton, nullptr);
    ClickWindow(menu->optionsButton);
    auto* options = WaitPopup<TOptionsWindow>();
    ASSERT_NE(options, nullptr);
    ASSERT_NE(options->CursorBox(), nullptr);
    const bool before = GetSettings()->IsCustomCursor();
    ClickWindow(options->CursorBox());
    ASSERT_NE(GetSettings()->IsCustomCursor(), before) << "the box changed nothing";

    // The window is still open: nothing was confirmed.
    ASSERT_NO_FATAL_FAILURE(QuitAndStop(GetParam()));

    Start();
    EXPECT_NE(GetSettings()->IsCustomCursor(), before);
}

class OptionsOkKillTest : public RoadFixture
{
protected:
    void TearDown() override
    {
        if (mCopy > 0) {
            kill(mCopy, SIGKILL);
            waitpid(mCopy, nullptr, 0);
        }
        Stop();
        RoadFixture::TearDown();
    }

    // In a copy of this process: the options, the cursor box clicked, then
    // "ok"; it tells the test the cursor setting it left and waits to be
    // killed.
    [[noreturn]] void RunCopy(int tell)
    {
        Start();
        SkipLogos();
        NewPlayer("Olive");
        MapToMenu();
        auto* menu = TopScreenAs<TMainMenu>();
        if (HasFailure() || !menu || !menu->optionsButton)
            _exit(3);
        ClickWindow(menu->optionsButton);
        auto* options = WaitPopup<TOptionsWindow>();
        if (!options || !options->CursorBox())
            _exit(3);
        ClickWindow(options->CursorBox());
        const bool custom = GetSettings()->IsCustomCursor();
        ClickWindow(options->FindChild("ok"));
        // The saves the click handed over are on disk.
        Frames(5);
        DrainSaves();
        const char word = custom ? 'c' : 's';
        if (HasFailure() || write(tell, &word, 1) != 1)
            _exit(3);
        for (;;)
            pause();
    }

    pid_t mCopy = -1;
};

TEST_F(OptionsOkKillTest, AnOptionConfirmedWithOkSurvivesAKill)
{
    int tell[2];
    ASSERT_EQ(pipe2(tell, O_CLOEXEC), 0);
    std::fflush(nullptr);
    mCopy = fork();
    ASSERT_GE(mCopy, 0);
    if (mCopy == 0) {
        close(tell[0]);
        RunCopy(tell[1]);
    }
    close(tell[1]);
    // Only a copy that hangs takes the bound (five minutes).
    pollfd told{tell[0], POLLIN, 0};
    char word = 0;
    const bool confirmed = poll(&told, 1, 300000) == 1 && read(tell[0], &word, 1) == 1;
    close(tell[0]);
    kill(mCopy, SIGKILL);
    waitpid(mCopy, nullptr, 0);
    mCopy = -1;
    ASSERT_TRUE(confirmed) << "the copy did not get to \"ok\"";

    Start();
    EXPECT_EQ(GetSettings()->IsCustomCursor(), word == 'c');
}

INSTANTIATE_TEST_SUITE_P(Ways, OptionsQuitTest, ::testing::ValuesIn(kQuitWays),
                         [](const ::testing::TestParamInfo<QuitWay>& info) { return std::string(info.param.name); });

} // namespace
