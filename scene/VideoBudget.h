#pragma once
// The memory the open videos of one room may hold together. Every video
// object keeps a decoder and a frame of its own while its video is open, so a
// room naming one small clip from thousands of objects would hold gigabytes;
// a video that would pass the room's budget is left out (stays closed, as a
// file that can't be opened does) and the first one is logged.
#include <cstddef>
#include <string>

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

private:
    std::size_t mHeld = 0;
    int mLeftOut = 0;
};
