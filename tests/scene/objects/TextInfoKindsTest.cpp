// Text lines, info switches, dialogs and map locations in a room: what they
// draw, what a press does and what they save.
#include "TextKindsFixture.h"

#include "engine/text/Terms.h"
#include "gui/GuiStartup.h"
#include "gui/TextWidgets.h"
#include "gui/Window.h"
#include "gui/WindowManager.h"
#include "gui/fonts/FontTable.h"
#include "scene/GameSpaceRegistry.h"
#include "scene/objects/DialogObject.h"
#include "scene/objects/MapObject.h"
#include "scene/objects/TextObjects.h"

#include <filesystem>

namespace {


// Counts the pixels in a rectangle whose red, green and blue add up to more than 200; alpha is
// ignored. It reads the frame already drawn and draws nothing itself, so callers draw the room
// first, with PixelAt.
int LitPixels(RenderFixture& fx, int x0, int y0, int w, int h)
{
    int lit = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const Rgba p = fx.At(x, y);
            lit += p.r + p.g + p.b > 200;
        }
    return lit;
}

TEST_F(TextKindsTest, TextLineIsPlacedByItsRecordAndDrawnWithTheFont)
{
    namespace fs = std::filesystem;
    // The test works in its own folder, so the real fonts are linked and their list copied there
    // before the list is loaded and the room is built.
    const fs::path source = fs::path(RZ_SOURCE_DIR) / "assets";
    fs::create_directory_symlink(source / "fonts", fx.WorkFolder() + "/assets/fonts");
    fs::copy_file(source / "fonts.xml", fx.WorkFolder() + "/assets/fonts.xml");
    LoadFontList();
    TRoom* room = Load(std::string(kTinyBackdrop) +
                       "<object id='label' type='text_obj' x='5' y='5'>"
                       "<object type='text' name='text' x='40' y='60' w='200' h='30' font='default' "
                       "text='Hello' flags='2' color='255.255.255.255'/></object>\n"
                       "<object id='bare' type='text_obj' x='9' y='9'/>\n");
    auto* label = dynamic_cast<TTextObject*>(room->FindObjectById("label"));
    auto* bare = dynamic_cast<TTextObject*>(room->FindObjectById("bare"));
    ASSERT_TRUE(label && bare && label->Widget() && bare->Widget());
    // The inner text record decides the place: its 40 and 60 win over the object's own 5 and 5.
    EXPECT_EQ(label->RawX(), 40.0f);
    EXPECT_EQ(label->RawY(), 60.0f);
    EXPECT_EQ(bare->RawX(), 0.0f) << "without a record the empty widget stands at (0, 0)";
    EXPECT_TRUE(bare->Widget()->text.empty());
    EXPECT_EQ(label->Widget()->text, u"Hello");
    PixelAt(room, 0, 0);
    EXPECT_GT(LitPixels(fx, 40, 60, 200, 30), 10);
    // The lower half is dark before the move, so light found there afterwards can only come from
    // the moved line.
    EXPECT_EQ(LitPixels(fx, 0, 100, 320, 100), 0);
    // Moving the object moves its line.
    label->SetPosition(40.7f, 120.0f, true);
    EXPECT_EQ(label->Widget()->GetY(), 120);
    PixelAt(room, 0, 0);
    EXPECT_GT(LitPixels(fx, 40, 120, 200, 30), 10);
    // Written text is widened byte by byte, not decoded.
    label->SetText("3/7 \xc3\xa9");
    // The two bytes c3 and a9, one letter in UTF-8, become two characters here, so the text is six
    // characters long and not five.
    EXPECT_EQ(label->Widget()->text, std::u16string(u"3/7 \u00c3\u00a9"));
    // The font table is global, so it's dropped here to keep it from reaching later tests.
    FontTable::Destroy();
}

TEST_F(TextKindsTest, InfoSwitchHitsAndDrawsItsCurrentPictureAndSavesIt)
{
    // Picture 1: the left half opaque blue, the right half clear.
    RenderFixture::WritePng("img/half.png", 40, 40, [](int x, int) {
        return x < 20 ? Rgba{0, 0, 220, 255} : Rgba{0, 0, 0, 0};
    });
    WriteSolidPng("img/full.png", 40, 40, {220, 220, 0, 255});
    const std::string objects =
        std::string(kTinyBackdrop) +
        "<object id='info' type='textinfoswitch' x='0' y='0' w='300' h='200' text='a note' preview='full.png' "
        "previewx='5' previewy='6'><image_switcher flag='1'><image filename='full.png' x='100' y='100'/>"
        "<image filename='half.png' x='100' y='100'/></image_switcher></object>\n";
    TRoom* room = Load(objects);
    auto* info = dynamic_cast<TTextInfoSwitchImageObject*>(room->FindObjectById("info"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mText, "a note");
    // The flag of 1 in the record selects the second picture, the half-clear one.
    EXPECT_TRUE(info->mSwitcher.mCurrent);
    EXPECT_EQ(info->mPreview.imageName, "img/full.png");
    // The picture starts at x 100, so 110 is its column 10, in the opaque half, and 130 is column
    // 30, in the clear half.
    EXPECT_TRUE(Click(room, 110, 110));
    EXPECT_FALSE(Click(room, 130, 110)) << "clear texels of the current picture are no hit";
    EXPECT_FALSE(Click(room, 50, 50)) << "its own rectangle does not count";
    EXPECT_TRUE(SameColour(PixelAt(room, 110, 110), {0, 0, 220, 255}));
    EXPECT_TRUE(SameColour(fx.At(130, 110), {0, 0, 0, 255}));
    EXPECT_TRUE(SameColour(fx.At(6, 7), {0, 0, 0, 255})) << "the preview is not drawn";
    // Switching to the full picture makes the state differ from the record's flag, so the copy can
    // only have it from the save.
    info->mSwitcher.Toggle();
    const std::vector<uint8_t> saved = Save(room);
    TRoom* copy = nullptr;
    EXPECT_EQ(Resave(objects, saved, &copy), saved);
    auto* restored = dynamic_cast<TTextInfoSwitchImageObject*>(copy->FindObjectById("info"));
    EXPECT_FALSE(restored->mSwitcher.mCurrent);
    // The same point was a miss on the half-clear picture; the restored full one is opaque there.
    EXPECT_TRUE(Click(copy, 130, 110));
}

// A dialog replays one click per showing once started, until its clicks
// are used up, and is hidden after each replay.
TEST_F(TextKindsTest, DialogReplaysOneClickPerShow)
{
    const std::string objects = std::string(kTinyBackdrop) +
                                "<object id='d' type='dialog_obj' x='50' y='50' w='20' h='20' uac='a;b' "
                                "maxclicks='2'/>\n";
    TRoom* room = Load(objects);
    TObject* d = room->FindObjectById("d");
    // What a replayed click reports (the room's own show reports aside).
    auto clicks = [&]() {
        std::vector<std::string> got;
        for (const std::string& line : recorder.Take())
            if (line.rfind("unlock", 0) == 0 || line.rfind("pressed", 0) == 0)
                got.push_back(line);
        return got;
    };
    room->Hide();
    room->Show();
    EXPECT_TRUE(clicks().empty()) << "dormant before it is started";
    EXPECT_TRUE(d->visible);
    d->Start(0, 0, 0);
    // Saved after the start but before any replay, so the copy must replay both clicks without
    // being started itself.
    const std::vector<uint8_t> saved = Save(room);
    TRoom* copy = nullptr;
    EXPECT_EQ(Resave(objects, saved, &copy), saved);
    recorder.Take();
    for (TRoom* r : {room, copy}) {
        // Two clicks are allowed, so the third showing replays nothing.
        const std::vector<std::vector<std::string>> expected = {{"unlock a", "pressed d"}, {"unlock b", "pressed d"},
                                                                {}};
        for (const auto& lines : expected) {
            r->Hide();
            r->Show();
            EXPECT_EQ(clicks(), lines);
        }
        EXPECT_FALSE(r->FindObjectById("d")->visible);
    }
}

// A map room with one location, and a second room that the location stands for. The two are tied
// by name: the location's id and the room's name are both cave, and the room is found through the
// registry.
class MapLocations : public TextKindsTest
{
protected:
    void SetUp() override
    {
        TextKindsTest::SetUp();
        // The registry is reached through a global pointer but lives in this fixture, so TearDown
        // has to clear the pointer before the fixture goes away.
        SetGameSpaceRegistry(&registry);
        WriteSolidPng("img/unav.png", 30, 30, {90, 90, 90, 255});
        WriteSolidPng("img/out.png", 30, 30, {0, 160, 0, 255});
        WriteSolidPng("img/cur.png", 10, 10, {250, 250, 0, 255});
        map = Load(std::string(kTinyBackdrop) +
                   "<object id='cave' type='map_obj' x='100' y='100' w='30' h='30' cob='1'>"
                   "<unav_img filename='unav.png' x='100' y='100'/><out_img filename='out.png' x='100' y='100'/>"
                   "<cur_img filename='cur.png' x='110' y='110'/></object>\n");
        cave = Load("", "");
        cave->mName = "cave";
        registry.Add(map);
        registry.Add(cave);
        location = dynamic_cast<TMapObject*>(map->FindObjectById("cave"));
        ASSERT_NE(location, nullptr);
    }
    void TearDown() override
    {
        SetGameSpaceRegistry(nullptr);
        TextKindsTest::TearDown();
    }

    GameSpaceRegistry registry;
    TRoom* map = nullptr;
    TRoom* cave = nullptr;
    TMapObject* location = nullptr;
};

TEST_F(MapLocations, StatesDrawAndLinkAsTheRoomStands)
{
    // The room's two flags, the colours expected outside and inside the small current picture, and
    // the link left after a press.
    struct Case
    {
        const char* name;
        bool newRoom, visited;
        Rgba atOut, atCurrent;
        const char* link;
    };
    const Rgba grey{90, 90, 90, 255}, green{0, 160, 0, 255}, yellow{250, 250, 0, 255};
    // A new room shows the unavailable picture and a press leaves the link alone. An open one
    // shows the out picture and links to the room. A visited one adds the current picture on top
    // and a press empties the link.
    const Case cases[] = {
        {"new", true, false, grey, grey, "before"},
        {"open", false, false, green, green, "cave"},
        {"visited", false, true, green, yellow, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cave->mNewRoom = c.newRoom;
        cave->mVisited = c.visited;
        // A marker value, so that an untouched link can be told from an emptied one.
        location->mRoom = "before";
        // The location picks up the room's flags when the map is shown, so changed flags need a
        // fresh hide and show.
        map->Hide();
        map->Show();
        // (102, 102) is covered by the large pictures only; (112, 112) also lies in the 10 pixel
        // current picture that starts at 110.
        EXPECT_TRUE(SameColour(PixelAt(map, 102, 102), c.atOut));
        EXPECT_TRUE(SameColour(fx.At(112, 112), c.atCurrent));
        recorder.Take();
        EXPECT_TRUE(map->OnMouseDown(At(105, 105)));
        EXPECT_EQ(location->mRoom, c.link);
        recorder.Take();
    }
    // A location whose id names no room keeps its flags.
    registry.Remove(cave);
    map->Hide();
    map->Show();
    // These are the flags of the last case, visited and not new.
    EXPECT_TRUE(location->mVisited);
    EXPECT_FALSE(location->mNewRoom);
}

// A press on an open location closes the map window (id 6) when it is open.
TEST_F(MapLocations, PressOnAnOpenLocationHidesTheMapWindow)
{
    auto* mapWindow = new TMyWindow();
    mapWindow->id = TMapObject::kMapWindowId;
    TMyWindowManager::Instance()->ShowScreen(mapWindow, false, 0);
    ASSERT_TRUE(mapWindow->visible);
    // The new room comes first, while the window is still open, to show that a press alone doesn't
    // close it.
    cave->mNewRoom = true;
    map->Hide();
    map->Show();
    map->OnMouseDown(At(105, 105));
    EXPECT_TRUE(mapWindow->visible) << "a new room's location leads nowhere";
    cave->mNewRoom = false;
    map->Hide();
    map->Show();
    map->OnMouseDown(At(105, 105));
    EXPECT_FALSE(mapWindow->visible);
    // The window manager is a single shared instance, so it's torn down here and not left for
    // other tests.
    TMyWindowManager::Destroy();
}

TEST_F(MapLocations, AlphaHoverSoundAndNameText)
{
    // The object holds its own alpha to 1, while its pictures get the value as given.
    location->SetAlpha(1.5f);
    EXPECT_EQ(location->alpha, 1.0f);
    EXPECT_EQ(location->mCurrentPicture.alpha, 1.5f);
    EXPECT_EQ(location->mUnavailablePicture.alpha, 1.5f);
    EXPECT_EQ(location->mHoverSound, "mapmouseenter");
    // The text key is the word room followed by the location's id.
    EXPECT_EQ(location->mNameText->textKey, "roomcave");
    // The location's centre is (115, 115): the text's y is that centre, and its x lies 100 pixels
    // to the left of it.
    EXPECT_EQ(location->mNameText->GetX(), 15);
    EXPECT_EQ(location->mNameText->GetY(), 115);
}

} // namespace
