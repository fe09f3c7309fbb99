#pragma once
// Tells on stderr a display that keeps the game waiting without a word
// (engine/display/DisplaySilence.h): a thread of its own, from before SDL connects
// until the start's steps are done, says its line once the display has been
// silent for the given time, and again only after the display has answered
// and gone silent once more. The waits go on: a stalled link may still
// answer.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class TDisplaySilence;

class TDisplaySilenceWatch
{
public:
    // Watches the process's measure.
    TDisplaySilenceWatch(std::chrono::milliseconds after, std::string line);
    // Watches the given measure (tests).
    TDisplaySilenceWatch(const TDisplaySilence& silence, std::chrono::milliseconds after, std::string line);
    ~TDisplaySilenceWatch();
    TDisplaySilenceWatch(const TDisplaySilenceWatch&) = delete;
    TDisplaySilenceWatch& operator=(const TDisplaySilenceWatch&) = delete;

private:
    void Run();

    const TDisplaySilence& mSilence;
    const std::chrono::milliseconds mAfter;
    const std::string mLine;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mStop = false;
    std::thread mThread;
};
