/*
 * Checks how a cursor set is loaded from XML, how it switches between cursors drawn by the game
 * and system cursors, and when the pointer of the system has to show. The asset files are written
 * under a relative path, so a RenderFixture must exist before them and before the set is loaded. A
 * typical test then picks a mode and a cursor, places the mouse, draws and measures the box of
 * changed pixels. An empty box means that the game drew no pointer, and SDL_ShowCursor tells
 * whether the system shows one.
 */
#include "support/HostileAssets.h"
#include "support/RenderFixture.h"

#include "engine/draw/Cursors.h"
#include "engine/app/EngineGlobals.h"
#include "engine/images/ImageFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void WriteAsset(const std::string& name, const std::string& text)
{
    // The assertion returns from this helper alone: a failed write marks the test as failed, but
    // the caller carries on.
    ASSERT_TRUE(WriteTextFile("assets/" + name, text));
}

TEST(CursorsTest, GameCursorsXmlLoadsEveryCursorInBothModes)
{
    RenderFixture fx(128, 96);
    const std::string source = std::string(RZ_SOURCE_DIR) + "/assets/";
    // Uses the cursor files from the source tree instead of made-up ones, so a name or image
    // missing there fails this test.
    fs::copy(source + "cursors.xml", "assets/cursors.xml");
    fs::copy(source + "cursors", "assets/cursors", fs::copy_options::recursive);

    TGameCursors cursors;
    cursors.Load("cursors.xml");
    for (bool software : {true, false}) {
        // Setting the field directly changes which entries Find sees but does not choose a new
        // current cursor. After the loop the drawn default picked by Load is therefore still
        // current.
        cursors.softwareMode = software;
        // Every name the widgets ask for.
        for (const char* name : {"default", "hand", "drag", "active", "handspot", "text"}) {
            TGameCursor* c = cursors.Find(name);
            ASSERT_NE(c, nullptr) << name;
            EXPECT_EQ(c->isSystem, !software);
            EXPECT_FALSE(c->fileName.empty());
            if (software) {
                ASSERT_TRUE(c->image.GetTexture()) << c->fileName;
                EXPECT_EQ(c->image.GetWidth(), 32);
                EXPECT_EQ(c->image.GetHeight(), 32);
            }
            // The system image exists where the system cursor reads it.
            EXPECT_TRUE(fs::exists("assets/" + c->fileName)) << c->fileName;
        }
    }
    cursors.softwareMode = true;
    ASSERT_EQ(cursors.current, cursors.Find("default"));

    cursors.mouseX = 60;
    cursors.mouseY = 40;
    cursors.Draw();
    fx.ReadBack();
    const SDL_Rect box = fx.Bounds(0);
    // With nothing drawn the box would be empty and its position would say nothing, so the size is
    // required first.
    ASSERT_GT(box.w, 8);
    // The arrow's tip is its hotspot: the picture starts at the mouse.
    EXPECT_NEAR(box.x, 60, 1);
    EXPECT_NEAR(box.y, 40, 1);
}

// A name may appear once for each mode, and both "true" and "1" mark an entry as a system cursor.
// The tests rely on "busy" having no drawn version.
const char* kTwoModes =
    "<cursors>"
    "<cursor name=\"default\" filename=\"c/a.png\" hotspot=\"0,0\"/>"
    "<cursor name=\"hand\" filename=\"c/b.png\" hotspot=\"4,4\"/>"
    "<cursor name=\"default\" filename=\"c/a.png\" system=\"true\"/>"
    "<cursor name=\"hand\" filename=\"c/b.png\" system=\"1\"/>"
    "<cursor name=\"busy\" filename=\"c/b.png\" system=\"true\"/>"
    "</cursors>";

class CursorSet : public ::testing::Test
{
protected:
    CursorSet() : fx(64, 64)
    {
        // The images and the XML must be in place before Load reads them. The sizes differ, 32 and
        // 8, so the width of the drawn box tells which cursor was used.
        RenderFixture::WritePng("c/a.png", 32, 32, [](int, int) { return Rgba{255, 0, 0, 255}; });
        RenderFixture::WritePng("c/b.png", 8, 8, [](int, int) { return Rgba{0, 255, 0, 255}; });
        WriteAsset("set.xml", kTwoModes);
        cursors.Load("set.xml");
    }

    // Clears first, so the box covers this one draw and nothing left from an earlier one. A width
    // of 0 means that nothing was drawn.
    SDL_Rect DrawnBounds()
    {
        fx.Clear(0, 0, 0);
        cursors.Draw();
        fx.ReadBack();
        return fx.Bounds(0);
    }

    // Declared before cursors so that it is built first and destroyed last: the set loads and
    // releases its images while the renderer exists.
    RenderFixture fx;
    TGameCursors cursors;
};

TEST_F(CursorSet, HotspotZeroPutsTopLeftAtTheMouse)
{
    cursors.mouseX = 10;
    cursors.mouseY = 12;
    const SDL_Rect box = DrawnBounds();
    EXPECT_EQ((std::vector<int>{box.x, box.y, box.w, box.h}), (std::vector<int>{10, 12, 32, 32}));

    cursors.SetCursor("hand"); // 8 x 8 with hotspot (4, 4): centred on the mouse
    const SDL_Rect hand = DrawnBounds();
    // The hotspot is subtracted from the mouse position: 10 - 4 = 6 and 12 - 4 = 8.
    EXPECT_EQ((std::vector<int>{hand.x, hand.y, hand.w, hand.h}), (std::vector<int>{6, 8, 8, 8}));
}

TEST_F(CursorSet, DrawnAtTheRenderScaleInASmallerWindow)
{
    EngineGlobals& g = Globals();
    // The scale is shared by the whole program, so it is saved here and put back for the tests
    // that follow.
    const float oldX = g.mScaleX, oldY = g.mScaleY;
    g.mScaleX = g.mScaleY = 0.5f; // a window half the design size
    cursors.mouseX = 40;
    cursors.mouseY = 60;
    fx.Clear(0, 0, 0);
    ApplyRenderScale();
    cursors.Draw();
    // The renderer keeps its scale between calls, so it is set back to 1 before later drawing.
    SDL_RenderSetScale(GetSDLRenderer(), 1.0f, 1.0f);
    g.mScaleX = oldX;
    g.mScaleY = oldY;
    fx.ReadBack();
    const SDL_Rect box = fx.Bounds(0);
    // The mouse position is in design units and shrinks with the picture: (40, 60) becomes (20,
    // 30), and 32 pixels become 16.
    EXPECT_EQ((std::vector<int>{box.x, box.y, box.w, box.h}), (std::vector<int>{20, 30, 16, 16}));
}

TEST_F(CursorSet, ModeSwitchKeepsTheCursorName)
{
    cursors.SetCursor("hand");
    // The switch looks up the current name among the cursors of the new mode, so "hand" stays
    // "hand" but becomes a different object.
    cursors.SetSoftwareMode(false);
    ASSERT_NE(cursors.current, nullptr);
    EXPECT_TRUE(cursors.current->isSystem);
    EXPECT_EQ(cursors.current->name, "hand");
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(DrawnBounds().w, 0); // a system cursor is not drawn by the game

    cursors.SetSoftwareMode(true);
    EXPECT_FALSE(cursors.current->isSystem);
    EXPECT_EQ(cursors.current->name, "hand");
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    // "busy" exists only as a system cursor.
    TGameCursor* before = cursors.current;
    // A name without an entry in the current mode is ignored and the cursor in use stays.
    cursors.SetCursor("busy");
    EXPECT_EQ(cursors.current, before);
    cursors.SetSoftwareMode(false);
    cursors.SetCursor("busy");
    EXPECT_EQ(cursors.current->name, "busy");
    cursors.SetSoftwareMode(true); // no drawn "busy": the drawn default
    EXPECT_EQ(cursors.current, cursors.Find("default"));
}

// Drawn cursors without art fall back to the system pointer: the player is
// never left without one.
TEST(CursorsTest, MissingArtShowsTheSystemPointer)
{
    RenderFixture fx(64, 64);
    RenderFixture::WritePng("c/a.png", 8, 8, [](int, int) { return Rgba{255, 0, 0, 255}; });
    WriteAsset("set.xml", "<cursors>"
                          "<cursor name=\"default\" filename=\"c/a.png\"/>"
                          "<cursor name=\"hand\" filename=\"c/missing.png\"/>"
                          "</cursors>");
    WriteAsset("noart.xml", "<cursors><cursor name=\"default\" filename=\"c/missing.png\"/></cursors>");
    // The rows run in order on one cursor set. A row without a cursor name loads its file anew; a
    // row with one goes on with the set left by the row before, so the rows cannot be reordered
    // freely.
    const struct
    {
        const char* name;
        const char* file;
        const char* cursor; // made current after loading, or null
        bool drawn;
    } cases[] = {
        {"WithArt", "set.xml", nullptr, true},
        {"SwitchedToACursorWithoutArt", "set.xml", "hand", false},
        {"SwitchedBack", "set.xml", "default", true},
        {"DefaultWithoutArt", "noart.xml", nullptr, false},
        {"NoCursorsFile", "missing.xml", nullptr, false},
    };
    TGameCursors cursors;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.cursor) {
            cursors.Clear();
            cursors.Load(c.file);
        }
        cursors.SetSoftwareMode(true);
        if (c.cursor)
            cursors.SetCursor(c.cursor);
        cursors.Update(0.016f);
        EXPECT_EQ(cursors.DrawsThePointer(), c.drawn);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), c.drawn ? SDL_DISABLE : SDL_ENABLE);
        fx.Clear(0, 0, 0);
        cursors.Draw();
        fx.ReadBack();
        // The art is 8 pixels wide, so a drawn pointer measures 8 and a missing one 0. Together
        // with the check above, exactly one of the two pointers is visible in each row.
        EXPECT_EQ(fx.Bounds(0).w, c.drawn ? 8 : 0);
    }
}

TEST(CursorsTest, SystemCursorImagesPastTheBoundAreRefusedBeforeDecoding)
{
    RenderFixture fx(16, 16);
    const std::string logPath = fx.Home().UserFolder() + "/log.txt";
    // The lambdas below can read this without capturing it because it is a const int with a
    // constant value. The refusal texts spell out 256 and 257, so they must change together with
    // the limit.
    const int bound = kMaxCursorSide;
    const struct
    {
        const char* name;
        std::function<void()> write; // writes assets/c/big.png
        bool prefetched;             // decoded ahead of time, under the bound of every image
        const char* refused;         // the line's end, or null when the image is taken
    } cases[] = {
        {"AtTheBound", [] { RenderFixture::WritePng("c/big.png", bound, bound, [](int, int) { return Rgba{1, 2, 3, 255}; }); },
         false, nullptr},
        {"OnePixelWider",
         [] { RenderFixture::WritePng("c/big.png", bound + 1, 4, [](int, int) { return Rgba{1, 2, 3, 255}; }); },
         false, "refused: 257x4 is larger than 256x256"},
        {"HugeAndWhole", [] { ASSERT_TRUE(WriteTextFile("assets/c/big.png", ClearPng(8192, 8192))); }, false,
         "refused: 8192x8192 is larger than 256x256"},
        {"DecodedAheadOfTime",
         [] { RenderFixture::WritePng("c/big.png", 4, bound + 1, [](int, int) { return Rgba{1, 2, 3, 255}; }); },
         true, "refused: 4x257 is larger than 256x256"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        // Empties the log, so a refusal found below belongs to this case and not to an earlier
        // one.
        WriteTextFile(logPath, "");
        // Declared outside the condition so that the prefetched image is still held when
        // CreateHardwareCursor asks for it.
        std::unique_ptr<TImagePrefetch> ahead;
        if (c.prefetched)
            ahead = std::make_unique<TImagePrefetch>(std::vector<std::string>{"assets/c/big.png"});
        const size_t decodedBefore = ImageFilesDecoded();
        SDL_Cursor* cursor = CreateHardwareCursor("c/big.png", 0, 0);
        // An accepted image may still give no cursor, since the headless video driver can refuse
        // to make one. The accepted case is therefore judged by the log and the decode count, not
        // by this pointer.
        if (cursor)
            SDL_FreeCursor(cursor);
        const std::string log = ReadTextFile(logPath);
        if (c.refused) {
            EXPECT_EQ(cursor, nullptr);
            EXPECT_NE(log.find(std::string("image assets/c/big.png ") + c.refused + "\n"), std::string::npos) << log;
            // A prefetched image is decoded by the prefetch itself, so the count says nothing
            // about the refusal in that case.
            if (!c.prefetched) {
                EXPECT_EQ(ImageFilesDecoded(), decodedBefore) << "refused before decoding";
            }
        } else {
            EXPECT_EQ(log.find("refused"), std::string::npos) << log;
            EXPECT_EQ(ImageFilesDecoded(), decodedBefore + 1);
        }
    }
    // The drawn cursor of an image past the bound is not a system cursor: it
    // keeps its image.
    RenderFixture::WritePng("c/big.png", bound + 1, 4, [](int, int) { return Rgba{1, 2, 3, 255}; });
    WriteAsset("big.xml", "<cursors><cursor name=\"default\" filename=\"c/big.png\"/>"
                          "<cursor name=\"default\" filename=\"c/big.png\" system=\"true\"/></cursors>");
    TGameCursors cursors;
    cursors.Load("big.xml");
    EXPECT_TRUE(cursors.DrawsThePointer());
    // The system version of the same picture is refused and has no handle, yet it still becomes
    // current. The game then draws no pointer, so the system's must be shown.
    cursors.SetSoftwareMode(false);
    auto* system = dynamic_cast<TSystemGameCursor*>(cursors.current);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->Handle(), nullptr);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE) << "the system's own pointer shows";
}

TEST(CursorsTest, NamesThatLeaveTheAssetsFolderAreRefusedAndLogged)
{
    RenderFixture fx(16, 16);
    // The file really exists one level above the assets folder, so the null result comes from the
    // name and not from a missing image.
    RenderFixture::WritePng("../outside.png", 2, 2, [](int, int) { return Rgba{1, 1, 1, 255}; });
    EXPECT_EQ(CreateHardwareCursor("../outside.png", 0, 0), nullptr);
    const std::string log = ReadTextFile(fx.Home().UserFolder() + "/log.txt");
    EXPECT_NE(log.find("refused cursor image name ../outside.png\n"), std::string::npos) << log;
}

TEST_F(CursorSet, NothingIsDrawnOutsideTheWindowOrWhenDisabled)
{
    cursors.mouseInside = false;
    EXPECT_EQ(DrawnBounds().w, 0);
    cursors.mouseInside = true; // the next mouse move
    // Drawing again in between shows that the empty box before it came from mouseInside, and the
    // one after it from enabled.
    EXPECT_EQ(DrawnBounds().w, 32);
    cursors.enabled = false;
    EXPECT_EQ(DrawnBounds().w, 0);
}

TEST_F(CursorSet, SystemCursorsAreMadeOnceNotOnEveryActivation)
{
    cursors.SetSoftwareMode(false);
    auto* hand = dynamic_cast<TSystemGameCursor*>(cursors.Find("hand"));
    ASSERT_NE(hand, nullptr);
    SDL_Cursor* made = hand->Handle();
    // The handle may be null under the headless driver, and then comparing it would not reveal a
    // second attempt to make it. A new attempt would leave an SDL error, so the error text is
    // emptied here and must still be empty after the switches.
    SDL_ClearError();
    for (int i = 0; i < 3; ++i) {
        cursors.SetCursor("hand");
        cursors.SetCursor("default");
    }
    EXPECT_EQ(hand->Handle(), made);
    // Making a cursor would have been refused by the headless video driver.
    EXPECT_STREQ(SDL_GetError(), "");
}

TEST(CursorsTest, SetWithoutDefaultDoesNothing)
{
    RenderFixture fx(32, 32);
    RenderFixture::WritePng("c/b.png", 8, 8, [](int, int) { return Rgba{0, 255, 0, 255}; });
    WriteAsset("nodefault.xml",
               "<cursors><cursor name=\"hand\" filename=\"c/b.png\"/>"
               "<cursor name=\"default\" filename=\"c/b.png\" system=\"true\"/></cursors>");
    TGameCursors cursors;
    cursors.Load("nodefault.xml");
    // The set starts in drawn mode, where "default" has no entry. The system entry of that name is
    // not used in its place, so there is no current cursor and the calls below must cope with
    // null.
    EXPECT_EQ(cursors.current, nullptr);
    cursors.SetDefault();
    EXPECT_EQ(cursors.current, nullptr);
    cursors.Update(0.1f);
    cursors.Draw();
    cursors.SetCursor("hand");
    ASSERT_NE(cursors.current, nullptr);
    cursors.SetDefault(); // keeps "hand"
    EXPECT_EQ(cursors.current->name, "hand");

    // A file that does not exist leaves an empty set, on which the same calls must still work.
    TGameCursors missing;
    missing.Load("absent.xml");
    EXPECT_TRUE(missing.cursors.empty());
    missing.SetDefault();
    missing.SetSoftwareMode(false);
    missing.Draw();
}

TEST(CursorsTest, FrameSheetAnimatesAndBadSheetsAreInvisible)
{
    RenderFixture fx(32, 32);
    // Two frames of 8 x 8, red on the left and blue on the right, so the colour of one pixel tells
    // which frame is shown.
    RenderFixture::WritePng("c/sheet.png", 16, 8, [](int x, int) {
        return x < 8 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
    });
    WriteAsset("anim.xml",
               "<cursors>"
               "<cursor name=\"default\" filename=\"c/sheet.png\" rect=\"0,0,8,8\" frames=\"2\" speed=\"0.5\"/>"
               "<cursor name=\"wide\" filename=\"c/sheet.png\" rect=\"0,0,20,8\" frames=\"2\" speed=\"0.5\"/>"
               "<cursor name=\"zero\" filename=\"c/sheet.png\" frames=\"3\" speed=\"0.5\"/>"
               "<cursor name=\"lost\" filename=\"c/nothing.png\" rect=\"0,0,8,8\" frames=\"4\"/>"
               "<cursor name=\"single\" filename=\"c/nothing.png\"/>"
               "</cursors>");
    TGameCursors cursors;
    cursors.Load("anim.xml");
    cursors.mouseX = 2;
    cursors.mouseY = 2;
    auto drawnColour = [&]() {
        fx.Clear(0, 0, 0);
        cursors.Draw();
        fx.ReadBack();
        // The mouse at (2, 2) puts the frame over pixels 2 to 9, so (4, 4) lies inside it. The
        // mask drops the alpha byte.
        return fx.Pixel(4, 4) & 0xFFFFFF;
    };
    EXPECT_EQ(drawnColour(), 0xFF0000u);
    cursors.Update(0.25f);
    EXPECT_EQ(drawnColour(), 0xFF0000u);
    // Two updates of 0.25 s add up to the frame time of 0.5 s, so the change comes with the second
    // one.
    cursors.Update(0.25f);
    EXPECT_EQ(drawnColour(), 0x0000FFu);
    cursors.Update(0.5f);
    EXPECT_EQ(drawnColour(), 0xFF0000u); // wrapped

    // Each of these has nothing to show: a frame of 20 on a sheet of 16, a frame without a size,
    // and two images that do not exist. They can still be selected, and several updates make sure
    // that no later frame appears either.
    for (const char* name : {"wide", "zero", "lost", "single"}) {
        cursors.SetCursor(name);
        ASSERT_EQ(cursors.current->name, name);
        for (int i = 0; i < 3; ++i) {
            cursors.Update(0.5f);
            fx.Clear(0, 0, 0);
            cursors.Draw();
            fx.ReadBack();
            EXPECT_EQ(fx.Bounds(0).w, 0) << name;
        }
    }
}

TEST(CursorsTest, SingletonLifecycle)
{
    // Another test in the same process may have created the instance, so it is removed first.
    // Exists must not create one, while the first call to Instance does.
    TGameCursors::Destroy();
    EXPECT_FALSE(TGameCursors::Exists());
    TGameCursors* a = TGameCursors::Instance();
    EXPECT_EQ(a, TGameCursors::Instance());
    EXPECT_TRUE(a->mouseInside);
    EXPECT_TRUE(a->softwareMode);
    TGameCursors::Destroy();
    EXPECT_FALSE(TGameCursors::Exists());
}

} // namespace
