// Game spaces and rooms: objects loaded from a room file, hit tests on small
// images, the three layer passes with their clip read back as pixels, press
// routing top-most first, and the faults that drifted positions, cleared
// clips or read past the effector list.
#include "SceneTestSupport.h"

#include "engine/images/Renderer.h"
#include "engine/draw/StaticImage.h"
#include "engine/images/Texture.h"
#include "scene/Effector.h"
#include "scene/Object.h"
#include "scene/Room.h"
#include "scene/SceneFactories.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// An 8 x 8 image: the left half opaque, the right half 20% alpha (51).
Rgba HalfOpaque(int x, int)
{
    return Rgba{255, 255, 255, uint8_t(x < 4 ? 255 : 51)};
}

std::unique_ptr<TRoom> LoadRoom(const RenderFixture& fx, const std::string& file, const std::string& xml)
{
    EXPECT_TRUE(WriteAsset(fx, file, xml));
    auto room = std::make_unique<TRoom>();
    room->LoadFile(file);
    room->Activate(0);
    return room;
}

TEST(ObjectHitTest, AlphaThresholdScaleRotationAndBounds)
{
    RenderFixture fx(64, 64);
    RenderFixture::WritePng("img/half.png", 8, 8, HalfOpaque);
    struct Case
    {
        const char* label;
        const char* attributes;
        int x, y;
        bool hit;
    };
    const Case cases[] = {
        {"opaque texel", "", 12, 12, true},
        {"faint texel below 25%", "", 16, 12, false},
        {"faint texel with testalpha 10", "testalpha='10'", 16, 12, true},
        {"faint texel with testalpha 0", "testalpha='0'", 16, 12, true},
        {"faint texel, bounds only", "checkonlybounds='1'", 16, 12, true},
        {"outside", "", 18, 12, false},
        {"scaled: texel 3 at 2x", "scale='2'", 17, 12, true},
        {"scaled: texel 4 at 2x", "scale='2'", 18, 12, false},
        {"scaled: inside 16 wide", "scale='2' testalpha='0'", 25, 25, true},
        // Turned a quarter clockwise about its drawn top-left corner (6, 6).
        {"rotated 90: opaque half now on top", "angle='90' drawtype='1'", 2, 7, true},
        {"rotated 90: faint half below", "angle='90' drawtype='1'", 2, 12, false},
        {"rotated 90: nothing where it was", "angle='90' drawtype='1'", 10, 10, false},
        {"invisible", "v='0'", 12, 12, false},
        {"alpha 0", "a='0'", 12, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string objects =
            std::string("<object id='o' name='half.png' x='10' y='10' ") + c.attributes + "/>";
        auto room = LoadRoom(fx, "hit.xml", RoomXml("<object id='first' x='-100' y='-100'/>" + objects));
        TObject* object = room->FindObjectById("o");
        ASSERT_NE(object, nullptr);
        object->Update(0.0f);
        EXPECT_EQ(object->HitTestTree(c.x, c.y, true), c.hit);
    }
}

// The room's first object is hit by its rectangle only, so its image is
// loaded without an alpha map. A later object drawn with the same image
// still answers by the texels where it is drawn, and one that keeps
// colours ("cachergb") gets the colour map.
TEST(ObjectHitTest, ObjectsSharingTheFirstObjectsImageKeepTheirMaps)
{
    RenderFixture fx(64, 64);
    RenderFixture::WritePng("img/half.png", 8, 8, HalfOpaque);
    auto room = LoadRoom(fx, "shared.xml",
                         RoomXml("<object id='first' name='half.png' x='0' y='0'/>"
                                 "<object id='second' name='half.png' x='20' y='20'/>"
                                 "<object id='third' name='half.png' x='40' y='20' cachergb='1'/>"));
    room->Update(0.0f);
    TObject* second = room->FindObjectById("second");
    TObject* third = room->FindObjectById("third");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    // Where the second object is drawn: opaque left half, faint right half.
    const SDL_Rect drawn = DrawnBounds(fx, *second);
    ASSERT_EQ(drawn.w, 8);
    EXPECT_TRUE(room->FindObjectById("first")->HitTestTree(6, 2, true)) << "the first: its rectangle";
    EXPECT_TRUE(second->HitTestTree(drawn.x + 1, drawn.y + 1, true));
    EXPECT_EQ(room->ObjectAt(drawn.x + 1, drawn.y + 1), second);
    EXPECT_FALSE(second->HitTestTree(drawn.x + 6, drawn.y + 1, true));
    const TTexture* texture = third->Image() ? third->Image()->GetTexture().Get() : nullptr;
    ASSERT_NE(texture, nullptr);
    uint8_t rgb[3] = {0, 0, 0};
    EXPECT_TRUE(texture->RGBAt(1, 1, rgb));
    EXPECT_EQ(rgb[0], 255);
}

TEST(ObjectHitTest, ChildrenTopMostFirstAndLocks)
{
    RenderFixture fx(64, 64);
    RenderFixture::WritePng("img/tree.png", 8, 8, HalfOpaque);
    auto room = LoadRoom(fx, "tree.xml",
                         RoomXml("<object id='first' x='-100' y='-100'/>"
                                 "<object id='parent' checkonlybounds='1' v='0' x='0' y='0' w='64' h='64'>"
                                 "  <object id='low' name='tree.png' x='10' y='10'/>"
                                 "  <object id='high' name='tree.png' x='12' y='10'>"
                                 "    <object id='inner' name='tree.png' x='40' y='40'/>"
                                 "  </object>"
                                 "</object>"));
    TObject* parent = room->FindObjectById("parent");
    ASSERT_NE(parent, nullptr);
    room->Update(0.0f);
    // An invisible bounds-only parent is not hit itself but passes on.
    EXPECT_TRUE(parent->HitTestTree(13, 12, true));
    EXPECT_EQ(parent->GetDeepestHit(), room->FindObjectById("high"));
    EXPECT_TRUE(parent->HitTestTree(11, 12, true));
    EXPECT_EQ(parent->GetDeepestHit(), room->FindObjectById("low"));
    EXPECT_TRUE(parent->HitTestTree(41, 41, true));
    EXPECT_EQ(parent->GetDeepestHit(), room->FindObjectById("inner"));
    EXPECT_EQ(room->ObjectAt(41, 41), room->FindObjectById("inner"));
    parent->mLocked = true;
    EXPECT_FALSE(parent->HitTestTree(13, 12, true));
    EXPECT_TRUE(parent->HitTestTree(13, 12, false));
}

// Layer passes: each draws only its own draw layer, inside the space's clip.
TEST(GameSpaceDraw, ThreeLayerPassesWithClip)
{
    RenderFixture fx(64, 32);
    WriteSolidPng("img/r.png", 8, 8, kPureRed);
    WriteSolidPng("img/g.png", 8, 8, kPureGreen);
    WriteSolidPng("img/b.png", 8, 8, kPureBlue);
    auto room = LoadRoom(fx, "layers.xml",
                         RoomXml("<object id='r' name='r.png' x='0' y='0'/>"
                                 "<object id='g' name='g.png' x='10' y='0' drawz='1'/>"
                                 "<object id='b' name='b.png' x='20' y='0' drawz='2'/>"
                                 "<object id='hidden' name='b.png' x='30' y='0' drawz='3'/>"
                                 "<object id='clipped' name='r.png' x='44' y='0'/>",
                                 "cliprect='0.0.40.32'"));
    room->Show();
    room->Update(0.016f);
    struct Pass
    {
        void (TGameSpace::*draw)();
        bool r, g, b;
    };
    const Pass passes[] = {{&TGameSpace::DrawLayer0, true, false, false},
                           {&TGameSpace::DrawLayer1, false, true, false},
                           {&TGameSpace::DrawLayer2, false, false, true}};
    for (const Pass& pass : passes) {
        fx.Clear(0, 0, 0);
        (room.get()->*pass.draw)();
        fx.ReadBack();
        EXPECT_EQ(IsColour(fx, 4, 4, kPureRed), pass.r);
        EXPECT_EQ(IsColour(fx, 14, 4, kPureGreen), pass.g);
        EXPECT_EQ(IsColour(fx, 24, 4, kPureBlue), pass.b);
        EXPECT_TRUE(IsColour(fx, 34, 4, Rgba{0, 0, 0, 255}));
        // Outside the space's clip rectangle nothing is drawn.
        EXPECT_TRUE(IsColour(fx, 46, 4, Rgba{0, 0, 0, 255}));
    }
    // The clip is taken off after the pass.
    SDL_Renderer* sdl = GetSDLRenderer();
    EXPECT_EQ(SDL_RenderIsClipEnabled(sdl), SDL_FALSE);
}

// An object's own clip rectangle gives back the space's clip afterwards
// instead of clearing it, so later objects stay inside the space.
TEST(GameSpaceDraw, ObjectClipRestoresTheSpaceClip)
{
    RenderFixture fx(64, 32);
    WriteSolidPng("img/wide.png", 64, 8, kPureGreen);
    WriteSolidPng("img/small.png", 8, 8, kPureRed);
    auto room = LoadRoom(fx, "clip.xml",
                         RoomXml("<object id='first' x='-100' y='-100'/>"
                                 "<object id='a' name='small.png' x='0' y='0' cliprect='0.0.4.4'/>"
                                 "<object id='b' name='wide.png' x='0' y='10'/>",
                                 "cliprect='0.0.32.32'"));
    room->Update(0.0f);
    room->DrawLayer0();
    fx.ReadBack();
    EXPECT_TRUE(IsColour(fx, 2, 2, kPureRed));
    EXPECT_FALSE(IsColour(fx, 6, 6, kPureRed));
    EXPECT_TRUE(IsColour(fx, 20, 12, kPureGreen));
    EXPECT_FALSE(IsColour(fx, 40, 12, kPureGreen)) << "the object's clip cleared the space's";
}

// A clip rectangle is used when its width is above 0: one with a width and
// no height (0 or less) clips everything away; one without a width clips
// nothing. Both for an object's and for a space's rectangle.
TEST(GameSpaceDraw, ClipWithAWidthButNoHeightDrawsNothing)
{
    RenderFixture fx(64, 32);
    WriteSolidPng("img/small.png", 8, 8, kPureRed);
    struct Case
    {
        const char* label;
        const char* objectClip;
        const char* spaceClip;
        bool drawn;
    };
    const Case cases[] = {
        {"object: height 0", "cliprect='0.0.32.0'", "", false},
        {"object: height below 0", "cliprect='0.0.32.-5'", "", false},
        {"object: width 0", "cliprect='0.0.0.-5'", "", true},
        {"object: whole", "cliprect='0.0.32.32'", "", true},
        {"space: height 0", "", "cliprect='0.0.32.0'", false},
        {"space: height below 0", "", "cliprect='0.0.32.-5'", false},
        {"space: width 0", "", "cliprect='0.0.0.8'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto room = LoadRoom(fx, "flat.xml",
                             RoomXml(std::string("<object id='first' x='-100' y='-100'/>"
                                                 "<object id='a' name='small.png' x='4' y='4' ") +
                                         c.objectClip + "/>",
                                     c.spaceClip));
        room->Update(0.0f);
        fx.Clear(0, 0, 0);
        room->DrawLayer0();
        fx.ReadBack();
        EXPECT_EQ(IsColour(fx, 6, 6, kPureRed), c.drawn);
        EXPECT_EQ(SDL_RenderIsClipEnabled(GetSDLRenderer()), SDL_FALSE) << "taken off afterwards";
    }
}

// Frame animation in the object's update: one frame per "framedelay";
// "loop" wraps to the first frame after the last, "noloop" holds the last.
// The frame shown is read from the drawn pixels (frames red, green, blue).
TEST(ObjectFrames, LoopWrapsAndNoloopHoldsTheLastFrame)
{
    RenderFixture fx(32, 32);
    RenderFixture::WritePng("img/sheet.png", 24, 8, [](int x, int) {
        return x < 8 ? kPureRed : (x < 16 ? kPureGreen : kPureBlue);
    });
    const Rgba colours[3] = {kPureRed, kPureGreen, kPureBlue};
    struct Case
    {
        const char* mode;
        int frames[6]; // after 0, 1, 2 ... 5 frame delays
    };
    const Case cases[] = {
        {"loop", {0, 1, 2, 0, 1, 2}},
        {"noloop", {0, 1, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto room = LoadRoom(fx, "frames.xml",
                             RoomXml(std::string("<object id='first' x='-100' y='-100'/>"
                                                 "<object id='s' name='sheet.png' x='4' y='4' texrects='0.0.8.8'"
                                                 " frames='3' texw='24' framedelay='0.25' animmode='") +
                                     c.mode + "'/>"));
        TObject* sheet = room->FindObjectById("s");
        ASSERT_NE(sheet, nullptr);
        room->Update(0.0f);
        for (int step = 0; step < 6; ++step) {
            SCOPED_TRACE(step);
            if (step > 0) {
                room->Update(0.125f);
                room->Update(0.125f);
            }
            fx.Clear(0, 0, 0);
            sheet->Draw(1.0f);
            fx.ReadBack();
            EXPECT_TRUE(IsColour(fx, 8, 8, colours[c.frames[step]]));
            EXPECT_TRUE(IsColour(fx, 14, 8, Rgba{0, 0, 0, 255})) << "one frame wide";
        }
    }
}

// A press goes to the top-most object that still takes presses.
TEST(GameSpaceInput, PressesRouteTopMostFirst)
{
    RenderFixture fx(64, 64);
    WriteSolidPng("img/p.png", 16, 16, kPureRed);
    auto room = LoadRoom(fx, "press.xml",
                         RoomXml("<object id='first' x='-100' y='-100'/>"
                                 "<object id='under' name='p.png' x='10' y='10'/>"
                                 "<object id='over' name='p.png' x='14' y='10' maxclicks='1'/>"));
    room->Update(0.0f);
    TMouseRecord press;
    press.x = 20;
    press.y = 15;
    TObject* under = room->FindObjectById("under");
    TObject* over = room->FindObjectById("over");
    EXPECT_TRUE(room->OnMouseDown(press));
    EXPECT_EQ(room->mPressedObject, over);
    EXPECT_EQ(over->mClickCounter, 0);
    // Its one click is used up: the press falls through.
    EXPECT_TRUE(room->OnMouseDown(press));
    EXPECT_EQ(room->mPressedObject, under);
    EXPECT_EQ(under->mClickCounter, 0);
    press.x = 50;
    EXPECT_FALSE(room->OnMouseDown(press));
    EXPECT_EQ(room->mPressedObject, nullptr);
}

// Moving a parent moves its children by the same raw amount, whatever their
// draw type, texture centre or the owner's offset; nothing moves by itself.
TEST(ObjectPosition, RawPositionsDoNotDrift)
{
    RenderFixture fx(64, 64);
    WriteSolidPng("img/d.png", 10, 10, kPureRed);
    auto room = LoadRoom(fx, "drift.xml",
                         RoomXml("<object id='first' x='-100' y='-100'/>"
                                 "<object id='parent' name='d.png' x='100' y='100' drawtype='1' tcx='3' tcy='2'>"
                                 "  <object id='child' name='d.png' x='200' y='50' drawtype='4' tcx='5'/>"
                                 "</object>"
                                 "<object id='still' name='d.png' x='30' y='40' drawtype='2' scale='2'/>"));
    room->mPositionTweenX.SetValue(7.0f);
    TObject* parent = room->FindObjectById("parent");
    TObject* child = room->FindObjectById("child");
    TObject* still = room->FindObjectById("still");
    room->Show();
    room->Update(1.0f / 60.0f);
    const float childX = child->RawX();
    const float childY = child->RawY();
    const float stillLeft = still->GetX();
    EXPECT_FLOAT_EQ(stillLeft, 30.0f + 10.0f - 20.0f + 7.0f); // drawtype 2, scale 2, owner offset 7
    for (int i = 0; i < 120; ++i)
        room->Update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(still->GetX(), stillLeft);
    EXPECT_FLOAT_EQ(still->RawX(), 30.0f);
    parent->SetPosition(parent->RawX() + 10.0f, parent->RawY() - 4.0f, true);
    EXPECT_FLOAT_EQ(child->RawX(), childX + 10.0f);
    EXPECT_FLOAT_EQ(child->RawY(), childY - 4.0f);
    parent->MoveBy(5, 5);
    EXPECT_FLOAT_EQ(child->RawX(), childX + 15.0f);
    EXPECT_FLOAT_EQ(child->RawY(), childY + 1.0f);
}

class NamedEffector : public TEffector
{
public:
    std::unique_ptr<TEffector> Clone() const override { return std::make_unique<NamedEffector>(*this); }
};

TEST(GameSpaceEffectors, ClonesNamedNkAndIndexesAreChecked)
{
    CreateSceneFactories();
    auto* factory = dynamic_cast<TEffectorsFactory*>(gEffectorsFactory);
    ASSERT_NE(factory, nullptr);
    factory->Register("plain", []() -> TEffector* { return new NamedEffector(); });
    RenderFixture fx(16, 16);
    auto room = LoadRoom(fx, "eff.xml",
                         RoomXml("<object id='a' effector='N'/><object id='b' effector='N'/>"
                                 "<object id='c' effector='N'/><object id='d' effector='other'/>",
                                 "", "<effector type='plain' name='N'/><effector type='nothing' name='other'/>"));
    ASSERT_EQ(room->GetEffectorCount(), 3);
    EXPECT_EQ(room->FindObjectById("a")->mEffectorName, "N_3");
    EXPECT_EQ(room->FindObjectById("b")->mEffectorName, "N_2");
    EXPECT_EQ(room->FindObjectById("c")->mEffectorName, "N");
    for (const char* id : {"a", "b", "c"}) {
        TObject* object = room->FindObjectById(id);
        ASSERT_NE(object->mEffector, nullptr) << id;
        EXPECT_EQ(object->mEffector->GetTarget(), object);
    }
    EXPECT_NE(room->FindObjectById("a")->mEffector, room->FindObjectById("b")->mEffector);
    EXPECT_EQ(room->FindObjectById("d")->mEffector, nullptr);
    EXPECT_EQ(room->GetEffector(-1), nullptr);
    EXPECT_EQ(room->GetEffector(3), nullptr);
    EXPECT_NE(room->GetEffector(2), nullptr);
    room.reset();
    FreeSceneFactories();
}

} // namespace
