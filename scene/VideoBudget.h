#pragma once
// The memory the open videos of one room may hold together. Every video
// object keeps a decoder and a frame of its own while its video is open, so a
// room naming one small clip from thousands of objects would hold gigabytes;
// a video that would pass the room's budget is left out (stays closed, as a
// file that can't be opened does) and the first one is logged.
//
// The budget also remembers, for the room's load (from its activation on),
// every clip that could not be opened and what a clip it left out would
// hold, so that thousands of objects naming one such clip read it once: the
// others are answered from what was learnt, without reading the file again.
#include <cstddef>
#include <map>
#include <string>

class TVideoWindow;

// The bytes the open videos of a room hold together, as the decoder
// estimates them (TVideoWindow::HeldBytes).
constexpr std::size_t kMaxRoomVideoBytes = std::size_t{64} << 20;

class TVideoBudget
{
public:
    std::size_t Left() const { return mHeld < kMaxRoomVideoBytes ? kMaxRoomVideoBytes - mHeld : 0; }
    std::size_t Held() const { return mHeld; }
    void Take(std::size_t bytes) { mHeld += bytes; }
    void Give(std::size_t bytes) { mHeld -= bytes < mHeld ? bytes : mHeld; }
    // A video that would hold `bytes` was left out of the room of that file;
    // the first is logged.
    void LeftOut(const std::string& roomFile, const std::string& video, std::size_t bytes);
    int LeftOutCount() const { return mLeftOut; }

    // How opening a clip went.
    enum class Opening {
        Opened,      // the window plays it
        LeftOut,     // it would pass what is left of the budget
        Failed,      // it could not be opened, found now
        FailedBefore // it could not be opened, as this load found before
    };
    // Opens the clip in the window within what is left, unless this load
    // already found that it can't be opened or doesn't fit; rate gets the
    // window's answer (0 unless Opened). Whatever the window could not open,
    // and what a clip left out would hold, is remembered.
    Opening Open(TVideoWindow& window, const std::string& clip, const std::string& roomFile, float& rate);
    // A new load of the room: what was learnt of its clips is forgotten, and
    // the next clip left out is logged again.
    void Forget();

private:
    std::size_t mHeld = 0;
    int mLeftOut = 0;
    // Clip name -> what it would hold (a clip left out), or 0 for a clip
    // that could not be opened.
    std::map<std::string, std::size_t> mKnownClips;
};
