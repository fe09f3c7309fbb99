// Saved room states. The first byte of the input picks one of the game's
// rooms (the main menu's room and the sample rooms); the rest is a saved
// state loaded into that room, which is then updated, clicked, drawn and
// saved again. A state that doesn't fit its room loads what it can.
#include "engine/files/BufferBin.h"
#include "fuzz/FuzzEnv.h"
#include "fuzz/RoomRun.h"
#include "support/RoomFiles.h"
#include "scene/Room.h"
#include "scene/SceneStartup.h"
#include "scene/SceneTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace {

const std::vector<std::string>& Rooms()
{
    static const std::vector<std::string> rooms = RoomFiles();
    return rooms;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUpWithRenderer();
    StartSceneServices();
    FuzzAssetsFolder assets;
    FuzzKeepRoomTexturesLoaded(Rooms());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || Rooms().empty())
        return 0;
    FuzzAssetsFolder assets;

    std::unique_ptr<TRoom> shown = FuzzShownRoom(Rooms()[data[0] % Rooms().size()]);
    FUZZ_CHECK(shown->IsLoaded());
    TRoom& room = *shown;

    TBufferBin state;
    for (size_t i = 1; i < size; ++i)
        state.WriteByte(data[i]);
    room.LoadState(state);

    for (int frame = 0; frame < 6; ++frame) {
        room.Update(1.0f / 30.0f);
        TMouseRecord mouse;
        mouse.x = (frame * 211) % 1366;
        mouse.y = (frame * 97) % 768;
        mouse.press = 1;
        room.OnMouseDown(mouse);
        room.OnMouseUp(mouse);
    }
    FuzzDrawRoom(room);
    TBufferBin saved;
    room.SaveState(saved);
    return 0;
}
