#pragma once
// The watch of the video driver's first work: the renderer's making and the
// first frame shown. A GL driver that draws with threads of its own (Mesa's
// llvmpipe) waits for ever, inside the first frame, for a thread the system
// refused it; no limit the game can read beforehand foretells every such
// refusal (engine/work/ThreadRoom.h). While a TDriverWait lives on the main
// thread, a thread of the watch's own looks at it every tenth of a second:
// a main thread that neither worked (its processor time unchanged) nor
// waited on the display for kPatience in all ends the game, with one line in
// the log and on stderr saying so, and exit code 1 (0 when a quit signal
// came meanwhile: the quit asked for). Nothing was played yet, and nothing
// is left to save. Once the first frame is shown (EndDriverWatch) nothing
// is watched and the thread ends.
#include <chrono>
#include <string>

class TDriverWait
{
public:
    static constexpr std::chrono::seconds kPatience{10};

    // what names the work for the line ("making the renderer").
    explicit TDriverWait(const char* what);
    ~TDriverWait();
    TDriverWait(const TDriverWait&) = delete;
    TDriverWait& operator=(const TDriverWait&) = delete;
};

// The first frame was shown: the watch ends (a TDriverWait after it
// watches nothing).
void EndDriverWatch();
// The line the watch ends the game with.
std::string DriverHeldLine(const char* what, std::chrono::seconds held);
