#pragma once
// What the end-to-end tests need to play a room through the room host: a
// working folder for it, and a driver that pushes real SDL events into SDL's
// queue, steps the host's frame loop at a fixed step and reads back what it
// logged and drew.
#include "RoomHost.h"

#include "engine/files/BufferBin.h"
#include "gui/support/SdlEvents.h"
#include "support/TestEnv.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A temporary user folder and a current folder for a room host. Enter and
// EnterSourceTree start SDL's video and empty its queue; Leave (also on
// destruction) restores the folder that was current before.
class HostWorkFolder
{
public:
    HostWorkFolder() = default;
    ~HostWorkFolder();
    HostWorkFolder(const HostWorkFolder&) = delete;
    HostWorkFolder& operator=(const HostWorkFolder&) = delete;

    // A fresh "work" folder under the user folder becomes current; its
    // assets/ links the named folders of the game's own assets (relative to
    // assets/; "" links the whole of it).
    void Enter(const std::vector<std::string>& assetLinks);
    // The game's source tree becomes current, its assets as they are.
    void EnterSourceTree();
    void Leave();

    const std::string& Path() const { return mWork; }
    const TempDataHome& Home() const { return mHome; }

private:
    void StartVideo();

    TempDataHome mHome;
    std::string mOldCwd;
    std::string mWork;
};

class RoomHostDriver : public SdlEventDriver
{
public:
    explicit RoomHostDriver(RoomHost& host) : mHost(host) {}

    // Steps the host's frame loop n times by 1/60 s.
    void Frames(int n);
    // The pointer moves to (x, y), then one frame.
    void Move(int x, int y);
    // The left button goes down at (x, y), a frame, it goes up, then `after`
    // frames. The pointer is not moved first.
    void Press(int x, int y, int after = 1);
    // The pointer moves to (x, y), then a press there.
    void Click(int x, int y, int after = 1);
    // The left button goes down at (x0, y0), the pointer moves to (x1, y1)
    // over `steps` frames with the button held, and it goes up there; then
    // `after` frames.
    void Drag(int x0, int y0, int x1, int y1, int steps = 8, int after = 1);
    // The right button goes down and up at the pointer (the host drops the
    // tool it holds), then one frame.
    void RightClick(int x, int y);
    // A key goes down and up, then one frame.
    void Key(SDL_Keycode key);

    bool Logged(const std::string& line) const;
    // The log lines kept by `keep`; the log is cleared.
    std::vector<std::string> TakeLog(const std::function<bool(const std::string&)>& keep);

    // A pixel of a captured frame (0xAARRGGBB, design size).
    static uint32_t PixelOf(const std::vector<uint32_t>& frame, int x, int y);
    // The pixel of a fresh capture.
    uint32_t Pixel(int x, int y) { return PixelOf(mHost.Capture(), x, y); }

    using SdlEventDriver::FlushEvents;

private:
    RoomHost& mHost;
};

// A room host's state file taken apart and put together again, so that a
// test can edit one of its blocks behind a good check value: the room's
// block, each kept tool's, then the player's tools.
// The blocks of the file's bytes; empty when they are not blocks behind a
// check value.
std::vector<TBufferBin> StateFileBlocks(const std::vector<uint8_t>& file);
// The bytes of a state file holding the blocks.
std::vector<uint8_t> StateFileOf(const std::vector<TBufferBin>& blocks);
