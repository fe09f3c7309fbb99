/*
 * Lets tests play a RoomHost through SDL's event queue. A work folder first sets the current
 * directory and starts video; the driver then pushes mouse and key events and runs frames of 1/60
 * second, in which the host polls them. What happened is read from the host's log or from captured
 * pixels. The last two functions take a state file apart into blocks and put it together again.
 */
#include "RoomHostDriver.h"

#include <SDL_image.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

HostWorkFolder::~HostWorkFolder()
{
    Leave();
}

void HostWorkFolder::Enter(const std::vector<std::string>& assetLinks)
{
    // Saved before anything else: a non-empty mOldCwd is what tells Leave that there is a
    // directory to return to.
    mOldCwd = fs::current_path().string();
    mWork = mHome.Path() + "/work";
    fs::create_directories(mWork + "/assets");
    const fs::path source = fs::path(RZ_SOURCE_DIR) / "assets";
    for (const std::string& link : assetLinks) {
        // An empty entry links the whole asset folder and has to stand alone: remove fails on a
        // directory that already holds links, and a later entry would be created through the link,
        // inside the source tree.
        if (link.empty()) {
            fs::remove(mWork + "/assets");
            fs::create_directory_symlink(source, mWork + "/assets");
            continue;
        }
        const fs::path to = fs::path(mWork) / "assets" / link;
        fs::create_directories(to.parent_path());
        fs::create_directory_symlink(source / link, to);
    }
    fs::current_path(mWork);
    StartVideo();
}

void HostWorkFolder::EnterSourceTree()
{
    mOldCwd = fs::current_path().string();
    fs::current_path(RZ_SOURCE_DIR);
    StartVideo();
}

// Can be called twice: the cleared path makes the destructor's call do nothing after an explicit
// one.
void HostWorkFolder::Leave()
{
    if (mOldCwd.empty())
        return;
    fs::current_path(mOldCwd);
    mOldCwd.clear();
}

void HostWorkFolder::StartVideo()
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // Pumping first brings pending system events into the queue, so the flush drops them too and a
    // test starts without stray input.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void RoomHostDriver::Frames(int n)
{
    // The assertion leaves this function at the first false, so a test that expects the run to end
    // has to call RunFrame itself.
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(mHost.RunFrame(1.0f / 60.0f));
}

void RoomHostDriver::Move(int x, int y)
{
    Motion(x, y);
    Frames(1);
}

// Press and release fall in separate frames, so the room is updated once with the button down.
void RoomHostDriver::Press(int x, int y, int after)
{
    Button(SDL_MOUSEBUTTONDOWN, x, y);
    Frames(1);
    Button(SDL_MOUSEBUTTONUP, x, y);
    Frames(after);
}

void RoomHostDriver::Click(int x, int y, int after)
{
    Motion(x, y);
    Press(x, y, after);
}

void RoomHostDriver::Drag(int x0, int y0, int x1, int y1, int steps, int after)
{
    Motion(x0, y0);
    Button(SDL_MOUSEBUTTONDOWN, x0, y0);
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the end: from 100 to 200
        // in 3 steps gives 133, 166, 200.
        Motion(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, SDL_BUTTON_LMASK);
        Frames(1);
    }
    Button(SDL_MOUSEBUTTONUP, x1, y1);
    Frames(after);
}

void RoomHostDriver::RightClick(int x, int y)
{
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button = SDL_MouseButtonEvent{type, 0, 0, 0, SDL_BUTTON_RIGHT, 0, 1, 0, x, y};
        Push(e);
    }
    Frames(1);
}

void RoomHostDriver::Key(SDL_Keycode key)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    Push(e);
    e.type = SDL_KEYUP;
    Push(e);
    Frames(1);
}

bool RoomHostDriver::Logged(const std::string& line) const
{
    const std::vector<std::string>& log = mHost.Log();
    return std::find(log.begin(), log.end(), line) != log.end();
}

// Clears the whole log, including lines the filter turned down.
std::vector<std::string> RoomHostDriver::TakeLog(const std::function<bool(const std::string&)>& keep)
{
    std::vector<std::string> out;
    for (const std::string& line : mHost.Log())
        if (keep(line))
            out.push_back(line);
    mHost.ClearLog();
    return out;
}

// Rows are 1366 pixels wide: x 10, y 2 is index 2742.
uint32_t RoomHostDriver::PixelOf(const std::vector<uint32_t>& frame, int x, int y)
{
    return frame.at(static_cast<size_t>(y) * 1366 + static_cast<size_t>(x));
}

std::vector<TBufferBin> StateFileBlocks(const std::vector<uint8_t>& file)
{
    if (file.size() < 4)
        return {};
    TBufferBin whole;
    for (size_t i = 4; i < file.size(); ++i)
        whole.WriteByte(file[i]);
    // The check value is stored lowest byte first: 78 56 34 12 reads as 0x12345678. A short file,
    // a wrong check or a broken block all give an empty list.
    uint32_t check = 0;
    for (int i = 0; i < 4; ++i)
        check |= static_cast<uint32_t>(file[static_cast<size_t>(i)]) << (8 * i);
    if (whole.Crc(kSaveCrcSeed) != check)
        return {};
    std::vector<TBufferBin> blocks;
    while (!whole.IsReadAtEnd()) {
        TBufferBin block;
        if (!whole.ReadBuffer(block))
            return {};
        blocks.push_back(block);
    }
    return blocks;
}

// The inverse of StateFileBlocks. The check is computed anew, so a test can alter a block and
// still get a file whose check matches.
std::vector<uint8_t> StateFileOf(const std::vector<TBufferBin>& blocks)
{
    TBufferBin data;
    for (const TBufferBin& block : blocks)
        data.WriteBuffer(block);
    const uint32_t check = data.Crc(kSaveCrcSeed);
    std::vector<uint8_t> file;
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<uint8_t>(check >> (8 * i)));
    file.insert(file.end(), data.Data().begin(), data.Data().end());
    return file;
}
