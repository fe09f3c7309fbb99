#pragma once
// A page or document handed to the desktop's opener ("xdg-open"), and what
// came of it. The opener is started directly with the text as its one
// argument (no shell ever reads the text), in a session of its own, with
// nothing of the game's but its environment: no open file of the game (its
// standard streams lead to /dev/null) and no blocked signal. Whether a
// browser took the page is learnt from the opener's own end, whenever it
// comes: it ends with a failure when it finds nothing to open the page with
// (at once, or after trying browsers for a while), ends well once a browser
// has it, or stays while the browser it started runs. The frame is never
// held up for it: a thread of its own waits for the opener's end and reaps
// it, so no finished opener is left behind, and the main thread only looks.
#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>

class TLinkOpening
{
public:
    enum class Outcome
    {
        Waiting, // the opener runs: still looking, or a browser it waits for
        Opened,  // it ended well
        Failed,  // it could not start, or ended with a failure
        Unknown, // it ended, but its status could not be read (taken by
                 // another waiter), or it could not be watched
    };

    // The opener's usual time to answer. One that runs longer is said so
    // in the log once; its end still decides.
    static constexpr std::chrono::milliseconds kAnswerTime{10000};

    // Starts program (looked for in PATH) with text as its one argument.
    static std::shared_ptr<TLinkOpening> Start(const std::string& text, const std::string& program = "xdg-open",
                                               std::chrono::milliseconds answerTime = kAnswerTime);
    // An opening whose outcome (Opened or Failed) is known without a
    // program started.
    explicit TLinkOpening(Outcome known);
    ~TLinkOpening();
    TLinkOpening(const TLinkOpening&) = delete;
    TLinkOpening& operator=(const TLinkOpening&) = delete;

    // Where the opening stands; logs once when the outcome is known, and
    // once when the opener outlives its answer time. For the main thread.
    Outcome Check();
    // The opener's process id; 0 when none was started.
    pid_t Pid() const { return mPid; }

private:
    struct End;
    TLinkOpening(std::string text, std::string program, pid_t pid, std::chrono::milliseconds answerTime);
    void Settle(Outcome outcome, const std::string& why);

    std::string mText;
    std::string mProgram;
    pid_t mPid = 0;
    std::chrono::steady_clock::time_point mStarted;
    std::chrono::milliseconds mAnswerTime{0};
    bool mLateSaid = false;
    Outcome mOutcome = Outcome::Waiting;
    // Shared with the thread that waits for the opener's end.
    std::shared_ptr<End> mEnd;
};
