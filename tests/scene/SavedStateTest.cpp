// Saved state of objects, game spaces and rooms: the byte layout pinned with
// golden bytes, counters held in their 16 bits, save -> load -> save giving
// the same bytes, and streams that don't match their room file loading what
// matches, logged once.
#include "GoldenBytes.h"
#include "SceneTestSupport.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "scene/Object.h"
#include "scene/Pocket.h"
#include "scene/Room.h"
#include "scene/SceneCoordinate.h"
#include "scene/SceneTypes.h"
#include "support/HostileRooms.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using golden_bytes::Append;
using golden_bytes::Bytes;
using golden_bytes::Text;

// Little builders for golden streams.
Bytes Int32(int32_t v)
{
    // The shifts work on the unsigned value, so a negative number comes out in two's complement,
    // low byte first: 500 gives F4 01 00 00 and -1 gives four FF.
    const auto u = static_cast<uint32_t>(v);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

Bytes Zeros(size_t n)
{
    return Bytes(n, 0);
}

// The space's two offset tweens at rest: five zero values, then done.
Bytes RestingTweens()
{
    // Five values of four bytes and the four bytes of the done mark make 24 bytes a tween, 48 for
    // the two.
    Bytes one = Zeros(20);
    Append(one, {1, 0, 0, 0});
    Bytes both = one;
    Append(both, one);
    return both;
}

// A buffer holding the bytes, ready to be read from the start.
void Fill(TBufferBin& buffer, const Bytes& bytes)
{
    for (uint8_t b : bytes)
        buffer.WriteByte(b);
}

Bytes SaveObject(TObject& object)
{
    // The buffer is new for each call, so the result holds this object's bytes alone and can be
    // compared or measured directly.
    TBufferBin buffer;
    object.SaveState(buffer);
    return buffer.Data();
}

Bytes SaveRoom(TRoom& room)
{
    TBufferBin buffer;
    room.SaveState(buffer);
    return buffer.Data();
}

void LoadRoomState(TRoom& room, const Bytes& bytes)
{
    // Nothing is returned: whether the stream matched shows only in the room's fields and in the
    // log.
    TBufferBin buffer;
    Fill(buffer, bytes);
    room.LoadState(buffer);
}

// Each call writes state.xml anew, so a test can load one room after another from different xml. A
// failed write is only an EXPECT, because an ASSERT can't be used in a function that returns a
// value.
std::unique_ptr<TRoom> LoadRoom(const RenderFixture& fx, const std::string& xml)
{
    EXPECT_TRUE(WriteAsset(fx, "state.xml", xml));
    auto room = std::make_unique<TRoom>();
    room->LoadFile("state.xml");
    room->Activate(0);
    return room;
}

// How often the log holds the text since the last call.
int CountLogLines(const RenderFixture& fx, const std::string& text)
{
    // The log is destroyed before its file is read, and a new one is started afterwards. Tests
    // that expect exactly one line per case depend on that fresh start: a line left from an
    // earlier case would be counted again.
    TLog::Destroy();
    const std::string log = ReadTextFile(fx.Home().UserFolder() + "/log.txt");
    TLog::Instance()->UserFolderReady();
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

// Pins an object's bytes in three steps: the base layout, the position a movable object puts in
// front of it, and a save, load and save of values that a float can't hold exactly.
TEST(ObjectState, BaseLayoutGoldenBytes)
{
    RenderFixture fx(32, 32);
    auto room = LoadRoom(fx, RoomXml("<object id='a' x='1' y='2' tools='saw;rope'/>"
                                     "<object id='m' x='3' y='4'/>"));
    TObject* a = room->FindObjectById("a");
    ASSERT_NE(a, nullptr);
    a->alpha = 0.5f;
    a->mHintStep = 2;
    // 21 bytes, then one per tool-use entry.
    Bytes expected{1};
    // The alpha of 0.5 in thousandths, at bytes 1 to 4.
    Append(expected, Int32(500));
    Append(expected, {0, 0, 0});
    Append(expected, Int32(0));
    // The four FF are the two click counters at -1, sixteen bits each, at bytes 12 to 15. After
    // one zero byte comes mHintStep, 2 in four bytes, which ends the 21.
    Append(expected, {0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 0, 0, 0});
    // One byte for saw and one for rope, neither of them used yet.
    Append(expected, {0, 0});
    EXPECT_EQ(SaveObject(*a), expected);

    // A movable object writes its position first, in thousandths rounded
    // to the nearest.
    TObject* m = room->FindObjectById("m");
    m->mMovable = true;
    m->mEffectorName = "e";
    // 10.0009 is 10000.9 thousandths and is saved as 10001, bytes 11 27 00 00; cut off it would be
    // 10000 and begin with 10. The y of -2.5 is -2500, bytes 3C F6 FF FF.
    m->x = 10.0009f;
    m->y = -2.5f;
    const Bytes bytes = SaveObject(*m);
    // Eight bytes of position and the 21 of the base layout; this object has no tools, so no
    // entries follow.
    ASSERT_EQ(bytes.size(), 29u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), Bytes({0x11, 0x27, 0, 0, 0x3C, 0xF6, 0xFF, 0xFF}));
    TBufferBin buffer;
    Fill(buffer, bytes);
    // Cleared first, so that the 10.001 below can only come from the buffer. It is the rounded
    // value that returns, not 10.0009.
    m->x = 0.0f;
    m->LoadState(buffer);
    EXPECT_FLOAT_EQ(m->x, 10.001f);
    EXPECT_FLOAT_EQ(m->y, -2.5f);

    // A value read back saves unchanged: 0.501 is no float, and cut towards
    // zero it would be saved as 500.
    m->x = 0.501f;
    m->alpha = 0.502f;
    const Bytes first = SaveObject(*m);
    TBufferBin again;
    Fill(again, first);
    m->LoadState(again);
    EXPECT_EQ(SaveObject(*m), first);
    // 501 is 0x01F5, low byte first.
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 4), Bytes({0xF5, 0x01, 0, 0}));
}

// Each row gives both counters and both maximums the same values, then checks the bytes saved and
// the counters read back. In the file 9999 (0F 27) stands for an unlimited object with every click
// used, so a real count of 9999 is saved as 9998 (0E 27). Values beyond sixteen bits stop at the
// nearest end: 40000 becomes 32767, where wrapping would give -25536.
TEST(ObjectState, CountersHeldInSixteenBits)
{
    RenderFixture fx(32, 32);
    auto room = LoadRoom(fx, RoomXml("<object id='a' x='1' y='2'/>"));
    TObject* a = room->FindObjectById("a");
    ASSERT_NE(a, nullptr);
    const struct
    {
        const char* label;
        int counter, maximum;
        uint8_t low, high;
        int reloaded;
    } cases[] = {
        {"not pressed yet", -1, kUnlimitedClicks, 0xFF, 0xFF, -1},
        {"every click used on an unlimited object", kUnlimitedClicks, kUnlimitedClicks, 0x0F, 0x27, kUnlimitedClicks},
        {"a plain count", 5, 10, 0x05, 0x00, 5},
        {"too large: held, not wrapped", 40000, 50000, 0xFF, 0x7F, 32767},
        {"too small: held, not wrapped", -40000, 5, 0x00, 0x80, -32768},
        {"a real 9999 is not the all-used mark", 9999, 20000, 0x0E, 0x27, 9998},
        {"the maximum of a limited object", 20000, 20000, 0x20, 0x4E, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        a->mClickCounter = a->mToolClickCounter = c.counter;
        a->mMaxClicks = a->mMaxToolClicks = c.maximum;
        const Bytes bytes = SaveObject(*a);
        ASSERT_EQ(bytes.size(), 21u);
        // The counters take two bytes each, low byte first, at the same offsets as in the base
        // layout.
        EXPECT_EQ(bytes[12], c.low);
        EXPECT_EQ(bytes[13], c.high);
        EXPECT_EQ(bytes[14], c.low);
        EXPECT_EQ(bytes[15], c.high);
        // No row expects 7, so a counter the load left alone would show. The maximums stay as the
        // row set them.
        a->mClickCounter = a->mToolClickCounter = 7;
        TBufferBin buffer;
        Fill(buffer, bytes);
        a->LoadState(buffer);
        EXPECT_EQ(a->mClickCounter, c.reloaded);
        EXPECT_EQ(a->mToolClickCounter, c.reloaded);
    }
}

TEST(RoomState, EmptyRoomGoldenBytes)
{
    RenderFixture fx(32, 32);
    auto room = LoadRoom(fx, RoomXml("", "name='r' hint_on_show='tip'"));
    // With no objects the stream has no object blocks, and the room's own fields stand next to
    // each other.
    room->mObjects.clear();
    room->mPlayTime = 12.3456f;
    room->mCurrentListIndex = -1;
    room->mShowCounter = 3;
    room->mHintAsked = true;
    Bytes expected = Text("r");
    Append(expected, {0, 1});
    Append(expected, Text(""));
    // The play time is cut to thousandths, not rounded as an object's position is: 12.3456 gives
    // 12345, where rounding would give 12346.
    Append(expected, Int32(12345));
    Append(expected, RestingTweens());
    Append(expected, Text("tip"));
    Append(expected, {0, 1});
    // mShowCounter, followed by mCurrentListIndex, whose -1 is the four FF.
    Append(expected, Int32(3));
    Append(expected, {0xFF, 0xFF, 0xFF, 0xFF});
    Append(expected, Text("tip"));
    const Bytes bytes = SaveRoom(*room);
    EXPECT_EQ(bytes, expected);

    // This room has another name and no hint, so the name and the hint checked below must come
    // from the stream. Its objects are cleared too, to match a stream without object blocks.
    auto other = LoadRoom(fx, RoomXml("", "name='other'"));
    other->mObjects.clear();
    LoadRoomState(*other, bytes);
    EXPECT_EQ(other->name, "r");
    EXPECT_FLOAT_EQ(other->mPlayTime, 12.345f);
    EXPECT_EQ(other->mCurrentListIndex, -1);
    EXPECT_EQ(other->mShowCounter, 3);
    EXPECT_TRUE(other->mHintAsked);
    EXPECT_EQ(other->mHintOnShow, "tip");
    EXPECT_EQ(SaveRoom(*other), bytes);
}

TEST(RoomState, ObjectStatesWrittenTwice)
{
    RenderFixture fx(32, 32);
    auto room = LoadRoom(fx, RoomXml("<object id='a' x='1' y='2'/>", "name='r'"));
    TObject* a = room->FindObjectById("a");
    // A count other than the initial one, so that the object's bytes carry something of their own.
    a->mClickCounter = 4;
    const Bytes object = SaveObject(*a);
    TBufferBin block;
    // The block is built with the buffer's own WriteBuffer, so the expected check value is
    // whatever that writes; the test pins where the block stands and how long it is, not how the
    // check value is worked out.
    block.WriteBuffer([&] {
        TBufferBin b;
        Fill(b, object);
        return b;
    }());
    const Bytes nested = block.Data();
    // Length, the object's bytes, then the block's check value.
    ASSERT_EQ(nested.size(), 4 + object.size() + 4);
    EXPECT_EQ(Bytes(nested.begin(), nested.begin() + 4), Int32(21));

    Bytes expected = Text("r");
    Append(expected, {0, 0});
    Append(expected, Text(""));
    Append(expected, Int32(0));
    Append(expected, RestingTweens());
    // The first copy of the object's block comes right after the tweens, the second after the two
    // counters; both are the same 29 bytes.
    Append(expected, nested);
    Append(expected, Text(""));
    Append(expected, {0, 1});
    Append(expected, Int32(0));
    Append(expected, Int32(0));
    Append(expected, nested);
    Append(expected, Text(""));
    EXPECT_EQ(SaveRoom(*room), expected);
}

// A room of objects, an effector on the way and two levels of pockets.
const char* const kRichRoom =
    "<object id='back' x='0' y='0'/>"
    "<object id='box' x='10' y='10' pocket='p1' tools='key'/>"
    "<object id='mover' x='20' y='20' effector='slide' moveable='1'/>"
    "<object id='parent' x='5' y='5'><object id='child' x='6' y='6'/></object>";
// The slide takes two seconds, and the round trip test runs half a second before it opens the
// pockets, so the move has not ended by then. The ten frames after that are about 0.17 seconds,
// less than the appeartime of p1.
const char* const kRichExtra =
    "<effector name='slide' type=''><key time='0' x='0'/><key time='2' x='100'/></effector>"
    "<pockets><pocket name='p1' appeartime='0.5'>"
    "<object id='p1o' x='100' y='100'/>"
    "<pocket name='p2'><object id='p2o' x='120' y='120' tools='saw'/></pocket>"
    "</pocket></pockets>";

TEST(RoomState, SaveLoadSaveIsIdentical)
{
    RenderFixture fx(64, 64);
    auto room = LoadRoom(fx, RoomXml(kRichRoom, "name='rich'", kRichExtra));
    room->mShown = true;
    room->Show();
    for (int i = 0; i < 30; ++i)
        room->Update(1.0f / 60.0f);
    // A pocket open inside an open pocket.
    TPocket* p1 = room->FindPocket("p1");
    TPocket* p2 = room->FindPocket("p2");
    ASSERT_NE(p2, nullptr);
    room->ShowPocket(p1, 10, 10);
    // p2 belongs to p1, so it is opened through p1 and not through the room.
    p1->ShowPocket(p2, 100, 100);
    for (int i = 0; i < 10; ++i)
        room->Update(1.0f / 60.0f);
    ASSERT_EQ(p1->mOpenPocket, p2);
    // These changes differ from what the room file gives and lie at different depths: a child
    // object, a top object, and an object in the inner pocket. A level skipped by the load would
    // keep its file value.
    room->FindObjectById("child")->mLocked = true;
    room->FindObjectById("box")->mClickCounter = 2;
    room->FindObjectById("p2o")->mToolUses[0].done = true;
    room->mVisited = true;
    const Bytes first = SaveRoom(*room);

    auto again = LoadRoom(fx, RoomXml(kRichRoom, "name='rich'", kRichExtra));
    LoadRoomState(*again, first);
    EXPECT_TRUE(again->FindObjectById("child")->IsLocked());
    EXPECT_EQ(again->FindObjectById("box")->mClickCounter, 2);
    EXPECT_TRUE(again->mVisited);
    EXPECT_TRUE(again->FindObjectById("p2o")->mToolUses[0].done);
    // The second room is saved before any update, since a step of time would move its play time
    // and tweens. Comparing all the bytes also covers the fields not checked by name above.
    EXPECT_EQ(SaveRoom(*again), first);
}

TEST(RoomState, MismatchedStreamLoadsWhatMatchesAndLogsOnce)
{
    RenderFixture fx(64, 64);
    // The log is started again once the fixture exists, and the count of 0 below shows that
    // loading and saving the source room leaves no such line.
    TLog::Destroy();
    TLog::Instance()->UserFolderReady();
    auto source = LoadRoom(fx, RoomXml(kRichRoom, "name='rich'", kRichExtra));
    source->FindObjectById("back")->mClickCounter = 3;
    source->FindObjectById("p2o")->mLocked = true;
    const Bytes good = SaveRoom(*source);
    const std::string mark = "does not match its room file";
    ASSERT_EQ(CountLogLines(fx, mark), 0);

    Bytes longer = good;
    Append(longer, {1, 2, 3});
    // The effector's block claims more bytes than the stream holds.
    Bytes damaged = good;
    // The name, two flag bytes, an empty text and four bytes of play time come before the
    // effector's block. Byte header + 3 is the high byte of its length, so 0x7F there claims more
    // than two billion bytes.
    const size_t header = Text("rich").size() + 2 + Text("").size() + 4;
    damaged[header + 3] = 0x7F;
    // Where the first object's block ends.
    const Bytes backState = SaveObject(*source->FindObjectById("back"));
    // Finds the first copy of the object's bytes in the stream. If they were missing the search
    // would give the stream's size, which the ASSERT below catches. The 4 added after them skips
    // the block's check value.
    const size_t backAt = static_cast<size_t>(
        std::search(good.begin(), good.end(), backState.begin(), backState.end()) - good.begin());
    ASSERT_LT(backAt, good.size());
    const size_t afterFirst = backAt + backState.size() + 4;
    const struct
    {
        const char* label;
        Bytes bytes;
        // Object blocks carry no ids, only state. With an extra object at the front of the room
        // file, the first block therefore no longer belongs to the first object.
        const char* roomObjects;
        // When true, back must have the saved count of 3; when false, its count is not looked at.
        bool firstObjectLoaded;
    } cases[] = {
        {"empty", Bytes(), kRichRoom, false},
        {"cut in the header", Bytes(good.begin(), good.begin() + 5), kRichRoom, false},
        {"cut after the first object", Bytes(good.begin(), good.begin() + afterFirst), kRichRoom, true},
        {"cut before the last pocket", Bytes(good.begin(), good.end() - 10), kRichRoom, true},
        {"longer", longer, kRichRoom, true},
        {"damaged", damaged, kRichRoom, false},
        {"a room file with one more object", good,
         "<object id='extra' x='0' y='0'/><object id='back' x='0' y='0'/>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto room = LoadRoom(fx, RoomXml(c.roomObjects, "name='rich'", kRichExtra));
        LoadRoomState(*room, c.bytes);
        EXPECT_EQ(CountLogLines(fx, mark), 1);
        EXPECT_EQ(room->name, "rich");
        TObject* back = room->FindObjectById("back");
        ASSERT_NE(back, nullptr);
        if (c.firstObjectLoaded) {
            EXPECT_EQ(back->mClickCounter, 3);
        }
        // Whatever didn't match keeps its loaded values: visible, opaque.
        for (const auto& object : room->Objects()) {
            // The source room was saved with these same values, so they hold for objects that
            // loaded as well as for those that didn't; bytes read from the wrong place would break
            // them.
            EXPECT_TRUE(object->visible);
            EXPECT_FLOAT_EQ(object->alpha, 1.0f);
        }
        // And the room still saves and loads.
        const Bytes again = SaveRoom(*room);
        // This load has to match and log nothing, since a line from here would be added to the
        // next row's count.
        LoadRoomState(*room, again);
        EXPECT_EQ(SaveRoom(*room), again);
    }
}

} // namespace

// A stream's position tweens are held as a room file's positions are. The
// room's offset stepped from a tween that had run backwards went to about
// 1e15 and the hit test converted it to int (a sanitizer report). Held, the
// tween ends where it was going: the room is drawn there and pressed there.
TEST(RoomState, PositionTweensFromAStreamAreHeld)
{
    RenderFixture fx(64, 64);
    WriteSolidPng("img/p.png", 16, 16, kPureRed);
    const std::string objects = "<object id='pic' name='p.png' x='10' y='10'/>"
                                "<object id='area' type='shape' points='10,10;26,10;26,26;10,26'/>";
    auto source = LoadRoom(fx, RoomXml(objects, "name='far'"));
    // The last arguments, 5 and 7, are where the tweens are going, and the offsets expected at the
    // end.
    RunTweenBackwards(source->mPositionTweenX, 2000000.0f, 5.0f);
    RunTweenBackwards(source->mPositionTweenY, -2000000.0f, 7.0f);
    const Bytes state = SaveRoom(*source);

    auto room = LoadRoom(fx, RoomXml(objects, "name='far'"));
    LoadRoomState(*room, state);
    // Checked right after the load, before an update has stepped the tweens.
    EXPECT_LE(std::abs(room->offsetX), kMaxSceneCoordinate);
    EXPECT_LE(std::abs(room->offsetY), kMaxSceneCoordinate);
    room->mShown = true;
    room->Show();
    // A press after each update runs the hit test on whatever offset that update left.
    for (int i = 0; i < 3; ++i) {
        room->Update(1.0f / 60.0f);
        TMouseRecord press;
        press.x = 20;
        press.y = 20 + i;
        room->OnMouseDown(press);
        room->OnMouseUp(press);
    }
    EXPECT_EQ(room->offsetX, 5.0f);
    EXPECT_EQ(room->offsetY, 7.0f);

    fx.Clear(0, 0, 0);
    room->DrawLayer0();
    room->DrawLayer1();
    room->DrawLayer2();
    fx.ReadBack();
    const SDL_Rect drawn = fx.Bounds(0xFF000000u);
    // The picture's place of 10,10 plus the offset of 5,7 gives 15,17.
    EXPECT_EQ(drawn.x, 15);
    EXPECT_EQ(drawn.y, 17);
    EXPECT_EQ(drawn.w, 16);
    EXPECT_EQ(drawn.h, 16);
    // Pressed in the middle of what is drawn, the room's top object there
    // takes the press; just outside it, nothing does.
    TMouseRecord press;
    press.x = drawn.x + drawn.w / 2;
    press.y = drawn.y + drawn.h / 2;
    EXPECT_TRUE(room->OnMouseDown(press));
    // The shape covers the same square as the picture, so both lie under the press at 23,25; pic
    // is the one expected to take it.
    EXPECT_EQ(room->mPressedObject, room->FindObjectById("pic"));
    room->OnMouseUp(press);
    // 33, past both the picture and the shape, which end at 31.
    press.x = drawn.x + drawn.w + 2;
    EXPECT_FALSE(room->OnMouseDown(press));
}
