// Rooms a player could be handed, with numbers and lists no room of ours
// has: clip rectangles near 2^31, a flood of delayed flags, one effector
// named by a thousand objects, texture coordinates where a float no longer
// steps by 1, a slide strip beyond its 16-bit save, and NaN, infinite or
// huge values. Each loads, runs and draws within its bounds, and the log
// says what was held.
#include "SceneTestSupport.h"
#include "support/LogLines.h"

#include "engine/files/BufferBin.h"
#include "scene/Effector.h"
#include "scene/EffectorBinding.h"
#include "scene/GameSpaceCommand.h"
#include "scene/Object.h"
#include "scene/Room.h"
#include "scene/SceneStartup.h"
#include "scene/StepLists.h"
#include "scene/objects/ChangeOnClickObject.h"
#include "scene/objects/LightObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr float kHostileStep = 1.0f / 60.0f;

std::unique_ptr<TRoom> ShowHostileRoom(const RenderFixture& fx, const std::string& xml)
{
    EXPECT_TRUE(WriteAsset(fx, "hostile.xml", xml));
    StartSceneServices();
    auto room = std::make_unique<TRoom>();
    room->LoadFile("hostile.xml");
    EXPECT_TRUE(room->IsLoaded());
    room->Activate(0);
    room->mShown = true;
    room->Show();
    return room;
}

// A second of frames, each updated and drawn.
void PlaySecond(TRoom& room)
{
    for (int i = 0; i < 60; ++i) {
        room.Update(kHostileStep);
        room.DrawLayer0();
        room.DrawLayer1();
        room.DrawLayer2();
        room.DrawTopEffect();
    }
}

// The renderer was handed clip rectangles near 2^31 and crashed copying a
// texture; held within the scene's range they clip as the file meant.
TEST(HostileRoom, ClipRectanglesNearTheIntLimitAreHeld)
{
    const struct
    {
        const char* clip;
        bool drawn; // the clip still covers the screen
    } cases[] = {
        {"1500000000.1500000000.1500000000.1500000000", false},
        {"2147483647.2147483647.2147483647.2147483647", false},
        {"-2147483648.-2147483648.2147483647.2147483647", false},
        {"0.0.2147483647.2147483647", true},
    };
    for (const auto& c : cases) {
        for (const bool onRoom : {false, true}) {
            SCOPED_TRACE(std::string(c.clip) + (onRoom ? " on the room" : " on the object"));
            RenderFixture fx(32, 32);
            WriteSolidPng("img/r.png", 8, 8, kPureRed);
            LogLines log;
            const std::string clip = std::string("cliprect='") + c.clip + "'";
            auto room = ShowHostileRoom(fx, RoomXml("<object id='first' x='-100' y='-100'/>"
                                                    "<object id='r' name='r.png' x='4' y='4' " +
                                                        (onRoom ? std::string() : clip) + "/>",
                                                    onRoom ? clip : std::string()));
            fx.Clear(0, 0, 0);
            PlaySecond(*room);
            fx.ReadBack();
            EXPECT_EQ(IsColour(fx, 8, 8, kPureRed), c.drawn);
            EXPECT_EQ(log.Count("cliprect held within 1048576 pixels of the origin"), 1);
        }
    }
}

// A first show posted every distinct delayed flag of "flagsshow", each after
// a search of the whole queue: a list of 300,000 froze the frame for
// minutes. The list is bounded like every other; the queue knows its names.
TEST(HostileRoom, FloodOfDelayedFlagsIsBounded)
{
    RenderFixture fx(16, 16);
    ClearGameSpaceCommands();
    LogLines log;
    const int flags = 5000;
    auto room = ShowHostileRoom(
        fx, RoomXml("<object id='a'/>", "flagsshow='" + NumberedText("f", flags, ".3,") + "'"));
    EXPECT_EQ(GameSpaceCommandQueue().size(), kMaxStepListEntries);
    EXPECT_TRUE(IsGameSpaceCommandQueued("f0"));
    EXPECT_TRUE(IsGameSpaceCommandQueued("f" + std::to_string(kMaxStepListEntries - 1)));
    EXPECT_FALSE(IsGameSpaceCommandQueued("f" + std::to_string(kMaxStepListEntries)));
    EXPECT_EQ(log.Count("more than 1024 entries, the rest are left out"), 1);
    PlaySecond(*room);
    ClearGameSpaceCommands();
}

// An effector was copied whole for every object naming it: 20,000 objects
// and 1,024 keys on each of seven channels took 1.2 GB. A room file gives a
// channel 256 keys, and the copies of a room stop at a bound of keys.
TEST(HostileRoom, EffectorCopiesStopAtTheRoomsKeyBound)
{
    RenderFixture fx(16, 16);
    LogLines log;
    const int objects = 1000;
    const int keys = 300;
    std::string effector = "<effector name='busy' loop='-1'>";
    for (const char* channel : {"x", "y", "a", "o", "s", "sx", "sy"})
        effector += NumberedText("<key id='" + std::string(channel) + "' time='", keys, "' value='1'/>");
    effector += "</effector>";
    auto room = ShowHostileRoom(fx, RoomXml(NumberedText("<object id='o", objects, "' effector='busy'/>"),
                                            std::string(), effector));
    const size_t perEffector = 7 * TEffector::kMaxFileKeysPerChannel;
    const size_t moving = kMaxSpaceEffectorKeys / perEffector;
    ASSERT_LT(moving, static_cast<size_t>(objects));
    EXPECT_EQ(log.Count("effector busy: more than 256 keys on a channel, the rest are ignored"), 1);
    EXPECT_EQ(log.Count("effector \"busy\" (1792 keys) is named by 1000 objects; only the first " +
                        std::to_string(moving) + " move"),
              1);
    ASSERT_EQ(room->Effectors().size(), moving);
    for (const auto& e : room->Effectors())
        EXPECT_EQ(e->Channel(kChannelX).track.values.size(), TEffector::kMaxFileKeysPerChannel);
    // The first objects in the file move, each with its own copy; the rest
    // stay still and name nothing.
    for (int i = 0; i < objects; ++i) {
        const TObject* object = room->FindObjectById("o" + std::to_string(i));
        ASSERT_NE(object, nullptr);
        const bool moves = static_cast<size_t>(i) < moving;
        ASSERT_EQ(object->mEffector != nullptr, moves) << i;
        if (moves)
            EXPECT_EQ(object->mEffector->GetTarget(), object);
        else
            EXPECT_TRUE(object->mEffectorName.empty());
    }
    PlaySecond(*room);
    EXPECT_FLOAT_EQ(room->FindObjectById("o0")->x, 1.0f);
    EXPECT_FLOAT_EQ(room->FindObjectById("o" + std::to_string(objects - 1))->x, 0.0f);
}

// The UV object stepped a float by 1 from "u1": from 2^24 on the step
// changed nothing and the cut list grew until memory ran out.
TEST(HostileRoom, UvObjectCutsAreCountedForAnyCoordinates)
{
    RenderFixture fx(32, 32);
    WriteSolidPng("img/uv.png", 8, 8, kPureRed);
    const struct
    {
        const char* u;
        size_t cells;
    } cases[] = {
        {"u1='0.5' u2='2.25'", 3},
        {"u1='100000000' u2='100000010'", 8},
        {"u1='16777216' u2='16777226'", 10},
        {"u1='-1e9' u2='1e9'", 64},
        {"u1='-1e40' u2='1e40'", 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.u);
        auto room = ShowHostileRoom(fx, RoomXml(std::string("<object id='first' x='-100' y='-100'/>"
                                                            "<object id='uv' type='uv_obj' name='uv.png' ") +
                                                c.u + "/>"));
        const auto* uv = dynamic_cast<const TUVObject*>(room->FindObjectById("uv"));
        ASSERT_NE(uv, nullptr);
        EXPECT_EQ(uv->Cells().size(), c.cells);
        PlaySecond(*room);
    }
}

// The slide rotator computed picture x height in int, and its state keeps
// the source rectangle and the picture in 16 bits: a strip beyond that is
// held to what the state keeps, so what is shown comes back after a save.
TEST(HostileRoom, SlideRotatorIsHeldToItsSavedState)
{
    RenderFixture fx(32, 32);
    WriteSolidPng("img/strip.png", 8, 64, kPureRed);
    const struct
    {
        const char* attributes;
        int pictures, current, top, height;
    } cases[] = {
        {"num_of_images='70000' cur_image='60000' vis_rect='0.0.10.60000'", 2, 0, 0, 32767},
        {"num_of_images='1000' cur_image='400' vis_rect='0.0.10.100'", 328, 0, 0, 100},
        {"num_of_images='1000' cur_image='300' vis_rect='0.0.10.100'", 328, 300, 30000, 100},
        {"num_of_images='3' cur_image='2' vis_rect='70000.-70000.10.20'", 3, 2, 40, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        LogLines log;
        const std::string xml = RoomXml(std::string("<object id='first' x='-100' y='-100'/>"
                                                    "<object id='s' type='slide_rotator' w='10' h='10' ") +
                                        c.attributes + "><img filename='strip.png'/></object>");
        auto room = ShowHostileRoom(fx, xml);
        auto* rotator = dynamic_cast<TSlideImageRotator*>(room->FindObjectById("s"));
        ASSERT_NE(rotator, nullptr);
        EXPECT_EQ(rotator->mPictureCount, c.pictures);
        EXPECT_EQ(rotator->CurrentPicture(), c.current);
        EXPECT_EQ(rotator->mSource[1], c.top);
        EXPECT_EQ(rotator->mSource[3], c.height);
        EXPECT_EQ(log.Count("slide rotator \"s\": \"vis_rect\" and \"num_of_images\" held"), 1);
        PlaySecond(*room);

        TBufferBin saved;
        rotator->SaveState(saved);
        auto again = ShowHostileRoom(fx, xml);
        auto* restored = dynamic_cast<TSlideImageRotator*>(again->FindObjectById("s"));
        ASSERT_NE(restored, nullptr);
        restored->LoadState(saved);
        EXPECT_EQ(restored->CurrentPicture(), rotator->CurrentPicture());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(restored->mSource[i], rotator->mSource[i]) << i;
    }
}

// Numbers the sanitized build stopped at: "testalpha" 2147483648 overflowed
// its scaling, a NaN move time and NaN, infinite or huge beam angles were
// turned into whole pixels.
TEST(HostileRoom, AbsurdNumbersAreHeldWhereTheyAreRead)
{
    RenderFixture fx(32, 32);
    WriteSolidPng("img/p.png", 8, 8, kPureRed);
    const struct
    {
        const char* threshold;
        int stored;
    } thresholds[] = {{"2147483648", 255}, {"-2147483649", 0}, {"150", 255}, {"-5", 0}, {"50", 127}, {"nan", 0}};
    for (const auto& t : thresholds) {
        SCOPED_TRACE(t.threshold);
        auto room = ShowHostileRoom(fx, RoomXml(std::string("<object id='first' x='-100' y='-100'/>"
                                                            "<object id='o' name='p.png' testalpha='") +
                                                t.threshold + "'/>"));
        EXPECT_EQ(room->FindObjectById("o")->mAlphaThreshold, t.stored);
    }

    for (const char* value : {"nan", "inf", "-inf", "1e308", "-1e308", "1e40"}) {
        SCOPED_TRACE(value);
        const std::string v = value;
        const std::string plate = " w='60' h='20' platew='60'";
        auto room = ShowHostileRoom(
            fx, RoomXml("<object id='first' x='-100' y='-100'/>"
                        "<object id='t1' type='trajectorymovercadr2' filename='img/p.png' trtype='1' "
                        "points='0,0;100,0;100,0;100,100' movetime='" + v + ";" + v + "' delayafter='" + v + "'/>"
                        "<object id='t2' type='trajectorymovercadr2' filename='img/p.png' trtype='2' "
                        "points='0,0;50,50;100,0' movetime='" + v + "' startagaintime='" + v + "' addangle='" + v +
                        "' scale='" + v + "'/>"
                        "<object id='beam' type='weight_system' x='16' y='16' w='4' h='4' sholder='10' maxangle='" +
                        v + "' maxweightdif='" + v + "'>"
                        "<object id='left' type='weight_part'" + plate + "><object id='w' w='4' h='4' tag='" + v +
                        "'/></object><object id='right' type='weight_part'" + plate + "/></object>"));
        PlaySecond(*room);
        for (const char* id : {"beam", "left", "right"}) {
            const TObject* object = room->FindObjectById(id);
            ASSERT_NE(object, nullptr) << id;
            EXPECT_TRUE(std::isfinite(object->angle) && std::isfinite(object->x) && std::isfinite(object->y)) << id;
        }
    }
}

} // namespace
