// Room files. The input is a room file's XML; the image, sound and
// animation names in it may point at the game's own assets. Every room that
// loads is shown, updated, clicked and drawn, and its saved state must load
// into a fresh room of the same file and save again to the same bytes.
#include "engine/files/BufferBin.h"
#include "fuzz/FuzzEnv.h"
#include "fuzz/RoomRun.h"
#include "scene/Room.h"
#include "scene/SceneStartup.h"
#include "scene/SceneTypes.h"

#include <memory>

namespace {

const char* const kRoomName = "user:fuzzroom.xml";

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

    std::unique_ptr<TRoom> room = FuzzShownRoom(kRoomName);
    if (!room->IsLoaded())
        return 0;
    for (int frame = 0; frame < 12; ++frame) {
        room->Update(1.0f / 30.0f);
        if (frame % 4 == 1)
            FuzzPress(*room, (frame * 131) % 1366, (frame * 71) % 768);
    }
    FuzzDrawRoom(*room);

    TBufferBin saved;
    room->SaveState(saved);
    if (saved.WriteFailed())
        return 0;

    std::unique_ptr<TRoom> restored = FuzzShownRoom(kRoomName);
    FUZZ_CHECK(restored->IsLoaded());
    restored->LoadState(saved);
    TBufferBin again;
    restored->SaveState(again);
    FUZZ_CHECK(again.Data() == saved.Data());
    restored->Update(1.0f / 30.0f);
    restored->DrawLayer0();
    return 0;
}
