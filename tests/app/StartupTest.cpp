// Runs the built game as its own process, headless, against a small assets
// folder, and checks the start-up order in its log, the user folder and a
// clean exit with the settings saved on each signal a desktop or a terminal
// ends a program with (SIGTERM, SIGHUP, SIGINT, SIGQUIT), the log naming the
// signal and its sender.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct StartupCase
{
    const char* name;
    // Extra files put into assets/ beside the fixture's: name -> content.
    std::vector<std::pair<const char*, const char*>> extraAssets;
    // Replaces the fixture's termins.xml when not null.
    const char* terms;
    const char* gameFolder;
    const char* firstScreenLine;
    // The signal the game is asked to quit with, and its name.
    int quitSignal;
    const char* signalName;
    // Started from a terminal of its own, the game is asked to quit by
    // closing it: the kernel hangs up the terminal and sends the signal
    // (SIGHUP) itself.
    bool terminalCloses = false;
};

void PrintTo(const StartupCase& c, std::ostream* os)
{
    *os << c.name;
}

const char* const kTermsNamedFolder =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
    "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
    "<Worksheet ss:Name=\"terms\"><Table>"
    "<Row><Cell><Data ss:Type=\"String\">gamenamepath</Data></Cell>"
    "<Cell><Data ss:Type=\"String\">OtherGame</Data></Cell></Row>"
    "</Table></Worksheet></Workbook>\n";

// A text table naming a path instead of a folder.
const char* const kTermsPathAsFolder =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
    "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
    "<Worksheet ss:Name=\"terms\"><Table>"
    "<Row><Cell><Data ss:Type=\"String\">gamenamepath</Data></Cell>"
    "<Cell><Data ss:Type=\"String\">../../../escaped</Data></Cell></Row>"
    "</Table></Worksheet></Workbook>\n";

class StartupTest : public ProgramRun, public ::testing::WithParamInterface<StartupCase>
{
};

// Index of the first line at or after from that starts with prefix; -1 if none.
int FindLine(const std::vector<std::string>& lines, const std::string& prefix, int from)
{
    for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i) {
        if (lines[i].compare(0, prefix.size(), prefix) == 0)
            return i;
    }
    return -1;
}

// Index of the first line at or after from that equals text; -1 if none.
int FindExact(const std::vector<std::string>& lines, const std::string& text, int from)
{
    for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i) {
        if (lines[i] == text)
            return i;
    }
    return -1;
}

TEST_P(StartupTest, LogsStartUpInOrderAndQuitsCleanly)
{
    const StartupCase& c = GetParam();
    for (const auto& [name, content] : c.extraAssets) {
        ASSERT_TRUE(WriteTextFile(mRun + "/assets/" + name, content));
    }
    if (c.terms) {
        ASSERT_TRUE(WriteTextFile(mRun + "/assets/termins.xml", c.terms));
    }

    const std::string userFolder = mData + "/Kestrune Games/" + c.gameFolder;
    const std::string logPath = userFolder + "/log.txt";
    ProgramStart how;
    how.inTerminal = c.terminalCloses;
    Start(how);
    ASSERT_TRUE(WaitForLine(logPath, c.firstScreenLine)) << ReadTextFile(logPath);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(StopAndWait(c.quitSignal), 0) << Output();
    EXPECT_TRUE(fs::is_regular_file(userFolder + "/settings.dat")) << "the quit saved no settings";

    EXPECT_TRUE(fs::is_directory(userFolder));
    EXPECT_FALSE(fs::exists(mData + "/log.txt"));
    // Only the company folder was made in the data folder, and nothing
    // beside it.
    int made = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(mData)) {
        EXPECT_EQ(entry.path().filename(), "Kestrune Games");
        ++made;
    }
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(fs::exists(fs::path(mRoot).parent_path() / "escaped"));
    std::vector<std::string> lines = TextLines(ReadTextFile(logPath));
    ASSERT_GE(lines.size(), 4u);
    if (c.terms == kTermsPathAsFolder) {
        // Said as soon as the text table is read.
        EXPECT_EQ(lines[1], "refused folder name ../../../escaped, using Rizurude1");
        lines.erase(lines.begin() + 1);
    }
    EXPECT_EQ(lines[0], "Current Directory = " + mRun + "/");
    EXPECT_EQ(lines[1].rfind("GetSystemMetrics = ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("SDL_GetDisplayUsableBounds = ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("mWidthBeforeStart =  ", 0), 0u) << lines[3];

    std::vector<std::string> ordered = StartupProgressLines();
    ordered.push_back(c.firstScreenLine);
    // In this order, with the loaders' own lines between them.
    int at = FindLine(lines, "create window ", 4);
    ASSERT_GT(at, 0);
    for (const std::string& line : ordered) {
        const int found = FindExact(lines, line, at + 1);
        ASSERT_GT(found, at) << "expected \"" << line << "\" after line " << at;
        at = found;
    }
    EXPECT_EQ(at, FindExact(lines, c.firstScreenLine, 0));
    // Said once, after the first screen, naming this process as the sender
    // (its name may follow), or the kernel for a terminal's hang-up.
    const std::string quitLine = std::string("quit: ") + c.signalName +
                                 (c.terminalCloses ? std::string(" from the kernel")
                                                   : " from process " + std::to_string(getpid()));
    const int quit = FindLine(lines, quitLine, 0);
    ASSERT_GT(quit, at) << ReadTextFile(logPath);
    EXPECT_TRUE(lines[quit] == quitLine || lines[quit].compare(0, quitLine.size() + 2, quitLine + " (") == 0)
        << lines[quit];
    EXPECT_EQ(FindLine(lines, "quit: SIG", quit + 1), -1) << ReadTextFile(logPath);
    int settingsLines = 0;
    for (const std::string& line : lines)
        settingsLines += line == "load settings complete" ? 1 : 0;
    EXPECT_EQ(settingsLines, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupTest,
    ::testing::Values(
        StartupCase{"MainMenuSigterm", {}, nullptr, "Rizurude1", "run mainmenu window", SIGTERM, "SIGTERM"},
        StartupCase{"SplashPngSighup", {{"branding/splash1.png", "png"}}, nullptr, "Rizurude1",
                    "run logos window", SIGHUP, "SIGHUP"},
        StartupCase{"SplashJpgSigint", {{"branding/splash1.jpg", "jpg"}}, nullptr, "Rizurude1",
                    "run logos window", SIGINT, "SIGINT"},
        StartupCase{"NamedGameFolderSigquit", {}, kTermsNamedFolder, "OtherGame", "run mainmenu window", SIGQUIT,
                    "SIGQUIT"},
        StartupCase{"PathAsGameFolderSighup", {}, kTermsPathAsFolder, "Rizurude1", "run mainmenu window", SIGHUP,
                    "SIGHUP"},
        StartupCase{"MainMenuTerminalClosed", {}, nullptr, "Rizurude1", "run mainmenu window", SIGHUP, "SIGHUP", true}),
    [](const ::testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });

} // namespace
