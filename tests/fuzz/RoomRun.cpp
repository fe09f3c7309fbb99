/*
 * Takes a room from its file to the shown state, then feeds it mouse events and draws it.
 */
#include "fuzz/RoomRun.h"

#include "scene/SceneTypes.h"

std::unique_ptr<TRoom> FuzzShownRoom(const std::string& file)
{
    auto room = std::make_unique<TRoom>();
    room->LoadFile(file);
    // A failed load still returns a non-null room, neither activated nor shown.
    if (!room->IsLoaded())
        return room;
    room->Activate(0);
    room->mShown = true;
    room->Show();
    return room;
}

void FuzzKeepRoomTexturesLoaded(const std::vector<std::string>& files)
{
    // Calls append, so a repeated file adds another room.
    static std::vector<std::unique_ptr<TRoom>> kept;
    for (const std::string& file : files)
        kept.push_back(FuzzShownRoom(file));
}

void FuzzPress(TRoom& room, int x, int y)
{
    TMouseRecord mouse;
    mouse.x = x;
    mouse.y = y;
    mouse.press = 1;
    room.OnMouseDown(mouse);
    // The record is reused: press isn't reset before the move and release.
    mouse.x += 7;
    room.OnMouseMove(mouse);
    room.OnMouseUp(mouse);
}

void FuzzDrawRoom(TRoom& room)
{
    room.DrawLayer0();
    room.DrawLayer1();
    room.DrawLayer2();
    room.DrawTopEffect();
}
