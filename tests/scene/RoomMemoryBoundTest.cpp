// Rooms of thousands of frame-sheet objects. Every frame sheet kept a table
// of its frames (65,536 at most, 16 bytes each): 2,000 sheets took 2 GB. A
// sheet computes a frame's rectangle from its index.
#include "SceneTestSupport.h"

#include "engine/CadrImage.h"
#include "scene/Room.h"
#include "scene/SceneStartup.h"
#include "scene/objects/AnimObjects.h"
#include "scene/objects/CadrObject.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

constexpr float kBoundStep = 1.0f / 60.0f;
// The bytes the program holds allocated: what the sanitizer's allocator
// hands out (its quarantine of freed blocks left out), else what malloc does.
size_t HeapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// Loads, activates and shows the room, then plays a few frames, drawing
// each; answers how much more the program holds allocated then.
size_t LoadAndPlay(const RenderFixture& fx, const std::string& file, const std::string& objects,
                   std::unique_ptr<TRoom>& room)
{
    EXPECT_TRUE(WriteAsset(fx, file, RoomXml(objects)));
    StartSceneServices();
    const size_t before = HeapBytes();
    room = std::make_unique<TRoom>();
    room->LoadFile(file);
    EXPECT_TRUE(room->IsLoaded());
    room->Activate(0);
    room->mShown = true;
    room->Show();
    for (int i = 0; i < 3; ++i) {
        room->Update(kBoundStep);
        room->DrawLayer0();
        room->DrawLayer1();
        room->DrawLayer2();
    }
    const size_t after = HeapBytes();
    return after > before ? after - before : 0;
}

// The frame-sheet forms, each with the most frames it may have; the id
// follows.
struct SheetForm
{
    const char* object;
    int frames;
};
const SheetForm kSheetForms[] = {
    {"<object type='anim' filename='sheet.png' frames='65536' cadr_width='2' cadr_height='2' play='1' "
     "speed='0.001' id='anim",
     65536},
    {"<object type='cadrobj' anim='sheet.png' frames='65536' w='2' h='2' speed='0.001' id='cadr", 65536},
    {"<object type='cadrobj' timed='1' ctime='0,0,0' anim='sheet.png' frames='65536' w='2' h='2' id='timed", 65536},
    {"<object name='sheet.png' texrects='0.0.2.2' texw='8' frames='65536' animmode='loop' framedelay='0.001' "
     "id='plain",
     4096},
};

// A sheet of 4 x 4 frames of 2 x 2 texels.
void WriteSheet()
{
    RenderFixture::WritePng("img/sheet.png", 8, 8, [](int x, int y) {
        return Rgba{static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 30), 0, 255};
    });
}

// `each` objects of every frame-sheet form.
std::string SheetObjects(int each)
{
    std::string objects;
    for (const SheetForm& form : kSheetForms)
        objects += NumberedText(form.object, each, "'/>");
    return objects;
}

// Every frame of the object's sheet still has its place: the last one is in
// the fourth column of its row.
void ExpectLastFrameInPlace(const TObject& object, int frames)
{
    const int last = frames - 1;
    const TCadrImage* sheet = nullptr;
    if (const auto* anim = dynamic_cast<const TAnimObject*>(&object))
        sheet = &anim->mSheet;
    else if (const auto* cadr = dynamic_cast<const TCadrObject*>(&object))
        sheet = cadr->Sheet();
    if (sheet) {
        ASSERT_EQ(sheet->FrameCount(), frames);
        const IntRect r = sheet->Frames()[static_cast<size_t>(last)];
        EXPECT_EQ(r.x, 6);
        EXPECT_EQ(r.y, 2 * (last / 4));
        EXPECT_EQ(r.w, 2);
        EXPECT_EQ(r.h, 2);
    } else {
        ASSERT_EQ(object.mFrames.size(), static_cast<size_t>(frames));
        const TFrameRect r = object.mFrames[static_cast<size_t>(last)];
        EXPECT_EQ(r.left, 6);
        EXPECT_EQ(r.top, 2 * (last / 4));
        EXPECT_EQ(r.right, 8);
        EXPECT_EQ(r.bottom, 2 * (last / 4) + 2);
    }
}

// 1,000 sheets of each form with the most frames: their tables took 3 GB;
// the objects themselves take a few megabytes.
TEST(RoomMemoryBound, FrameSheetsHoldNoTableOfFrames)
{
    RenderFixture fx(32, 32);
    WriteSheet();
    const int each = 1000;
    std::unique_ptr<TRoom> room;
    const size_t grown = LoadAndPlay(fx, "sheets.xml", SheetObjects(each), room);
    EXPECT_LT(grown, size_t{64} << 20) << grown / (1 << 20) << " MB";
    for (const SheetForm& form : kSheetForms) {
        const std::string prefix = std::string(form.object).substr(std::string(form.object).rfind('\'') + 1);
        for (const int i : {0, each - 1}) {
            SCOPED_TRACE(prefix + std::to_string(i));
            const TObject* object = room->FindObjectById(prefix + std::to_string(i));
            ASSERT_NE(object, nullptr);
            ExpectLastFrameInPlace(*object, form.frames);
        }
    }
}

} // namespace
