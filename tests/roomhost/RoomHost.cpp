/*
 * Plays one room in a window. SDL events become input messages, which the host's own keys and back
 * control look at before the room gets the mouse. The room answers through the listener methods:
 * each report becomes a log line, and some also act on the room's objects or on the tool in hand.
 * Open sets up the window, renderer and scene services that LoadRoom and RunFrame then work with.
 * The held tool is a plain pointer shared by input, drawing, the inventory cell and the room, so
 * the order of steps in a frame and in the destructor matters.
 */
#include "RoomHost.h"

#include "engine/app/EngineGlobals.h"
#include "engine/app/InputTranslation.h"
#include "engine/app/Messages.h"
#include "engine/images/Renderer.h"
#include "engine/motion/TrajectoryLibrary.h"
#include "gui/GuiStartup.h"
#include "gui/fonts/FontTable.h"
#include "scene/Object.h"
#include "scene/GameSpaceRegistry.h"
#include "scene/Room.h"
#include "scene/SceneStartup.h"
#include "sound/SoundManager.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

// Joins the names with commas for one log line: targets a and b give "a,b", an empty list gives
// empty text. The comma depends on the text so far, not on the position in the list.
std::string Names(const std::vector<TReactionTarget>& list)
{
    std::string text;
    for (const TReactionTarget& target : list) {
        if (!text.empty())
            text += ",";
        text += target.object;
    }
    return text;
}

std::string Names(const std::vector<std::string>& list)
{
    std::string text;
    for (const std::string& name : list)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

// A null object is logged as "-", so a report's line keeps the same number of words with or
// without an object.
std::string IdOf(const TObject* object)
{
    return object ? object->name : std::string("-");
}

std::string IdOf(const TGameSpace* space)
{
    return space ? space->mName : std::string("-");
}

} // namespace

RoomHost::RoomHost() = default;

// Takes things down in the reverse of their dependence. The panel and the registry entry are
// pointers to members of this host, so they are withdrawn first; the room then goes while the
// scene services, fonts and renderer still exist. The held tool may live in mOwnTools, so the
// pointer is cleared before that list.
RoomHost::~RoomHost()
{
    SetInventoryPanel(nullptr);
    if (mRoom)
        mRegistry.Remove(mRoom.get());
    mRoom.reset();
    mHeldTool = nullptr;
    mOwnTools.clear();
    // Set by Open once the window and renderer are made, so a host that was never opened, or whose
    // window failed, skips services it never started.
    if (mStarted) {
        SetCurrentUserInfo(nullptr);
        SetGameSpaceCommandHandler(nullptr);
        SetGameSpaceRegistry(nullptr);
        FreeSceneServices();
        FontTable::Destroy();
        if (TSoundManager::HasInstance())
            TSoundManager::DestroyInstance();
        // A texture belongs to its renderer and is gone with it, so this one has to be destroyed
        // first.
        if (mBackControlLook)
            SDL_DestroyTexture(mBackControlLook);
        DestroyRenderer();
        Globals().mWindow = nullptr;
    }
    // The window outlives the renderer that draws into it.
    if (mWindow)
        SDL_DestroyWindow(mWindow);
}

bool RoomHost::Open(bool visible)
{
    // X11 drops a click that arrives within a few milliseconds of the
    // window getting the focus. Without a window manager the focus comes
    // with the pointer, so the first click of a fresh start (often handled
    // in the same batch of events as the focus, while the first frames are
    // drawn) was lost. Every click counts here.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    EngineGlobals& g = Globals();
    const Uint32 flags = visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    mWindow = SDL_CreateWindow("room_host", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, g.mDesignWidth,
                               g.mDesignHeight, flags);
    if (!mWindow)
        return false;
    // CreateRenderer is handed no arguments, so the window and sizes are put into the globals
    // before it runs. The window has the design size, so real and design pixels are one to one and
    // both scales are 1.
    g.mWindow = mWindow;
    g.mRealResolutionWidth = g.mDesignWidth;
    g.mRealResolutionHeight = g.mDesignHeight;
    g.mScaleX = 1.0f;
    g.mScaleY = 1.0f;
    CreateRenderer();
    // Text objects draw with the game's bitmap fonts.
    LoadFontList();
    // From here on the destructor has services to free.
    mStarted = true;
    // The named paths rooms may follow, as the game reads them at start-up.
    GetTrajectoryLibrary()->Load("trajectories.dat");
    StartSceneServices();
    SetGameSpaceCommandHandler(this);
    mProfile = std::make_unique<THopaBaseUserInfo>();
    // The listener is set before the profile becomes the current one, so no pair added to the
    // current profile misses OnPairAdded.
    mProfile->mListener = this;
    SetCurrentUserInfo(mProfile.get());
    return true;
}

bool RoomHost::LoadRoom(const std::string& fileName)
{
    // Another room is another play: the hand is empty and the player keeps
    // no tool the room before gave (its own tools go with it).
    mHeldTool = nullptr;
    mPlayerTools.clear();
    // The registry was given the bare pointer, so the old room leaves it before the assignment
    // below destroys that room.
    if (mRoom)
        mRegistry.Remove(mRoom.get());
    mRoom = std::make_unique<TRoom>();
    // Set before LoadFile, so that whatever the room reports while it loads reaches the log too.
    mRoom->SetSceneListener(this);
    // Links (a map location's room) find the room by its name.
    mRegistry.Add(mRoom.get());
    SetGameSpaceRegistry(&mRegistry);
    mRoom->LoadFile(fileName);
    // On failure mRoom still holds the new, unloaded room, and it stays registered: callers go by
    // the return value, not by Room() being null.
    if (!mRoom->IsLoaded()) {
        Write("room not loaded " + fileName);
        return false;
    }
    mRoom->Activate(0);
    mRoom->mShown = true;
    mRoom->Show();
    // One row of one cell, which PlaceHeldTool fills each frame. The cell and the back rectangle
    // are ready before the panel is handed to the scene.
    mPanel.mFirstRow.assign(1, InventoryCell());
    PlaceBackControl();
    SetInventoryPanel(&mPanel);
    return true;
}

// Copies the hand into the inventory cell and the room, null included, so a tool that was dropped
// or used up disappears from both at the next call. Before LoadRoom has made the cell there is
// nothing to fill.
void RoomHost::PlaceHeldTool()
{
    if (mPanel.mFirstRow.empty())
        return;
    InventoryCell& cell = mPanel.mFirstRow.front();
    cell.tool = mHeldTool;
    cell.image.x = static_cast<float>(mMouseX);
    cell.image.y = static_cast<float>(mMouseY);
    if (mRoom)
        mRoom->mHeldTool = mHeldTool;
}

// Sends a line to the kept log, to the console and to the log file, the last two only when set.
// The file is opened and closed for every line, so the lines so far can be read while the host
// still runs.
void RoomHost::Write(const std::string& line)
{
    mLog.push_back(line);
    if (mEcho)
        std::cout << line << std::endl;
    if (!mLogPath.empty()) {
        std::ofstream out(mLogPath, std::ios::app);
        out << line << '\n';
    }
}

// Bundles a position with the tool in hand. The press field is 1 whichever message the record is
// made for; the room tells presses, releases and moves apart by the method called.
TMouseRecord RoomHost::MouseAt(int x, int y) const
{
    TMouseRecord mouse;
    mouse.x = x;
    mouse.y = y;
    mouse.press = 1;
    mouse.tool = mHeldTool;
    return mouse;
}

// Works in two stages: the switch serves the host's own keys, the quit message and the right
// button, then the mouse part passes left-button and move messages to the room. Without a room the
// second stage is skipped, so quitting works at any time.
void RoomHost::HandleMessage(const InputMessage& message)
{
    switch (message.type) {
    case kMsgQuit:
        Quit("window closed");
        break;
    case kMsgKeyDown:
        if (message.param == SDLK_ESCAPE) {
            Quit("Escape");
        } else if (message.param == SDLK_h && mRoom) {
            Write(std::string("hint ") + (mRoom->ShowHint() ? "1" : "0"));
        } else if (message.param == SDLK_w && !mStatePath.empty()) {
            SaveStateFile(mStatePath);
        } else if (message.param == SDLK_c && mRoom) {
            Write(std::string("close pocket ") + (mRoom->ClosePocket(false) ? "1" : "0"));
        } else if (message.param == SDLK_s) {
            GoBack("shown again");
        } else if (message.param == SDLK_t) {
            GiveToolBack();
        }
        break;
    case kMsgRightButton:
        // Only the hand is emptied. The tool's name stays in mPlayerTools, which is what lets T
        // give it back.
        if (message.param == 0 && mHeldTool) {
            Write("drop tool " + mHeldTool->GetName());
            mHeldTool = nullptr;
        }
        break;
    default:
        break;
    }
    if (!mRoom)
        return;
    const TMouseRecord mouse = MouseAt(message.x, message.y);
    mMouseX = message.x;
    mMouseY = message.y;
    // Checked before the room is asked, so a press on the control never reaches an object beneath
    // it. The flag then swallows the matching release wherever it happens: pressed at 1300, 40 and
    // released at 600, 400, the room sees neither.
    if (message.type == kMsgLeftDown && InBackControl(message.x, message.y)) {
        mBackPressed = true;
        GoBack("back: shown again");
        return;
    }
    if (message.type == kMsgLeftUp && mBackPressed) {
        mBackPressed = false;
        return;
    }
    // The room takes a double click as a release (below), so one on the control has to be stopped
    // here as well.
    if (message.type == kMsgDoubleClick && InBackControl(message.x, message.y))
        return;
    if (message.type == kMsgLeftDown) {
        const bool taken = mRoom->OnMouseDown(mouse);
        // A press at 640, 400 that the room takes logs "down 640 400 1"; the result text, if there
        // is one, is read after the call and so includes what this press left.
        Write("down " + std::to_string(mouse.x) + " " + std::to_string(mouse.y) + " " + (taken ? "1" : "0") +
              (mRoom->GetResultText().empty() ? "" : " text " + mRoom->GetResultText()));
    } else if (message.type == kMsgLeftUp || message.type == kMsgDoubleClick) {
        mRoom->OnMouseUp(mouse);
    } else if (message.type == kMsgMouseMove) {
        mRoom->OnMouseMove(mouse);
    }
}

// Only the first reason is logged. The current frame still runs to its end, and RunFrame then
// returns false.
void RoomHost::Quit(const char* why)
{
    if (!mQuit)
        Write(std::string("quit (") + why + ")");
    mQuit = true;
}

// Empties the queue, logging every command, also those the host doesn't play and those that arrive
// without a room. The delay is logged but not waited for.
void RoomHost::TakeQueuedCommands()
{
    TGameSpaceCommandQueue& queue = GameSpaceCommandQueue();
    while (!queue.empty()) {
        // Copied because pop_front destroys the original. It leaves the queue before it is played,
        // so a command queued meanwhile is picked up by this same loop.
        const GameSpaceCommand command = queue.front();
        queue.pop_front();
        Write("queued " + command.name + " " + std::to_string(command.delay) +
              (command.text.empty() ? "" : " " + command.text));
        // The host plays the commands that open and close pockets and give
        // found tools at once.
        if (!mRoom)
            continue;
        if (command.name == "closepocket" || command.name == "undoneclosepocket") {
            mRoom->ClosePocket(false);
        } else if (command.name == "findtool" && !UsedToolList().empty()) {
            // The tool to give is the last entry of the used-tool list; the check for an empty
            // list above is what makes back() valid.
            GiveTool(UsedToolList().back().tool, "list");
        }
    }
}

// One step of the host: all waiting input, then queued commands, tools, messages, the room's
// update and the drawing. A frame in which a quit arrives is still updated and shown before false
// is returned.
bool RoomHost::RunFrame(float dt)
{
    SDL_Event event;
    InputMessages messages;
    while (SDL_PollEvent(&event)) {
        // A quit request (SIGINT, SIGTERM, the last window closed) ends the
        // run as Escape does.
        if (event.type == SDL_QUIT)
            Quit("quit requested");
        // One event can yield several messages or none, and the list is reused, so it is cleared
        // before each translation.
        messages.clear();
        if (!TranslateSdlEvent(event, messages))
            continue;
        for (const InputMessage& message : messages)
            HandleMessage(ToDesignCoordinates(message));
    }
    // Runs after the input, so commands a click queued take effect in the same frame, and before
    // PlaceHeldTool, so a tool just given is in the cell and the room before they update.
    TakeQueuedCommands();
    PlaceHeldTool();
    if (mHeldTool)
        mHeldTool->Update(dt);
    // Named messages are delivered by the frame loop, as in the game.
    TMessageManager::Instance()->Update(dt);
    if (mRoom)
        mRoom->Update(dt);
    Draw();
    Present();
    return !mQuit;
}

void RoomHost::Draw()
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer)
        return;
    // Needed on every draw, because Capture leaves the renderer at scale 1.
    ApplyRenderScale();
    SDL_SetRenderDrawColor(renderer, 24, 26, 32, 255);
    SDL_RenderClear(renderer);
    if (!mRoom)
        return;
    // Drawn from back to front: the room's layers and top effect, the held tool over them, then
    // the HUD and the back control. Without a room the frame is just the clear colour.
    mRoom->DrawLayer0();
    mRoom->DrawLayer1();
    mRoom->DrawLayer2();
    mRoom->DrawTopEffect();
    if (mHeldTool) {
        const float px = static_cast<float>(mMouseX);
        const float py = static_cast<float>(mMouseY);
        mHeldTool->DrawAtPoint(px, py, 0.0f, 0.0f);
        mHeldTool->DrawOverlayAtPoint(px, py, 0.0f, 0.0f);
    }
    DrawHud();
    DrawBackControl();
}

void RoomHost::Present()
{
    if (SDL_Renderer* renderer = GetSDLRenderer())
        SDL_RenderPresent(renderer);
}

// Draws afresh and reads before any present, since SDL doesn't keep the back buffer's contents
// after one. Without a renderer the pixels stay 0.
std::vector<uint32_t> RoomHost::Capture()
{
    const EngineGlobals& g = Globals();
    std::vector<uint32_t> pixels(static_cast<size_t>(g.mDesignWidth) * static_cast<size_t>(g.mDesignHeight), 0);
    Draw();
    if (SDL_Renderer* renderer = GetSDLRenderer()) {
        SDL_RenderSetScale(renderer, 1.0f, 1.0f);
        // The pitch is in bytes: 1366 pixels of 4 bytes make 5464 a row.
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), g.mDesignWidth * 4);
    }
    return pixels;
}

bool RoomHost::SaveScreenshot(const std::string& path)
{
    std::vector<uint32_t> pixels = Capture();
    const EngineGlobals& g = Globals();
    // The surface only wraps the pixel vector, so the vector must outlive it, and freeing the
    // surface leaves the pixels alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), g.mDesignWidth, g.mDesignHeight, 32,
                                                              g.mDesignWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return false;
    const bool saved = SDL_SaveBMP(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

// Logs the whole list first, then applies the action to each target the room can find. Names it
// doesn't know are skipped silently, so a name in the log is no proof that an object changed.
template <class Apply>
void RoomHost::ApplyToObjects(const char* what, const std::vector<TReactionTarget>& list, Apply apply)
{
    Write(std::string(what) + " " + Names(list));
    if (!mRoom)
        return;
    for (const TReactionTarget& target : list) {
        if (TObject* object = mRoom->FindObjectById(target.object))
            apply(object);
    }
}

void RoomHost::OnSpaceFirstShown(TGameSpace* space)
{
    Write("first shown " + IdOf(space));
}

void RoomHost::OnSpaceShown(TGameSpace* space)
{
    Write("shown " + IdOf(space));
}

int RoomHost::OnSpaceHidden(TGameSpace* space)
{
    Write("hidden " + IdOf(space));
    return 0;
}

void RoomHost::OnSpaceCompleted(TGameSpace* space)
{
    Write("completed " + IdOf(space));
}

void RoomHost::ActivateObjects(const std::vector<TReactionTarget>& list)
{
    ApplyToObjects("activate", list, [](TObject* o) { o->Activate(); });
}

void RoomHost::DeactivateObjects(const std::vector<TReactionTarget>& list)
{
    ApplyToObjects("deactivate", list, [](TObject* o) { o->Deactivate(); });
}

void RoomHost::ShowObjects(const std::vector<TReactionTarget>& list)
{
    ApplyToObjects("show", list, [](TObject* o) { o->SetVisible(true); });
}

void RoomHost::HideObjects(const std::vector<TReactionTarget>& list)
{
    ApplyToObjects("hide", list, [](TObject* o) { o->SetVisible(false); });
}

void RoomHost::LockObjects(const std::vector<TReactionTarget>& list)
{
    ApplyToObjects("lock", list, [](TObject* o) { o->Lock(); });
}

void RoomHost::UnlockObjects(const std::vector<TReactionTarget>& list)
{
    ApplyToObjects("unlock", list, [](TObject* o) { o->Unlock(); });
}

void RoomHost::OnAddTasks(const std::vector<std::string>& list)
{
    Write("tasks+ " + Names(list));
}

void RoomHost::OnRemoveTasks(const std::vector<std::string>& list)
{
    Write("tasks- " + Names(list));
}

// Only logged, like the two lists after it: no object of the room is touched, unlike with the
// lists that go through ApplyToObjects.
void RoomHost::AddObjects(const TNameList& list)
{
    Write("aobj " + Names(list));
}

void RoomHost::RemoveObjects(const TNameList& list)
{
    Write("robj " + Names(list));
}

void RoomHost::ChangeObjects(const TNameList& list)
{
    Write("cobj " + Names(list));
}

void RoomHost::OnEffList(const std::vector<TReactionTarget>& list, TObject* object)
{
    Write("eff " + IdOf(object) + " " + Names(list));
    // An effect list starts the effectors of the objects it names.
    if (!mRoom)
        return;
    for (const TReactionTarget& target : list) {
        if (TObject* named = mRoom->FindObjectById(target.object))
            named->EffectorStart();
    }
}

// Unlike OnEffList, this one starts no effectors and is only logged.
void RoomHost::OnEffsList(const std::vector<TReactionTarget>& list, TObject* object)
{
    Write("effs " + IdOf(object) + " " + Names(list));
}

// Gives every tool of the result at once, in the list's order and with the object named as the
// giver; the delay is ignored.
void RoomHost::OnToolUseDone(const std::vector<TToolUse>& result, TObject* object, float delay)
{
    static_cast<void>(delay);
    for (const TToolUse& use : result)
        GiveTool(use.tool, IdOf(object));
}

void RoomHost::OnObjectHoverEnter(TObject* object, const TMouseRecord& mouse)
{
    static_cast<void>(mouse);
    Write("enter " + IdOf(object));
}

void RoomHost::OnObjectHoverLeave(TObject* object, const TMouseRecord& mouse)
{
    static_cast<void>(mouse);
    Write("leave " + IdOf(object));
}

void RoomHost::OnObjectPressed(TObject* object, const TMouseRecord& mouse)
{
    static_cast<void>(mouse);
    Write("pressed " + IdOf(object));
}

// The host doesn't follow the request to another room; the log line is all that comes of it.
void RoomHost::OnEnterRoom(const std::string& room, TGameSpace* space, bool flag)
{
    static_cast<void>(space);
    static_cast<void>(flag);
    Write("enter room " + room);
}

void RoomHost::OnEnterRoomXo(const std::string& room, TGameSpace* space)
{
    static_cast<void>(space);
    Write("enter roomxo " + room);
}

void RoomHost::OnItemFound(TObject* object, TGameSpace* room)
{
    static_cast<void>(room);
    Write("found " + IdOf(object));
}

void RoomHost::OnItemMissed(TObject* object, TGameSpace* room)
{
    static_cast<void>(room);
    Write("missed " + IdOf(object));
}

void RoomHost::OnItemInteraction(TObject* object, TGameSpace* room)
{
    static_cast<void>(room);
    Write("interaction " + IdOf(object));
}

// A tool other than the catcher is used up by being applied: its name leaves the player's list, so
// T can't bring it back, and the hand is emptied if it held that very tool.
void RoomHost::OnToolApplied(TGameSpace* room, TObject* object, TTool* tool)
{
    static_cast<void>(room);
    Write("tool applied " + (tool ? tool->GetName() : std::string("-")) + " on " + IdOf(object));
    // The catcher stays in hand: it catches one ghost after another.
    if (tool && tool->GetKind() == TTool::kKindGhostCatcher)
        return;
    if (tool) {
        const std::string name = tool->GetName();
        // Takes out every entry of that name, should the list hold it twice.
        mPlayerTools.erase(std::remove(mPlayerTools.begin(), mPlayerTools.end(), name), mPlayerTools.end());
    }
    if (tool == mHeldTool)
        mHeldTool = nullptr;
}

// Logs the name passed beside the command, not the command's own. Nothing is played here; that
// happens only for commands taken from the queue.
void RoomHost::OnGameSpaceCommand(GameSpaceCommand command, std::string name)
{
    Write("command " + name + (command.text.empty() ? "" : " " + command.text));
}

void RoomHost::OnPairAdded(const std::string& key, const std::string& value)
{
    Write("pair " + key + " " + value);
}
