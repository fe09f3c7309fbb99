// The room host's saved state, its tools and what it draws over the room.
#include "RoomHost.h"

#include "engine/files/BufferBin.h"
#include "engine/images/Renderer.h"
#include "engine/draw/StaticImage.h"
#include "scene/ItemsList.h"
#include "scene/Object.h"
#include "scene/Pocket.h"
#include "scene/Room.h"
#include "scene/SceneItem.h"
#include "scene/StateBlocks.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

// Largest state file the host reads.
constexpr long kMaxStateBytes = 16L << 20;
// Most kept tools a state file may name.
constexpr int kMaxPlayerTools = 256;

// Every tool whose progress the host keeps: the program's, then the room's.
std::vector<TTool*> KeptTools(const TRoom* room)
{
    std::vector<TTool*> tools;
    for (const auto& tool : GlobalToolList())
        tools.push_back(tool.get());
    if (room)
        for (const auto& tool : room->mOwnTools)
            tools.push_back(tool.get());
    return tools;
}

// Whether the room, or a close-up in it at any depth, gave the tool of this
// name: an object's use of the tool is done, or a found item gave it.
bool SpaceGaveTool(const TRoom& room, const std::string& name)
{
    for (const auto& object : room.Objects())
        if (object->IsToolUseDone(name))
            return true;
    for (const auto& list : room.mLists)
        for (const TSceneItem* item : list->AllItems())
            if (item->mToolGiven && item->mToolUse.tool == name)
                return true;
    for (const auto& pocket : room.mPockets)
        if (SpaceGaveTool(*pocket, name))
            return true;
    return false;
}

// The first tool of the list that shows the name.
const TTool* ToolShowing(const ToolList& list, const std::string& name)
{
    for (const auto& tool : list)
        if (tool->GetName() == name)
            return tool.get();
    return nullptr;
}

// Moves a state file that can't be used out of the way of the next save:
// <path>.damaged, or .damaged1, ... when that exists. The new name, or "".
std::string KeepAside(const std::string& path)
{
    for (int i = 0; i < 100; ++i) {
        const std::string target = path + ".damaged" + (i == 0 ? std::string() : std::to_string(i));
        struct stat info {};
        if (lstat(target.c_str(), &info) == 0)
            continue;
        return std::rename(path.c_str(), target.c_str()) == 0 ? target : std::string();
    }
    return std::string();
}

} // namespace

TTool* RoomHost::KnownTool(const std::string& name) const
{
    // The room's own tools first, then the program's.
    TTool* tool = mRoom ? FindToolByName(mRoom->mOwnTools, name) : nullptr;
    if (!tool)
        tool = FindToolByName(name);
    if (!tool)
        tool = FindToolByName(mOwnTools, name);
    return tool;
}

bool RoomHost::MayKeepTool(const std::string& name) const
{
    if (name.empty() || !mRoom)
        return false;
    // The player's tools are kept by the name they show, which is a
    // variant's while a tool with variants is not assembled; the room gives
    // a tool by its id.
    const TTool* tool = KnownTool(name);
    const ToolList* lists[] = {&mRoom->mOwnTools, &GlobalToolList(), &mOwnTools};
    for (const ToolList* list : lists)
        if (!tool)
            tool = ToolShowing(*list, name);
    if (!SpaceGaveTool(*mRoom, tool ? tool->mName : name))
        return false;
    // A tool no list holds is made whole when the room gives it.
    return !tool || tool->IsComplete();
}

TTool* RoomHost::ToolNamed(const std::string& name)
{
    TTool* tool = KnownTool(name);
    if (!tool) {
        mOwnTools.push_back(std::make_unique<TTool>());
        tool = mOwnTools.back().get();
        tool->mName = name;
        tool->mCollected = tool->mPartCount;
    }
    return tool;
}

void RoomHost::GiveTool(const std::string& name, const std::string& by)
{
    Write("tool given " + name + " by " + by);
    TTool* tool = ToolNamed(name);
    if (!tool->IsComplete()) {
        tool->AddPart(std::string());
        Write("tool part " + name + " " + std::to_string(tool->mCollected) + "/" + std::to_string(tool->mPartCount));
        if (!tool->IsComplete())
            return;
        tool->mAssembled = true;
        Write("tool assembled " + name);
    }
    tool->OnTake();
    mHeldTool = tool;
    const std::string kept = tool->GetName();
    if (std::find(mPlayerTools.begin(), mPlayerTools.end(), kept) == mPlayerTools.end())
        mPlayerTools.push_back(kept);
}

void RoomHost::GiveToolBack()
{
    // The kept tools after the one in hand, round to it.
    const std::string held = mHeldTool ? mHeldTool->GetName() : std::string();
    const auto at = std::find(mPlayerTools.begin(), mPlayerTools.end(), held);
    const size_t count = mPlayerTools.size();
    const size_t first = at == mPlayerTools.end() ? 0 : static_cast<size_t>(at - mPlayerTools.begin()) + 1;
    for (size_t i = 0; i < count; ++i) {
        const std::string& name = mPlayerTools[(first + i) % count];
        if (name == held)
            continue;
        TTool* tool = ToolNamed(name);
        if (!tool->IsComplete())
            continue;
        Write("tool back " + name);
        tool->OnTake();
        mHeldTool = tool;
        return;
    }
    Write("no tool to give back");
}

void RoomHost::SavePlayerTools(TBaseBuffer& buffer) const
{
    buffer.WriteInt(static_cast<int32_t>(mPlayerTools.size()));
    for (const std::string& name : mPlayerTools)
        buffer.WriteString(name);
}

bool RoomHost::LoadPlayerTools(TBaseBuffer& buffer)
{
    const int32_t count = buffer.ReadInt();
    if (buffer.ReadFailed() || count < 0 || count > kMaxPlayerTools)
        return false;
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
        std::string name = buffer.ReadString();
        // Only complete tools that the room, as restored, gave.
        if (buffer.ReadFailed() || !MayKeepTool(name))
            return false;
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    mPlayerTools = std::move(names);
    return true;
}

bool RoomHost::SaveStateFile(const std::string& path)
{
    if (!mRoom || path.empty())
        return false;
    if (path == mStateKeptPath) {
        // A refused file that could not be moved aside is not written over.
        Write("state not saved " + path + ": the refused file there is kept");
        return false;
    }
    TBufferBin buffer;
    SaveStateInto(buffer);
    // The check value of the game's save files first, then the blocks.
    const uint32_t check = buffer.Crc(kSaveCrcSeed);
    std::vector<uint8_t> content;
    content.reserve(buffer.Size() + 4);
    for (int i = 0; i < 4; ++i)
        content.push_back(static_cast<uint8_t>(check >> (8 * i)));
    content.insert(content.end(), buffer.Data().begin(), buffer.Data().end());
    const bool saved = !buffer.WriteFailed() && WriteSaveFile(path, path, content);
    Write(std::string(saved ? "state saved " : "state not saved ") + path);
    return saved;
}

void RoomHost::SaveStateInto(TBaseBuffer& buffer)
{
    SaveStateBlock(buffer, [this](TBaseBuffer& block) { mRoom->SaveState(block); });
    for (TTool* tool : KeptTools(mRoom.get()))
        SaveStateBlock(buffer, [tool](TBaseBuffer& block) { tool->SaveState(block); });
    SaveStateBlock(buffer, [this](TBaseBuffer& block) { SavePlayerTools(block); });
}

bool RoomHost::LoadStateInto(TBaseBuffer& buffer)
{
    bool matched = LoadStateBlock(
        buffer, [this](TBaseBuffer& block) { mRoom->SaveState(block); },
        [this](TBaseBuffer& block) { mRoom->LoadState(block); });
    matched = matched && !mRoom->mStateMismatch;
    for (TTool* tool : KeptTools(mRoom.get()))
        matched = LoadStateBlock(
                      buffer, [tool](TBaseBuffer& block) { tool->SaveState(block); },
                      [tool](TBaseBuffer& block) { tool->LoadState(block); }) &&
                  matched;
    // The player's tools come last: they are checked against the room and
    // the tools as restored. (A block read whole is read once.)
    bool toolsTaken = false;
    matched = LoadStateBlock(
                  buffer, [this](TBaseBuffer& block) { SavePlayerTools(block); },
                  [this, &toolsTaken](TBaseBuffer& block) { toolsTaken = LoadPlayerTools(block); }) &&
              toolsTaken && matched;
    return matched && buffer.IsReadAtEnd();
}

bool RoomHost::LoadStateFile(const std::string& path)
{
    struct stat info {};
    if (!mRoom || stat(path.c_str(), &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode)) {
        Write("state refused " + path + ": not a file");
        return false;
    }
    // At most one byte more than the host takes, however the file grows.
    std::vector<uint8_t> bytes;
    if (info.st_size <= kMaxStateBytes) {
        std::ifstream in(path, std::ios::binary);
        char chunk[65536];
        while (in && bytes.size() <= static_cast<size_t>(kMaxStateBytes)) {
            in.read(chunk, sizeof chunk);
            bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        }
    }
    const char* fault = nullptr;
    if (info.st_size > kMaxStateBytes || bytes.size() > static_cast<size_t>(kMaxStateBytes)) {
        fault = "is larger than 16 MB";
    } else if (bytes.size() < 4) {
        fault = "is damaged";
    } else {
        uint32_t stored = 0;
        for (int i = 0; i < 4; ++i)
            stored |= static_cast<uint32_t>(bytes[static_cast<size_t>(i)]) << (8 * i);
        TBufferBin buffer;
        for (size_t i = 4; i < bytes.size(); ++i)
            buffer.WriteByte(bytes[i]);
        if (buffer.Crc(kSaveCrcSeed) != stored) {
            fault = "is damaged";
        } else {
            // What the room and the tools are now, to go back to when the
            // file turns out not to be theirs.
            TBufferBin fresh;
            SaveStateInto(fresh);
            if (!LoadStateInto(buffer)) {
                LoadStateInto(fresh);
                fault = "does not match the room";
            }
        }
    }
    if (fault) {
        // Kept for a look; the next save starts a new one.
        const std::string kept = KeepAside(path);
        if (kept.empty())
            mStateKeptPath = path;
        Write("state refused " + path + ": it " + fault +
              (kept.empty() ? ", and can't be moved aside" : ", kept as " + kept));
        return false;
    }
    // The hand is empty in a restored room; its tools are the player's.
    mHeldTool = nullptr;
    Write("state loaded " + path);
    return true;
}

void RoomHost::OnItemsListEvent(const TToolUse& use)
{
    Write("list event " + use.tool);
}

void RoomHost::OnItemsListDone(int index)
{
    Write("list done " + std::to_string(index));
}

void RoomHost::DrawHud()
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer || !mRoom)
        return;
    // The current list: one cell per active item, its first object's
    // picture, dimmed once found.
    if (ItemsList* list = mRoom->GetCurrentList()) {
        const int cell = 64;
        const int count = list->ItemCount();
        const int left = 1366 - 16 - count * (cell + 8);
        const int top = 768 - cell - 24;
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, 20, 18, 30, 200);
        const SDL_Rect panel{left - 8, top - 8, count * (cell + 8) + 8, cell + 16};
        if (count > 0)
            SDL_RenderFillRect(renderer, &panel);
        for (int i = 0; i < count; ++i) {
            const TSceneItem* item = list->ActiveItem(i);
            const int x = left + i * (cell + 8);
            const bool found = item->mTotal > 0 && item->mFound >= item->mTotal;
            SDL_SetRenderDrawColor(renderer, found ? 60 : 230, found ? 200 : 210, found ? 90 : 150, 255);
            const SDL_Rect frame{x, top, cell, cell};
            SDL_RenderDrawRect(renderer, &frame);
            if (item->mObjects.empty() || !item->mObjects.front()->Image())
                continue;
            StaticImage picture = *item->mObjects.front()->Image();
            const int w = std::max(1, picture.GetWidth());
            const int h = std::max(1, picture.GetHeight());
            const float scale = std::min(1.0f, std::min((cell - 8.0f) / w, (cell - 8.0f) / h));
            picture.SetVisible(true);
            picture.SetScale(scale);
            picture.SetAngle(0.0f);
            picture.SetPosition(static_cast<float>(x + cell / 2), static_cast<float>(top + cell / 2), true);
            picture.alpha = found ? 0.25f : 1.0f;
            picture.Draw(1.0f);
        }
    }
    // The held tool follows the pointer.
    if (mHeldTool) {
        if (const StaticImage* image = mHeldTool->GetCurrentFlyImage()) {
            StaticImage picture = *image;
            picture.SetVisible(true);
            picture.SetPosition(static_cast<float>(mMouseX + 12), static_cast<float>(mMouseY + 12), false);
            picture.alpha = 1.0f;
            picture.Draw(1.0f);
        }
    }
}
