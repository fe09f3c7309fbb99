// A quit asked for while the game starts is answered between the start's
// steps: each case quits (SIGTERM, closing the window, Alt+F4 in turn) right
// after one step, in a child process that runs the whole program. The start
// must end there (no later step logs its line, no first screen opens), the
// program must end with exit code 0, and a player's settings and profile
// must be left byte for byte as they were when the start had not read them
// yet; once it read the settings, the quit saves them as every quit does.
#include "app/GameHost.h"
#include "engine/app/App.h"
#include "engine/process/StartSteps.h"
#include "game/QuitWays.h"
#include "game/Settings.h"
#include "support/HangGuard.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct StartQuit
{
    const char* name;
    // The step after which the quit comes, and which time that name comes
    // (the difficulty ranges and the player's settings both log "load
    // settings complete").
    const char* step;
    int occurrence;
    // How many of the start's progress lines (StartupProgressLines) the log
    // holds when the start ends there.
    size_t linesDone;
    // The player's settings were read by then.
    bool settingsRead;
};

void PrintTo(const StartQuit& c, std::ostream* os)
{
    *os << c.name;
}

const StartQuit kStartQuits[] = {
    {"AfterThePreloadList", "the preload list", 1, 1, false},
    {"AfterTheInterface", "load ui/interface.xml complete", 1, 2, false},
    {"AfterTheDifficultyRanges", "load settings complete", 1, 3, false},
    {"AfterTheStages", "load stages complete", 1, 4, false},
    {"AfterTheFonts", "load fonts complete", 1, 5, false},
    {"AfterTheSceneServices", "the scene's services", 1, 5, false},
    {"AfterTheSounds", "load sounds complete", 1, 6, false},
    {"AfterTheSettings", "load settings complete", 2, 7, true},
    {"AfterTheProfile", "load userinfo complete", 1, 8, true},
    {"AfterTheSettingsApplied", "InitGameToSettings complete", 1, 9, true},
    {"AfterTheCursors", "the cursors", 1, 9, true},
    {"AfterTheRewards", "load rewards complete", 1, 10, true},
    {"AfterTheTilesets", "load tilesets complete", 1, 11, true},
    {"AfterTheLayouts", "LayoutsInit complete", 1, 12, true},
    {"AfterTheLastStep", "int complete", 1, 13, true},
};

// The case the child runs (set before fork).
const StartQuit* gCase = nullptr;
const QuitWay* gWay = nullptr;
int gSeen = 0;

void QuitAtTheStep(const char* step)
{
    if (gCase && std::strcmp(step, gCase->step) == 0 && ++gSeen == gCase->occurrence)
        gWay->quit();
}

struct FileState
{
    std::vector<uint8_t> bytes;
    ino_t inode = 0;
    int64_t modifiedNs = 0;
};

FileState StateOf(const std::string& path)
{
    FileState state;
    state.bytes = ReadFileBytes(path);
    struct stat info{};
    if (::stat(path.c_str(), &info) == 0) {
        state.inode = info.st_ino;
        state.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    return state;
}

std::vector<std::string> ProgressLinesOf(const std::string& log)
{
    std::vector<std::string> found;
    for (const std::string& line : TextLines(log))
        if (HasLine(StartupProgressLines(), line))
            found.push_back(line);
    return found;
}

class StartQuitTest : public ::testing::TestWithParam<StartQuit>
{
protected:
    void SetUp() override
    {
        mOld = fs::current_path();
        const fs::path run = fs::path(mHome.Path()) / "run";
        fs::create_directories(run);
        fs::create_directory_symlink(fs::path(RZ_SOURCE_DIR) / "assets", run / "assets");
        fs::current_path(run);
    }

    void TearDown() override { fs::current_path(mOld); }

    // Runs body in a child process and answers its exit code (-1 when it
    // did not exit). This process has no other thread when it forks, so the
    // child finds no lock held; the child ends itself if it hangs.
    static int InChild(const char* what, void (*body)())
    {
        const pid_t pid = fork();
        if (pid == 0) {
            const HangGuard deadline(what, std::chrono::minutes(10));
            body();
            _exit(99);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    static StartOptions Options()
    {
        StartOptions options;
        options.keepWorkingDirectory = true;
        options.randomSeed = 1;
        return options;
    }

    TempDataHome mHome;
    fs::path mOld;
};

TEST_P(StartQuitTest, TheStartEndsAtTheStepAndKeepsThePlayersFiles)
{
    const StartQuit& c = GetParam();

    // A player made in an earlier run.
    ASSERT_EQ(InChild("a player made", [] {
                  if (!StartProgram(Options()))
                      _exit(1);
                  GetSettings()->AddUser("Ada");
                  GetSettings()->SaveUser();
                  ShutdownProgram();
                  _exit(0);
              }),
              0);
    const std::string settingsPath = mHome.UserFolder() + "/settings.dat";
    std::map<std::string, FileState> before;
    for (const fs::directory_entry& entry : fs::directory_iterator(mHome.UserFolder()))
        if (entry.is_regular_file() && entry.path().filename() != "log.txt")
            before[entry.path().string()] = StateOf(entry.path().string());
    ASSERT_TRUE(before.count(settingsPath));
    ASSERT_GE(before.size(), 2u) << "no profile beside the settings";
    fs::remove(mHome.UserFolder() + "/log.txt");

    // The quit ways in turn.
    gCase = &c;
    gWay = &kQuitWays[static_cast<size_t>(&c - kStartQuits) % std::size(kQuitWays)];
    gSeen = 0;
    const int code = InChild("a quit during the start", [] {
        SetStartStepHookForTests(QuitAtTheStep);
        _exit(RunProgram(GetGameHost(), Options()));
    });
    EXPECT_EQ(code, 0) << gWay->name;

    const std::string log = ReadTextFile(mHome.UserFolder() + "/log.txt");
    EXPECT_NE(log.find(std::string("quit asked for during the start: it ends after ") + c.step), std::string::npos)
        << log;
    // No step after it ran, no first screen opened.
    const std::vector<std::string>& all = StartupProgressLines();
    const std::vector<std::string> expected(all.begin(), all.begin() + static_cast<long>(c.linesDone));
    EXPECT_EQ(ProgressLinesOf(log), expected) << log;
    EXPECT_EQ(log.find("mainmenu window"), std::string::npos) << log;
    EXPECT_EQ(log.find("logos window"), std::string::npos) << log;

    // The player's files are as they were; the settings are written again
    // (the same values) only when the start had read them.
    for (const auto& [path, was] : before) {
        const FileState now = StateOf(path);
        EXPECT_EQ(now.bytes, was.bytes) << path;
        const bool written = now.inode != was.inode || now.modifiedNs != was.modifiedNs;
        EXPECT_EQ(written, path == settingsPath && c.settingsRead) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, StartQuitTest, ::testing::ValuesIn(kStartQuits),
                         [](const ::testing::TestParamInfo<StartQuit>& info) { return std::string(info.param.name); });

} // namespace
