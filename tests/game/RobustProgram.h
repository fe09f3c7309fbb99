#pragma once
// The whole-program test fixture: runs the built game as its own process in
// a run folder whose assets/ mirrors the shipped one through links, so single
// files can be replaced, and reads its log.
#include "engine/files/BufferBin.h"
#include "engine/files/Platform.h"
#include "game/Settings.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <list>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Waits on the game are bounded by 50 ms steps: ten minutes, far beyond any
// start-up, so only a game that hangs runs into them.
inline constexpr int kStartWaitSteps = 12000;

inline const char* const kGarbage = "\x89\x01<<not xml at all & \xff\xfe\x00 garbage";

inline int CountLines(const std::string& text, const std::string& line)
{
    int count = 0;
    for (size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1)) {
        if (at == 0 || text[at - 1] == '\n')
            ++count;
    }
    return count;
}

// The start-up has opened the first screen (the logos, or the main menu).
inline bool FirstScreenShown(const std::string& log)
{
    return CountLines(log, "run logos window") + CountLines(log, "run mainmenu window") > 0;
}

inline bool HasLineStarting(const std::string& text, const std::string& prefix)
{
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        if (at == 0 || text[at - 1] == '\n')
            return true;
    }
    return false;
}

// The run folder: the executable and an assets/ folder that mirrors the
// shipped one through links, so single files can be replaced.
class RobustProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TPlatform::Instance()->MakeUserFolders();
        mRun = mHome.Path() + "/run";
        std::filesystem::create_directories(mRun + "/assets");
        LinkEntries(std::string(RZ_SOURCE_DIR) + "/assets", mRun + "/assets");
        std::error_code ec;
        std::filesystem::create_hard_link(RZ_RIZURUDE_EXE, mRun + "/rizurude", ec);
        if (ec)
            std::filesystem::copy_file(RZ_RIZURUDE_EXE, mRun + "/rizurude");
        mLogPath = mHome.UserFolder() + "/log.txt";
    }

    void TearDown() override
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        FreeSettings();
    }

    static void LinkEntries(const std::filesystem::path& from, const std::filesystem::path& to)
    {
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(from))
            std::filesystem::create_symlink(entry.path(), to / entry.path().filename());
    }

    // Replaces assets/<name> (folders along the way become real folders
    // of links) with the given bytes.
    void ReplaceAsset(const std::string& name, const std::string& bytes)
    {
        RemoveAsset(name);
        WriteTextFile(mRun + "/assets/" + name, bytes);
    }

    // Removes assets/<name>; folders along the way become real folders of
    // links.
    void RemoveAsset(const std::string& name)
    {
        MakeFoldersReal(name);
        const std::filesystem::path file = mRun + "/assets/" + name;
        ASSERT_TRUE(std::filesystem::is_symlink(file) || std::filesystem::exists(file)) << name << " is not shipped";
        std::filesystem::remove(file);
    }

    // Writes assets/<name>, shipped or not, with the given bytes; folders
    // along the way become real folders of links.
    void WriteAsset(const std::string& name, const std::string& bytes)
    {
        MakeFoldersReal(name);
        std::filesystem::remove(mRun + "/assets/" + name);
        WriteTextFile(mRun + "/assets/" + name, bytes);
    }

    // The folders along the way to assets/<name> become real folders of
    // links to their entries.
    void MakeFoldersReal(const std::string& name)
    {
        std::filesystem::path at = mRun + "/assets";
        const std::filesystem::path rel(name);
        for (auto part = rel.begin(); part != rel.end(); ++part) {
            if (std::next(part) == rel.end())
                break;
            at /= *part;
            if (std::filesystem::is_symlink(at)) {
                const std::filesystem::path source = std::filesystem::read_symlink(at);
                std::filesystem::remove(at);
                std::filesystem::create_directory(at);
                LinkEntries(source, at);
            }
        }
    }

    // Starts the game, waits for its first screen, lets it run a little,
    // asks it to quit and answers its exit code.
    int RunOnce(const char* soundDrivers = "null")
    {
        if (!Launch(soundDrivers))
            return -1;
        int status = 0;
        bool ended = false;
        // However slow a busy machine makes the start, the quit request comes
        // only once the first screen is up (or the game has ended).
        for (int i = 0; i < kStartWaitSteps && !ended; ++i) {
            if (FirstScreenShown(ReadTextFile(mLogPath)))
                break;
            ended = waitpid(mPid, &status, WNOHANG) == mPid;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended) {
            // A few frames on the first screen before quitting.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            kill(mPid, SIGTERM);
            waitpid(mPid, &status, 0);
        }
        mPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Starts the game and waits until its log holds what ready asks for,
    // or it ended (ended, with its status; mPid is then -1, as the pid may
    // be anyone's once reaped). A quit that reached the game from outside
    // while it started (its log says the start ended on a quit asked for,
    // and its quit line names the signal's sender) is no fault of what is
    // tested: the game is started again, twice at most, and every failure
    // of the test after it says so with the quit's lines. One that ends by
    // itself for any other cause is told.
    void LaunchUntil(const std::function<bool(const std::string&)>& ready, bool& ended, int& status)
    {
        for (int start = 0; start < 3; ++start) {
            ASSERT_TRUE(Launch());
            ended = false;
            for (int i = 0; i < kStartWaitSteps && !ended && !ready(Log()); ++i) {
                ended = waitpid(mPid, &status, WNOHANG) == mPid;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (ended)
                mPid = -1;
            if (!ended || Log().find("quit asked for during the start") == std::string::npos)
                return;
            NoteRestart(Log());
        }
    }

    // Tells, on stderr now and with every later failure of the test, that
    // the game was started again after a quit from outside, with the lines
    // of its log that tell of the quit.
    void NoteRestart(const std::string& log)
    {
        std::string note = "a quit came from outside during the start; the game was started again. Its log said:";
        for (size_t at = 0; at < log.size();) {
            size_t end = log.find('\n', at);
            if (end == std::string::npos)
                end = log.size();
            const std::string line = log.substr(at, end - at);
            if (line.rfind("quit", 0) == 0)
                note += "\n  " + line;
            at = end + 1;
        }
        std::cerr << note << "\n" << log;
        mRestartNotes.emplace_back(__FILE__, __LINE__, note);
    }

    // Starts the game in the background (mPid); false when it can't.
    bool Launch(const char* soundDrivers = "null")
    {
        // The log of an earlier run would tell of a start that has not
        // happened yet.
        std::filesystem::remove(mLogPath);
        const std::string exe = mRun + "/rizurude";
        const std::string output = mHome.Path() + "/output.txt";
        std::vector<std::string> env = {
            "SDL_VIDEODRIVER=dummy",
            "SDL_RENDER_DRIVER=software",
            "SDL_AUDIODRIVER=dummy",
            std::string("ALSOFT_DRIVERS=") + soundDrivers,
            "XDG_DATA_HOME=" + mHome.Path(),
            "HOME=" + mHome.Path(),
        };
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            env.push_back(std::string("ASAN_OPTIONS=") + asan);
        if (const char* ubsan = std::getenv("UBSAN_OPTIONS"))
            env.push_back(std::string("UBSAN_OPTIONS=") + ubsan);
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};

        mPid = fork();
        if (mPid < 0)
            return false;
        if (mPid == 0) {
            if (chdir("/") != 0)
                _exit(126);
            const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0)
                _exit(125);
            execve(exe.c_str(), argv, envp.data());
            _exit(127);
        }
        return true;
    }

    std::string Log() const { return ReadTextFile(mLogPath); }
    std::string Output() const { return ReadTextFile(mHome.Path() + "/output.txt"); }

    // The settings file left behind loads with a good check value.
    void ExpectGoodSettingsFile()
    {
        TBufferBin buffer;
        EXPECT_TRUE(buffer.Load("user:settings.dat", true, kSaveCrcSeed)) << "no good settings file at shutdown";
        TSettings* settings = CreateSettings("mysettings");
        EXPECT_TRUE(settings->LoadSettings());
    }

    // A player "ann" (id 1) chosen, windowed, with her profile saved.
    void SavePlayer()
    {
        TSettings* settings = CreateSettings("mysettings");
        settings->AddUser("ann");
        settings->SetDisplayMode(false, false);
        ASSERT_TRUE(settings->SaveSettings());
        ASSERT_TRUE(std::filesystem::exists(mHome.UserFolder() + "/user1"));
        FreeSettings();
    }

    TempDataHome mHome;
    // One trace per restart after a quit from outside: shown with every
    // failure of the test that comes after it.
    std::list<::testing::ScopedTrace> mRestartNotes;
    std::string mRun;
    std::string mLogPath;
    pid_t mPid = -1;
};
