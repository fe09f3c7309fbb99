// Room files. The input is a room file's XML; the image, sound and
// animation names in it may point at the game's own assets. Every room that
// loads is shown, updated, clicked and drawn, and its saved state must load
// into a fresh room of the same file and save again to the same bytes.
#include "engine/BufferBin.h"
#include "fuzz/FuzzEnv.h"
#include "scene/Room.h"
#include "scene/SceneStartup.h"
#include "scene/SceneTypes.h"

#include <memory>

namespace {

const char* const kRoomName = "user:fuzzroom.xml";

std::unique_ptr<TRoom> ShownRoom()
{
    auto room = std::make_unique<TRoom>();
    room->LoadFile(kRoomName);
    if (!room->IsLoaded())
        return room;
    room->Activate(0);
    room->mShown = true;
    room->Show();
    return room;
}

void Press(TRoom& room, int x, int y)
{
    TMouseRecord mouse;
    mouse.x = x;
    mouse.y = y;
    mouse.press = 1;
    room.OnMouseDown(mouse);
    mouse.x += 7;
    room.OnMouseMove(mouse);
    room.OnMouseUp(mouse);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUpWithRenderer();
    StartSceneServices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteUserFile(kRoomName, data, size))
        return 0;
    FuzzAssetsFolder assets;

    std::unique_ptr<TRoom> room = ShownRoom();
    if (!room->IsLoaded())
        return 0;
    for (int frame = 0; frame < 12; ++frame) {
        room->Update(1.0f / 30.0f);
        if (frame % 4 == 1)
            Press(*room, (frame * 131) % 1366, (frame * 71) % 768);
    }
    room->DrawLayer0();
    room->DrawLayer1();
    room->DrawLayer2();
    room->DrawTopEffect();

    TBufferBin saved;
    room->SaveState(saved);
    if (saved.WriteFailed())
        return 0;

    std::unique_ptr<TRoom> restored = ShownRoom();
    FUZZ_CHECK(restored->IsLoaded());
    restored->LoadState(saved);
    TBufferBin again;
    restored->SaveState(again);
    FUZZ_CHECK(again.Data() == saved.Data());
    restored->Update(1.0f / 30.0f);
    restored->DrawLayer0();
    return 0;
}
