#pragma once
// A fixture that runs the built game as its own process, headless, against a
// small assets folder of its own and a data folder of its own.
#include "support/TestEnv.h"
#include "support/WriteHold.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// How the game is started.
struct ProgramStart
{
    // In a terminal of its own (mTerminal is its other end).
    bool inTerminal = false;
    // The environment's video part: SDL's drivers and the display.
    std::vector<std::string> video = {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software"};
    // XDG_RUNTIME_DIR set (to a folder of the test's own, with no Wayland
    // socket in it); unset when false.
    bool runtimeDir = true;
    // Signals the game inherits as ignored.
    std::vector<int> ignored;
    // Signals blocked in the signal mask the game inherits.
    std::vector<int> blocked;
    // Signals pending as the game starts: blocked, and sent by the process
    // to itself before it becomes the game (a launcher that received them
    // while it had them blocked).
    std::vector<int> pending;
    // Standard descriptors (0-2) the game is started with closed.
    std::vector<int> closed;
    // Started through this program (its only argument the game), when set.
    const char* wrapper = nullptr;
    // The sanitized build's leak check at the exit. Off under an X server:
    // SDL leaves Xlib's text property of a window title it can't put in the
    // C locale unfreed (the fixtures' title is not ASCII), in a library no
    // suppression names. LeakAtExitTest runs it there with an ASCII title.
    bool leakCheck = true;
    // Its writes go through this supervisor (which may hold those to a
    // file), when set.
    WriteHold* writeHold = nullptr;
};

class ProgramRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        std::string templ = (fs::temp_directory_path() / "rzstart-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        mRoot = templ;
        mRun = mRoot + "/run";
        mData = mRoot + "/data";
        fs::create_directories(mRun + "/assets");
        fs::create_directories(mData);
        fs::copy(FixturePath("startup"), mRun + "/assets", fs::copy_options::recursive);
        std::error_code ec;
        fs::create_hard_link(RZ_RIZURUDE_EXE, mRun + "/rizurude", ec);
        if (ec)
            fs::copy_file(RZ_RIZURUDE_EXE, mRun + "/rizurude");
    }

    void TearDown() override
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        if (mTerminal >= 0)
            close(mTerminal);
        RemoveTree(mRoot);
    }

    void Start(const ProgramStart& how)
    {
        // Everything the child needs is prepared before fork: after it only
        // async-signal-safe calls are made.
        const std::string exe = mRun + "/rizurude";
        char terminal[128] = {};
        if (how.inTerminal) {
            mTerminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            ASSERT_GE(mTerminal, 0);
            ASSERT_EQ(grantpt(mTerminal), 0);
            ASSERT_EQ(unlockpt(mTerminal), 0);
            ASSERT_EQ(ptsname_r(mTerminal, terminal, sizeof(terminal)), 0);
        }
        const std::string output = OutputPath();
        const std::string errors = ErrorsPath();
        std::vector<std::string> env = {
            "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null", "XDG_DATA_HOME=" + mData, "HOME=" + mData,
        };
        // No Wayland compositor of the machine's is found by chance.
        if (how.runtimeDir)
            env.push_back("XDG_RUNTIME_DIR=" + mRoot);
        env.insert(env.end(), how.video.begin(), how.video.end());
        if (const char* ubsan = std::getenv("UBSAN_OPTIONS"))
            env.push_back(std::string("UBSAN_OPTIONS=") + ubsan);
        // The leak check's suppressions hold for the game as for the tests;
        // which ones it used is not the game's output.
        const char* lsan = std::getenv("LSAN_OPTIONS");
        env.push_back("LSAN_OPTIONS=" + (lsan && *lsan ? std::string(lsan) + ":" : "") + "print_suppressions=0");
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string asanOptions = asan ? asan : "";
        if (!how.leakCheck)
            asanOptions += (asanOptions.empty() ? "" : ":") + std::string("detect_leaks=0");
        if (!asanOptions.empty())
            env.push_back("ASAN_OPTIONS=" + asanOptions);
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        const std::string program = how.wrapper ? how.wrapper : exe;
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        if (how.wrapper)
            argv.push_back(const_cast<char*>(exe.c_str()));
        argv.push_back(nullptr);
        const std::vector<int> ignored = how.ignored;
        const std::vector<int> closed = how.closed;
        sigset_t blocked;
        sigemptyset(&blocked);
        for (int signal : how.blocked)
            sigaddset(&blocked, signal);
        for (int signal : how.pending)
            sigaddset(&blocked, signal);
        const std::vector<int> pending = how.pending;

        mPid = fork();
        ASSERT_GE(mPid, 0);
        if (mPid == 0) {
            // Started from elsewhere: the game must find its folder itself.
            if (chdir("/") != 0)
                _exit(126);
            // A session of its own whose terminal is the one opened first.
            if (how.inTerminal && (setsid() < 0 || open(terminal, O_RDWR) < 0))
                _exit(124);
            // The game's own output goes beside it: its standard output, and
            // its errors with SDL's copy of the log.
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
                _exit(125);
            for (int fd : closed)
                close(fd);
            for (int signal : ignored) {
                struct sigaction ignore{};
                ignore.sa_handler = SIG_IGN;
                if (sigaction(signal, &ignore, nullptr) != 0)
                    _exit(123);
            }
            if (sigprocmask(SIG_BLOCK, &blocked, nullptr) != 0)
                _exit(122);
            for (int signal : pending) {
                if (kill(getpid(), signal) != 0)
                    _exit(121);
            }
            if (how.writeHold && !how.writeHold->InstallInChild())
                _exit(120);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        if (how.writeHold) {
            ASSERT_TRUE(how.writeHold->Supervise(std::chrono::seconds(60))) << "the game's writes can't be watched";
        }
    }

    // Waits until the log holds line (or the process ends); true when found.
    // The bound (ten minutes) only stops a game that hangs.
    bool WaitForLine(const std::string& logPath, const std::string& line)
    {
        for (int i = 0; i < 12000; ++i) {
            if (ReadTextFile(logPath).find(line + "\n") != std::string::npos)
                return true;
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                mStatus = status;
                return ReadTextFile(logPath).find(line + "\n") != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The exit code of the process, or 128 + the signal that ended it.
    static int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

    int StopAndWait(int signal)
    {
        if (mPid <= 0)
            return mStatus >= 0 ? ExitCode(mStatus) : -1;
        if (mTerminal >= 0) {
            close(mTerminal);
            mTerminal = -1;
        } else {
            kill(mPid, signal);
        }
        int status = 0;
        waitpid(mPid, &status, 0);
        mPid = -1;
        return ExitCode(status);
    }

    // Sends the signal and waits for the end: the exit code, or -1 when the
    // game did not end within steps of 50 ms (it is killed then; the bound
    // only stops a game that hangs).
    int SignalAndWait(int signal, int steps)
    {
        kill(mPid, signal);
        for (int step = 0; step < steps; ++step) {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                return ExitCode(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
        return -1;
    }

    // Waits for the process to end by itself: its exit code, or -1 when it
    // has not ended within the bound (ten minutes, only a game that hangs).
    int WaitForExit()
    {
        if (mPid <= 0)
            return mStatus >= 0 ? ExitCode(mStatus) : -1;
        for (int i = 0; i < 12000; ++i) {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                mStatus = status;
                return ExitCode(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    std::string OutputPath() const { return mRoot + "/output.txt"; }
    std::string ErrorsPath() const { return mRoot + "/errors.txt"; }
    // What the game wrote to its standard output and its errors.
    std::string Output() const { return ReadTextFile(OutputPath()) + ReadTextFile(ErrorsPath()); }

    std::string mRoot;
    std::string mRun;
    std::string mData;
    pid_t mPid = -1;
    // The wait status of a process seen ending while its line was waited
    // for; -1 while none was.
    int mStatus = -1;
    int mTerminal = -1;
};
