#include "engine/process/LinkOpening.h"

#include "engine/files/Log.h"
#include "engine/work/ThreadStart.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

struct TLinkOpening::End
{
    std::mutex mutex;
    bool ended = false;
    // As waitpid gives it; -1 when the end was seen but not its status.
    int status = -1;
    std::chrono::steady_clock::time_point at;
};

namespace {

// Spawn settings of the opener, let go however the start goes.
class SpawnSettings
{
public:
    SpawnSettings()
    {
        posix_spawn_file_actions_init(&mActions);
        posix_spawnattr_init(&mAttr);
    }
    ~SpawnSettings()
    {
        posix_spawnattr_destroy(&mAttr);
        posix_spawn_file_actions_destroy(&mActions);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    // 0, or the error that kept a setting from being made.
    int Prepare()
    {
        int error = 0;
        // The browser's chatter is not the game's to show, nor the
        // terminal's input the browser's to read.
        for (int fd = 0; fd <= 2 && error == 0; ++fd)
            error = posix_spawn_file_actions_addopen(&mActions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
        // Whatever else the game holds open (the user folder's lock, the
        // display's connection, files of its own or of a library that
        // forgot close-on-exec) stays the game's.
        if (error == 0)
            error = posix_spawn_file_actions_addclosefrom_np(&mActions, 3);
        sigset_t none;
        sigemptyset(&none);
        if (error == 0)
            error = posix_spawnattr_setsigmask(&mAttr, &none);
        // A session of its own: a Ctrl+C or a hang-up meant for the game
        // does not close the browser.
        if (error == 0)
            error = posix_spawnattr_setflags(&mAttr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
        return error;
    }

    const posix_spawn_file_actions_t* Actions() const { return &mActions; }
    const posix_spawnattr_t* Attr() const { return &mAttr; }

private:
    posix_spawn_file_actions_t mActions;
    posix_spawnattr_t mAttr;
};

std::string DescribeEnd(int status)
{
    if (status < 0)
        return "ended, and its status could not be read (another waiter took it)";
    if (WIFEXITED(status))
        return "ended with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "was ended by signal " + std::to_string(WTERMSIG(status));
    return "ended";
}

// A duration as the log gives it: seconds with one decimal.
std::string Seconds(std::chrono::steady_clock::duration duration)
{
    const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count() / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

} // namespace

std::shared_ptr<TLinkOpening> TLinkOpening::Start(const std::string& text, const std::string& program,
                                                  std::chrono::milliseconds answerTime)
{
    SpawnSettings settings;
    int error = settings.Prepare();
    pid_t pid = 0;
    if (error == 0) {
        std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(text.c_str()), nullptr};
        error = posix_spawnp(&pid, program.c_str(), settings.Actions(), settings.Attr(), argv.data(), environ);
    }
    if (error != 0) {
        auto failed = std::make_shared<TLinkOpening>(Outcome::Failed);
        TLog::Instance()->Printf("no web browser answered for \"%s\": %s can't be started (%s)", text.c_str(),
                                 program.c_str(), std::strerror(error));
        return failed;
    }
    return std::shared_ptr<TLinkOpening>(new TLinkOpening(text, program, pid, answerTime));
}

TLinkOpening::TLinkOpening(Outcome known)
    : mOutcome(known)
{
}

TLinkOpening::TLinkOpening(std::string text, std::string program, pid_t pid, std::chrono::milliseconds answerTime)
    : mText(std::move(text)),
      mProgram(std::move(program)),
      mPid(pid),
      mStarted(std::chrono::steady_clock::now()),
      mAnswerTime(answerTime),
      mEnd(std::make_shared<End>())
{
    // The waiting thread takes no signal: those sent to the game reach the
    // threads that handle them.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    std::thread waiting;
    const std::string refused = TryStartThread(waiting, [end = mEnd, pid] {
        int status = 0;
        pid_t reaped = 0;
        do {
            reaped = ::waitpid(pid, &status, 0);
        } while (reaped < 0 && errno == EINTR);
        std::lock_guard<std::mutex> lock(end->mutex);
        end->ended = true;
        end->status = reaped == pid ? status : -1;
        end->at = std::chrono::steady_clock::now();
    });
    if (refused.empty()) {
        waiting.detach();
    } else {
        // No thread to wait with: the opener is left to run, unwatched and
        // unreaped until the game ends; a browser may still come.
        TellThreadRefused("watching a link's opener", "the opener runs unwatched until the game ends", refused);
        TLog::Instance()->Printf("%s for \"%s\" runs unwatched", mProgram.c_str(), mText.c_str());
        mOutcome = Outcome::Unknown;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TLinkOpening::~TLinkOpening() = default;

TLinkOpening::Outcome TLinkOpening::Check()
{
    if (mOutcome != Outcome::Waiting || !mEnd)
        return mOutcome;
    bool ended = false;
    int status = 0;
    std::chrono::steady_clock::time_point at;
    {
        std::lock_guard<std::mutex> lock(mEnd->mutex);
        ended = mEnd->ended;
        status = mEnd->status;
        at = mEnd->at;
    }
    if (ended) {
        const std::string why = DescribeEnd(status) + " after " + Seconds(at - mStarted);
        // An end whose status the game could not read says nothing either
        // way.
        if (status < 0)
            Settle(Outcome::Unknown, why);
        else if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            Settle(Outcome::Opened, why);
        else
            Settle(Outcome::Failed, why);
    } else if (!mLateSaid && std::chrono::steady_clock::now() - mStarted > mAnswerTime) {
        // Either a browser it started and waits for, or a search for one
        // that takes long: only its end tells which.
        mLateSaid = true;
        TLog::Instance()->Printf("still opening \"%s\": %s runs on after %s; its end tells whether a browser took it",
                                 mText.c_str(), mProgram.c_str(), Seconds(mAnswerTime).c_str());
    }
    return mOutcome;
}

void TLinkOpening::Settle(Outcome outcome, const std::string& why)
{
    mOutcome = outcome;
    if (outcome == Outcome::Failed)
        TLog::Instance()->Printf("no web browser answered for \"%s\": %s %s", mText.c_str(), mProgram.c_str(),
                                 why.c_str());
    else if (outcome == Outcome::Unknown)
        TLog::Instance()->Printf("not known whether a web browser took \"%s\": %s %s", mText.c_str(),
                                 mProgram.c_str(), why.c_str());
    else
        TLog::Instance()->Printf("opened \"%s\": %s %s", mText.c_str(), mProgram.c_str(), why.c_str());
}
