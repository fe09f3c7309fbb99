#pragma once
// A window that plays one room: it forwards the mouse (with the tool the room
// gave, if any) to the room, updates and draws all its layers, applies the
// object lists the room reports and logs every report, flag, state, profile
// pair and command it receives. The room_host program runs it; end-to-end
// tests drive it with real SDL events.
#include "engine/app/InputMessage.h"
#include "engine/files/UserInfoBase.h"
#include "scene/GameSpaceCommand.h"
#include "scene/GameSpaceListener.h"
#include "scene/GameSpaceRegistry.h"
#include "scene/InventoryPanel.h"
#include "scene/Tool.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBaseBuffer;
class TRoom;
struct SDL_Window;

class RoomHost : public TGameSpaceListener, public TGameSpaceCommandHandler, public TBaseUserInfoListener
{
public:
    RoomHost();
    ~RoomHost() override;
    RoomHost(const RoomHost&) = delete;
    RoomHost& operator=(const RoomHost&) = delete;

    // Opens the window (design size 1366 x 768) and starts the services the
    // scene needs; false when SDL can't make the window.
    bool Open(bool visible);
    // Loads, activates and shows the room; false when nothing was loaded.
    bool LoadRoom(const std::string& fileName);
    // Drains SDL's events, updates by dt seconds and draws. False once
    // Escape was pressed, the window closed or a quit requested (SIGINT).
    bool RunFrame(float dt);
    // Draws the room's layers and effects (without presenting).
    void Draw();
    void Present();
    // Draws and reads the frame back, 0xAARRGGBB, design size, row by row.
    std::vector<uint32_t> Capture();
    bool SaveScreenshot(const std::string& path);

    // The room's state, the tools' progress and the tools the player keeps
    // (not the hand: a restored room starts with none): written to the file
    // (atomically, behind the check value of the game's save files), read
    // back from it. A file that is too large, damaged or doesn't match the
    // room (its tools included: the player keeps only complete tools the
    // room gave) is kept aside as <file>.damaged, and the room starts fresh.
    bool SaveStateFile(const std::string& path);
    bool LoadStateFile(const std::string& path);
    // W saves the state to this file.
    void SetStatePath(const std::string& path) { mStatePath = path; }

    TRoom* Room() const { return mRoom.get(); }
    TTool* HeldTool() const { return mHeldTool; }
    const std::vector<std::string>& Log() const { return mLog; }
    void ClearLog() { mLog.clear(); }
    // Also writes every log line to this file (appended, flushed).
    void SetLogFile(const std::string& path) { mLogPath = path; }
    // Whether log lines are also printed (they are by default).
    void SetEcho(bool echo) { mEcho = echo; }

    // ---- Scene listener ------------------------------------------------------
    void OnSpaceFirstShown(TGameSpace* space) override;
    void OnSpaceShown(TGameSpace* space) override;
    int OnSpaceHidden(TGameSpace* space) override;
    void OnSpaceCompleted(TGameSpace* space) override;
    void ActivateObjects(const std::vector<TReactionTarget>& list) override;
    void DeactivateObjects(const std::vector<TReactionTarget>& list) override;
    void ShowObjects(const std::vector<TReactionTarget>& list) override;
    void HideObjects(const std::vector<TReactionTarget>& list) override;
    void LockObjects(const std::vector<TReactionTarget>& list) override;
    void UnlockObjects(const std::vector<TReactionTarget>& list) override;
    void OnAddTasks(const std::vector<std::string>& list) override;
    void OnRemoveTasks(const std::vector<std::string>& list) override;
    void AddObjects(const TNameList& list) override;
    void RemoveObjects(const TNameList& list) override;
    void ChangeObjects(const TNameList& list) override;
    void OnEffList(const std::vector<TReactionTarget>& list, TObject* object) override;
    void OnEffsList(const std::vector<TReactionTarget>& list, TObject* object) override;
    void OnToolUseDone(const std::vector<TToolUse>& result, TObject* object, float delay) override;
    void OnObjectHoverEnter(TObject* object, const TMouseRecord& mouse) override;
    void OnObjectHoverLeave(TObject* object, const TMouseRecord& mouse) override;
    void OnObjectPressed(TObject* object, const TMouseRecord& mouse) override;
    void OnEnterRoom(const std::string& room, TGameSpace* space, bool flag) override;
    void OnEnterRoomXo(const std::string& room, TGameSpace* space) override;
    void OnItemFound(TObject* object, TGameSpace* room) override;
    void OnItemMissed(TObject* object, TGameSpace* room) override;
    void OnItemInteraction(TObject* object, TGameSpace* room) override;
    void OnToolApplied(TGameSpace* room, TObject* object, TTool* tool) override;
    void OnItemsListEvent(const TToolUse& use) override;
    void OnItemsListDone(int index) override;

    // ---- Commands and profile ------------------------------------------------
    void OnGameSpaceCommand(GameSpaceCommand command, std::string name) override;
    void OnPairAdded(const std::string& key, const std::string& value) override;

private:
    void Write(const std::string& line);
    void HandleMessage(const InputMessage& message);
    // Ends the run after this frame (logged once).
    void Quit(const char* why);
    TMouseRecord MouseAt(int x, int y) const;
    // Applies a reported object list: each named object of the room.
    template <class Apply> void ApplyToObjects(const char* what, const std::vector<TReactionTarget>& list, Apply apply);
    void TakeQueuedCommands();
    // The held tool's cell follows the pointer, as an inventory would.
    void PlaceHeldTool();

    // The room's block, then each kept tool's, then the player's tools.
    void SaveStateInto(TBaseBuffer& buffer);
    // False when the blocks don't match the room and its tools.
    bool LoadStateInto(TBaseBuffer& buffer);
    // The tool of the name from the tool lists; null when none has it.
    TTool* KnownTool(const std::string& name) const;
    // The tool of the name from the tool lists (made when none has it).
    TTool* ToolNamed(const std::string& name);
    // Whether a restored state may list the tool as the player's: the room
    // gave it and it is complete.
    bool MayKeepTool(const std::string& name) const;
    // A tool was given: a part of an unassembled tool, else held.
    void GiveTool(const std::string& name, const std::string& by);
    // T: the next of the player's tools that is not in hand is held again
    // (as an inventory would give it); the one in hand stays the player's.
    void GiveToolBack();
    // The names of the player's tools, written and read as one block.
    void SavePlayerTools(TBaseBuffer& buffer) const;
    // False, the list left as it was, when the block names a tool the
    // player can't have or is not a list.
    bool LoadPlayerTools(TBaseBuffer& buffer);
    // The held tool at the pointer and the current item list's panel.
    void DrawHud();
    // The back control, at the top right: its place is the panel's back
    // rectangle, where the rooms' back hint points.
    void PlaceBackControl();
    bool InBackControl(int x, int y) const;
    void DrawBackControl();
    SDL_Texture* MakeBackControlLook(SDL_Renderer* renderer) const;
    // Leaves the room and shows it again (S or the back control).
    void GoBack(const char* how);

    SDL_Window* mWindow = nullptr;
    // The back control as drawn once; each frame copies it.
    SDL_Texture* mBackControlLook = nullptr;
    std::unique_ptr<THopaBaseUserInfo> mProfile;
    GameSpaceRegistry mRegistry;
    std::unique_ptr<TRoom> mRoom;
    // Tools the room gave that no tool list holds.
    ToolList mOwnTools;
    TTool* mHeldTool = nullptr; // not owned
    // The player's tools: the complete tools the room gave that nothing
    // used up yet, in the order given (the one in hand, one dropped with the
    // right button, one held when the state was saved).
    std::vector<std::string> mPlayerTools;
    // The pointer, in design pixels.
    int mMouseX = 0;
    int mMouseY = 0;
    // A one-cell inventory, so that viewing tools show what they reveal.
    InventoryPanel mPanel;
    std::vector<std::string> mLog;
    std::string mLogPath;
    bool mQuit = false;
    bool mEcho = true;
    // The left button went down on the back control: its release is the
    // control's too.
    bool mBackPressed = false;
    std::string mStatePath;
    // A refused state file that could not be moved aside.
    std::string mStateKeptPath;
    bool mStarted = false;
};
