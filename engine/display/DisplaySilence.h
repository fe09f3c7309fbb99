#pragma once
// How long the display has kept the game waiting without a word. Every wait
// of the process for the X server (the connection's setup, each reply,
// each event waited for, whoever asks: Xlib, SDL, the GL driver) passes
// through libxcb's calls that the program defines over libxcb's own
// (engine/display/DisplayLoss.cpp, engine/display/XcbWaits.cpp); each notes here when it
// begins and when it comes back (TDisplayWait). The display is silent while
// a wait is outstanding and nothing has come back since that wait began or
// since the last answer, whichever is later: a display that answers every
// wait late is slow, not silent.
#include <atomic>
#include <chrono>

class TDisplaySilence
{
public:
    using Clock = std::chrono::steady_clock;

    // A wait for the display begins.
    void Asked(Clock::time_point now);
    // A wait came back (an answer, an error, or the connection's end).
    void Answered(Clock::time_point now);

    struct Spell
    {
        // A wait is outstanding.
        bool waiting = false;
        // Since when nothing has come back (meaningful while waiting).
        Clock::time_point since{};
    };
    Spell Now() const;
    // How many waits have come back so far: unchanged while the display
    // answers nothing.
    unsigned Answers() const;

private:
    std::atomic<unsigned> mAnswers{0};
    std::atomic<int> mWaiting{0};
    std::atomic<Clock::rep> mSince{0};
};

// The process's measure, kept by libxcb's calls.
TDisplaySilence& DisplaySilence();

// One wait for the display, for the measure: from its making to its end.
class TDisplayWait
{
public:
    TDisplayWait();
    ~TDisplayWait();
    TDisplayWait(const TDisplayWait&) = delete;
    TDisplayWait& operator=(const TDisplayWait&) = delete;
};
