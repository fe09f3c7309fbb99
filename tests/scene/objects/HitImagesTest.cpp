// Images that a kind hit-tests itself (slider thumbs, spinner and changer
// pictures, light buttons, tag tiles, a piece's picture after a restore) keep
// their alpha maps: they answer where their opaque texels are drawn and not
// over their transparent ones, also when a drawn-only image loaded the same
// file first without a map.
#include "PuzzleKindsFixture.h"

#include "engine/draw/StaticImage.h"
#include "engine/images/Texture.h"
#include "scene/objects/ChangeOnClickObject.h"
#include "scene/objects/PlacesObject.h"
#include "scene/objects/PuzzleControlObjects.h"
#include "scene/objects/SliderObject.h"
#include "scene/objects/SpinnerObject.h"

#include <functional>

namespace {

// 8 x 8: the left half opaque white, the right half fully transparent.
Rgba LeftHalf(int x, int)
{
    return x < 4 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
}

struct HitCase
{
    const char* label;
    std::string objects;
    // Whether the object answers a press at (x, y).
    std::function<bool(TRoom*, TObject*, int, int)> hits;
};

bool ByHitTest(TRoom*, TObject* object, int x, int y)
{
    return object->HitTestTree(x, y, true);
}

class HitImages : public PuzzleKinds
{
protected:
    // Presses the opaque half where it is drawn and the transparent half
    // beside it (inside the image's rectangle).
    void ExpectAnswersByAlpha(const HitCase& c)
    {
        TRoom* room = Load(c.objects);
        TObject* object = room->FindObjectById("o");
        ASSERT_NE(object, nullptr);
        room->Update(0.0f);
        const SDL_Rect drawn = DrawnBounds(fx, *object);
        ASSERT_EQ(drawn.w, 4) << "the opaque half is drawn";
        ASSERT_EQ(drawn.h, 8);
        EXPECT_TRUE(c.hits(room, object, drawn.x + 1, drawn.y + 3)) << "opaque texel";
        EXPECT_TRUE(c.hits(room, object, drawn.x + 3, drawn.y + 7)) << "last opaque column";
        EXPECT_FALSE(c.hits(room, object, drawn.x + 4, drawn.y + 3)) << "first transparent column";
        EXPECT_FALSE(c.hits(room, object, drawn.x + 7, drawn.y + 7)) << "transparent corner";
    }
};

std::vector<HitCase> Cases()
{
    return {
        {"slider thumb", "<object id='o' type='slider' x='10' y='10' length='20' thumb='hole.png' val='0'/>",
         ByHitTest},
        {"spinner picture",
         "<object id='o' type='spinner' x='10' y='10' dy='20' time='0.2' rect='0,0,64,64'>"
         "<img image='hole.png' x='10' y='10'/></object>",
         ByHitTest},
        {"changer picture",
         "<object id='o' type='change_on_click' x='10' y='10'><img image='hole.png' x='10' y='10'/></object>",
         ByHitTest},
        {"light button picture",
         "<object id='o' type='light_checkbutton' x='0' y='0'>"
         "<normal_image image='hole.png' x='10' y='10'/><pushed_image image='hole.png' x='10' y='10'/></object>",
         [](TRoom*, TObject* object, int x, int y) {
             // Its rectangle takes the press; a press on its picture toggles it.
             auto* button = dynamic_cast<TLightCheckButtonObject*>(object);
             TMouseRecord mouse;
             mouse.x = x;
             mouse.y = y;
             mouse.press = 1;
             const bool before = button->IsPushed();
             button->OnMouseDown(mouse);
             const bool toggled = button->IsPushed() != before;
             if (toggled)
                 button->OnMouseDown(mouse); // back as it was
             return toggled;
         }},
    };
}

TEST_F(HitImages, KindsAnswerByTheAlphaOfTheirOwnImages)
{
    RenderFixture::WritePng("img/hole.png", 8, 8, LeftHalf);
    for (const HitCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        ExpectAnswersByAlpha(c);
    }
}

TEST_F(HitImages, AnImageFirstLoadedForDrawingOnlyStillAnswersByAlpha)
{
    RenderFixture::WritePng("img/hole.png", 8, 8, LeftHalf);
    StaticImage drawnOnly;
    drawnOnly.SetImage("img/hole.png");
    ASSERT_TRUE(drawnOnly.GetTexture());
    EXPECT_FALSE(drawnOnly.GetTexture()->HasAlphaMap()) << "drawn only: no alpha map";
    for (const HitCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        ExpectAnswersByAlpha(c);
        EXPECT_TRUE(drawnOnly.GetTexture()->HasAlphaMap()) << "the shared texture gained the map";
    }
}

// A piece restored to another picture loads it with the object's own maps.
TEST_F(HitImages, APieceRestoredToAnotherPictureAnswersByItsAlpha)
{
    RenderFixture::WritePng("img/hole.png", 8, 8, LeftHalf);
    const auto piece = [](const char* picture) {
        // Not the room's first object, which is hit by its rectangle only.
        return std::string("<object id='first' x='-100' y='-100'/><object id='o' type='places_object' name='") +
               picture +
               "' needed_image='red.png' x='10' y='10'/>";
    };
    TRoom* shown = Load(piece("red.png"));
    const std::vector<uint8_t> state = Save(Load(piece("hole.png")));
    rooms.pop_back(); // with it the picture's texture goes
    Restore(shown, state);
    TObject* object = shown->FindObjectById("o");
    ASSERT_NE(object, nullptr);
    shown->Update(0.0f);
    const SDL_Rect drawn = DrawnBounds(fx, *object);
    ASSERT_EQ(drawn.w, 4);
    EXPECT_TRUE(object->HitTestTree(drawn.x + 1, drawn.y + 1, true));
    EXPECT_FALSE(object->HitTestTree(drawn.x + 5, drawn.y + 1, true)) << "transparent, inside its rectangle";
}

} // namespace
