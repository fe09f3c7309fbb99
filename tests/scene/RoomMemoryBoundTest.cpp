// Rooms of thousands of frame-sheet and video objects. Every frame sheet kept
// a table of its frames (65,536 at most, 16 bytes each) and every video
// object its own decoder and frame: 2,000 sheets took 2 GB, 2,000 objects
// naming one small clip 1 GB. A sheet computes a frame's rectangle from its
// index, and the open videos of a room share a budget, so a room of 20,000
// of either stays within the bound docs/rooms.md declares.
#include "SceneTestSupport.h"

#include "engine/draw/CadrImage.h"
#include "engine/video/VideoWindow.h"
#include "scene/Room.h"
#include "scene/SceneStartup.h"
#include "scene/VideoBudget.h"
#include "scene/objects/AnimObjects.h"
#include "scene/objects/CadrObject.h"
#include "scene/objects/VideoObject.h"
#include "support/LogLines.h"
#include "support/TheoraClip.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

constexpr float kBoundStep = 1.0f / 60.0f;
// What a room of 20,000 frame-sheet or video objects may hold allocated
// (docs/rooms.md): the 64 MB its open videos may hold and a few kilobytes an
// object.
constexpr int kCrowd = 20000;
constexpr size_t kCrowdBoundBytes = size_t{256} << 20;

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

// A clip of 64 x 64 pixels, 10 frames; answers what one open copy holds.
size_t WriteClip(const RenderFixture& fx)
{
    TheoraClipSettings clip;
    clip.width = 64;
    clip.height = 64;
    clip.frames = 10;
    clip.pixel = [](int frame, int x, int) { return RgbToYuv(frame * 20, x * 3, 90); };
    const std::string bytes = EncodeTheoraClip(clip);
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(WriteAsset(fx, "img/ball.ogv", bytes));
    TVideoWindow probe;
    EXPECT_GT(probe.Open("img/ball.ogv"), 0.0f);
    EXPECT_GT(probe.HeldBytes(), bytes.size());
    return probe.HeldBytes();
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

// 2,000 objects naming one clip each opened it, a decoder and a frame each:
// 1 GB. The first of them open it within the room's budget.
TEST(RoomMemoryBound, OpenVideosShareTheRoomsBudget)
{
    RenderFixture fx(32, 32);
    const size_t each = WriteClip(fx);
    const int fitting = static_cast<int>(kMaxRoomVideoBytes / each);
    const int objects = 2000;
    ASSERT_LT(fitting, objects);

    const int decodersBefore = TVideoWindow::LiveDecoders();
    LogLines log;
    std::unique_ptr<TRoom> room;
    const size_t grown = LoadAndPlay(
        fx, "videos.xml", NumberedText("<object type='video' name='ball.ogv' loop='-1' id='v", objects, "'/>"), room);
    EXPECT_LT(grown, kMaxRoomVideoBytes + (size_t{32} << 20)) << grown / (1 << 20) << " MB";
    EXPECT_EQ(TVideoWindow::LiveDecoders() - decodersBefore, fitting);
    EXPECT_EQ(room->VideoBudget()->Held(), static_cast<size_t>(fitting) * each);
    EXPECT_LE(room->VideoBudget()->Held(), kMaxRoomVideoBytes);
    EXPECT_EQ(log.Count("videos.xml: video img/ball.ogv left out: with its " + std::to_string(each >> 10) +
                        " KB the open videos would hold more than 64 MB; further videos left out are not logged"),
              1);
    EXPECT_EQ(log.Count("left out"), 1);
    // The first objects in the file hold their videos and show a frame.
    for (int i = 0; i < objects; i += 97) {
        const auto* video = dynamic_cast<const TVideoObject*>(room->FindObjectById("v" + std::to_string(i)));
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->Window() != nullptr, i < fitting) << i;
        EXPECT_EQ(video->FrameTexture().IsEmpty(), i >= fitting) << i;
    }

    // A closed video gives its share back: the next one to start opens.
    auto* first = dynamic_cast<TVideoObject*>(room->FindObjectById("v0"));
    auto* waiting = dynamic_cast<TVideoObject*>(room->FindObjectById("v" + std::to_string(fitting)));
    ASSERT_TRUE(first && waiting);
    first->CloseVideo();
    waiting->Start(0, 0, 0);
    EXPECT_NE(waiting->Window(), nullptr);
    EXPECT_FALSE(waiting->FrameTexture().IsEmpty());
    EXPECT_EQ(TVideoWindow::LiveDecoders() - decodersBefore, fitting);

    // A room let go frees every decoder and its budget.
    const std::shared_ptr<TVideoBudget> budget = room->VideoBudget();
    room->Deactivate();
    EXPECT_EQ(TVideoWindow::LiveDecoders(), decodersBefore);
    EXPECT_EQ(budget->Held(), 0u);
    room.reset();
    EXPECT_EQ(budget->Held(), 0u);
}

// Every object the budget left out read the clip and decoded its headers
// again, at the room's load and again when it started at the first show, and
// so did every object naming a clip that can't be opened (20,000 objects on
// one clip took 17 s to the room's first frame). Each such clip is read once
// per load of the room: the objects that open it, then one more read.
TEST(RoomMemoryBound, ClipThatDoesNotOpenIsReadOncePerLoad)
{
    RenderFixture fx(32, 32);
    const size_t each = WriteClip(fx);
    const int fitting = static_cast<int>(kMaxRoomVideoBytes / each);
    ASSERT_TRUE(WriteAsset(fx, "img/damaged.ogv", "OggS and no stream after it"));
    const int objects = 2000;
    const int failing = 300;
    // Started at the first show as well as loaded.
    const std::string room = NumberedText("<object type='video' name='ball.ogv' active='1' loop='-1' id='v", objects,
                                          "'/>") +
                             NumberedText("<object type='video' name='missing.ogv' active='1' id='m", failing, "'/>") +
                             NumberedText("<object type='video' name='damaged.ogv' active='1' id='d", failing, "'/>");
    const int triedBefore = TVideoWindow::FilesTried();
    LogLines log;
    std::unique_ptr<TRoom> loaded;
    LoadAndPlay(fx, "clips.xml", room, loaded);
    const int oncePerLoad = fitting + 3;
    EXPECT_EQ(TVideoWindow::FilesTried() - triedBefore, oncePerLoad);
    EXPECT_EQ(log.Count("left out"), 1);
    EXPECT_EQ(log.Count("Failed to initialize movie: img/missing.ogv"), 1);
    EXPECT_EQ(log.Count("Failed to initialize movie: img/damaged.ogv"), 1);
    // The clip still plays where it fits, and nowhere else.
    const auto frameShown = [&loaded](const std::string& id) {
        const auto* video = dynamic_cast<const TVideoObject*>(loaded->FindObjectById(id));
        return video && !video->FrameTexture().IsEmpty();
    };
    EXPECT_TRUE(frameShown("v0"));
    EXPECT_TRUE(frameShown("v" + std::to_string(fitting - 1)));
    EXPECT_FALSE(frameShown("v" + std::to_string(fitting)));
    EXPECT_FALSE(frameShown("m0"));
    EXPECT_FALSE(frameShown("d" + std::to_string(failing - 1)));

    // A later start of an object left out reads nothing more while the
    // budget is full; one whose share is freed opens the clip.
    auto* waiting = dynamic_cast<TVideoObject*>(loaded->FindObjectById("v" + std::to_string(objects - 1)));
    ASSERT_NE(waiting, nullptr);
    waiting->Start(0, 0, 0);
    EXPECT_EQ(TVideoWindow::FilesTried() - triedBefore, oncePerLoad);
    dynamic_cast<TVideoObject&>(*loaded->FindObjectById("v0")).CloseVideo();
    waiting->Start(0, 0, 0);
    EXPECT_FALSE(waiting->FrameTexture().IsEmpty());
    EXPECT_EQ(TVideoWindow::FilesTried() - triedBefore, oncePerLoad + 1);

    // A new load of the room tries each clip afresh, once, and says so again.
    loaded->Deactivate();
    const int triedAgain = TVideoWindow::FilesTried();
    loaded->Activate(0);
    for (int i = 0; i < 3; ++i)
        loaded->Update(kBoundStep);
    EXPECT_EQ(TVideoWindow::FilesTried() - triedAgain, oncePerLoad);
    EXPECT_EQ(log.Count("left out"), 2);
    EXPECT_EQ(log.Count("Failed to initialize movie: img/missing.ogv"), 2);
    EXPECT_EQ(log.Count("Failed to initialize movie: img/damaged.ogv"), 2);
}

// The declared bound: a room of 20,000 frame-sheet and video objects.
TEST(RoomMemoryCrowd, TwentyThousandSheetsAndVideosStayWithinTheBound)
{
    RenderFixture fx(32, 32);
    WriteSheet();
    const size_t each = WriteClip(fx);
    const int sheetsEach = 2000;
    const int videos = kCrowd - sheetsEach * static_cast<int>(std::size(kSheetForms));
    const int decodersBefore = TVideoWindow::LiveDecoders();
    std::unique_ptr<TRoom> room;
    const size_t grown = LoadAndPlay(
        fx, "crowd.xml",
        SheetObjects(sheetsEach) + NumberedText("<object type='video' name='ball.ogv' id='v", videos, "'/>"), room);
    EXPECT_LT(grown, kCrowdBoundBytes) << grown / (1 << 20) << " MB";
    EXPECT_EQ(room->Objects().size(), static_cast<size_t>(kCrowd));
    EXPECT_LE(room->VideoBudget()->Held(), kMaxRoomVideoBytes);
    EXPECT_EQ(TVideoWindow::LiveDecoders() - decodersBefore, static_cast<int>(kMaxRoomVideoBytes / each));
    ExpectLastFrameInPlace(*room->FindObjectById("anim" + std::to_string(sheetsEach - 1)), 65536);
}

} // namespace
