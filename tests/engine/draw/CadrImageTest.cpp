/*
 * Drives the engine's sprite animations from fixed inputs and compares frame indices, source
 * positions, saved state and drawn pixels. Tests of layout and timing set a sheet width, call
 * SetupFrames and step Update by hand, so they need no renderer. Tests that load or draw an image
 * build a RenderFixture first, write PNG files through it, then draw and read the pixels back. XML
 * text goes through XmlElement and INI text through a parsed IniFile_t, which keeps each case's
 * input beside its expected result.
 */
#include "support/RenderFixture.h"

#include "engine/draw/AnimObject2.h"
#include "engine/files/BufferBin.h"
#include "engine/draw/CadrImage.h"
#include "engine/draw/CadrImage2.h"
#include "engine/files/IniFile.h"
#include "engine/files/SaveStream.h"
#include "engine/draw/TimeCadrImage.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Parses one element from text; the document stays alive with the holder.
struct XmlElement
{
    explicit XmlElement(const std::string& text) { doc.Parse(text.c_str()); }
    // The pointer leads into doc, so the holder must outlive each use of it. Text with no element
    // gives null.
    const TiXmlElement* get() const { return doc.RootElement(); }
    TiXmlDocument doc;
};

struct CycleCounter : TCadrImageListener
{
    int cycles = 0;
    void OnCadrImageCycle(TCadrImage&) override { ++cycles; }
};

// A 4 x 2 sheet of 8 x 8 frames; frame i is filled with a colour of its own.
Rgba FrameColour(int index)
{
    // For indices 0 to 7 no channel leaves 0 to 255: red runs from 20 to 230, green from 200 down
    // to 60, blue from 0 to 77. Red is never 0, so each frame stands out from a black background.
    return Rgba{uint8_t(30 * index + 20), uint8_t(200 - 20 * index), uint8_t(index * 11), 255};
}

void WriteSheet(const std::string& name)
{
    // The pixel's column and row pick its frame: (9, 11) lies in column 1 of row 1, which is frame
    // 1 + 4 * 1 = 5.
    RenderFixture::WritePng(name, 32, 16, [](int x, int y) { return FrameColour(x / 8 + 4 * (y / 8)); });
}

// One layout to check: a sheet width, a frame grid and the rectangle expected for a single frame
// index. The label becomes part of the test name, so it must be unique and hold letters, digits
// and underscores.
struct LayoutCase
{
    const char* label;
    int sheetWidth;
    int frameW, frameH, frameCount;
    int frame;
    IntRect expected;
};

class FrameLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FrameLayout, RowMajorFromTheSheetWidth)
{
    const LayoutCase& c = GetParam();
    TCadrImage anim;
    // The width has to be set before SetupFrames, which places the frames by it. With a width of
    // 300 and frames of 100 there are three columns, so frame 4 lands in column 4 % 3 = 1, row 4 /
    // 3 = 1, at (100, 100).
    anim.sheetWidth = c.sheetWidth;
    anim.SetupFrames(0.1f, c.frameCount, c.frameW, c.frameH);
    // A wrong count must end the test here, because the next line indexes the frames without a
    // check.
    ASSERT_EQ(anim.FrameCount(), c.frameCount);
    const IntRect& r = anim.Frames()[static_cast<size_t>(c.frame)];
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.w, c.expected.w);
    EXPECT_EQ(r.h, c.expected.h);
}

// A frame wider than the sheet gives 50 / 100 = 0 columns and falls under the one-per-row rule as
// well, so frame 1 starts at y = 40. A frame width of 0 must not be divided by either; its frames
// stay at the origin.
INSTANTIATE_TEST_SUITE_P(
    Sheets, FrameLayout,
    ::testing::Values(LayoutCase{"three_columns", 300, 100, 100, 6, 4, {100, 100, 100, 100}},
                      LayoutCase{"first_frame", 300, 100, 100, 6, 0, {0, 0, 100, 100}},
                      LayoutCase{"end_of_first_row", 300, 100, 100, 6, 2, {200, 0, 100, 100}},
                      // No sheet size and no texture: one frame per row instead
                      // of a division by zero.
                      LayoutCase{"no_sheet", 0, 100, 100, 3, 2, {0, 200, 100, 100}},
                      LayoutCase{"frame_wider_than_sheet", 50, 100, 40, 3, 1, {0, 40, 100, 40}},
                      LayoutCase{"zero_width_frame", 300, 0, 100, 2, 1, {0, 0, 0, 100}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CadrImageTest, LoadedSheetWidthLaysOutFramesLoadedLater)
{
    RenderFixture fx(8, 8);
    WriteSheet("sheet.png");
    TCadrImage anim;
    // The last argument leaves the image unloaded, so the sheet width of 32 is known only after
    // LoadImage. Four columns put frame 5 at (8, 8); without that width the one-per-row rule would
    // put it at (0, 40).
    anim.Init(0.1f, "sheet.png", 8, 8, 8, false);
    anim.LoadImage();
    ASSERT_EQ(anim.FrameCount(), 8);
    EXPECT_EQ(anim.Frames()[5].x, 8);
    EXPECT_EQ(anim.Frames()[5].y, 8);
}

TEST(CadrImageTest, ImageWithoutLayoutIsOneFrameOfOneSecond)
{
    RenderFixture fx(8, 8);
    WriteSheet("sheet.png");
    XmlElement xml("<a filename=\"sheet.png\"/>");
    TCadrImage anim;
    anim.LoadFromXml(xml.get(), false, "");
    // With neither frame attributes nor a loaded image there is no size to build a frame from.
    // LoadImage then makes the whole 32 x 16 picture the single frame.
    EXPECT_EQ(anim.FrameCount(), 0);
    anim.LoadImage();
    ASSERT_EQ(anim.FrameCount(), 1);
    EXPECT_EQ(anim.Frames()[0].w, 32);
    EXPECT_EQ(anim.Frames()[0].h, 16);
    EXPECT_FLOAT_EQ(anim.frameTime, 1.0f);
}

TEST(CadrImageTest, MissingImageAndEmptySheetPlayNothing)
{
    RenderFixture fx(8, 8);
    TCadrImage anim;
    anim.Init(0.1f, "nothing_here", 0, 0, 0, true);
    anim.Play(-1);
    EXPECT_FALSE(anim.IsPlaying());
    // True from Update means there is nothing left to play, so a caller that waits for the end is
    // not held up by an animation without frames.
    EXPECT_TRUE(anim.Update(1.0f));
    anim.Draw(1.0f);

    // A one-texel sheet under frames of 4 x 4: one frame per row.
    RenderFixture::WritePng("dot.png", 1, 1, [](int, int) { return Rgba{255, 255, 255, 255}; });
    TCadrImage tiny;
    // The sheet holds 1 / 4 = 0 columns, so frame 2 sits at y = 2 * 4 = 8, below the image itself.
    // Playing and drawing such frames must still work.
    tiny.Init(0.1f, "dot.png", 3, 4, 4, true);
    ASSERT_EQ(tiny.FrameCount(), 3);
    EXPECT_EQ(tiny.Frames()[2].x, 0);
    EXPECT_EQ(tiny.Frames()[2].y, 8);
    tiny.Play(1);
    for (int i = 0; i < 3; ++i)
        tiny.Update(0.1f);
    EXPECT_TRUE(tiny.IsFinished());
    tiny.Draw(1.0f);
}

TEST(CadrImageTest, TwoLoopsShowEightFramesAndTellTheListenerTwice)
{
    TCadrImage anim;
    CycleCounter counter;
    anim.listener = &counter;
    anim.sheetWidth = 400;
    anim.SetupFrames(0.1f, 4, 100, 100);
    anim.Play(2);
    std::vector<int> shown;
    int updates = 0;
    // The update that ends the last loop still returns false; the one after it returns true.
    // Updates 1 to 7 show 1, 2, 3, 0, 1, 2, 3, the eighth stops playback and is counted but not
    // recorded, and the ninth leaves the loop. The limit of 100 keeps a failure from hanging the
    // test.
    while (!anim.Update(0.1f) && updates < 100) {
        ++updates;
        if (anim.IsPlaying())
            shown.push_back(anim.CurrentFrame());
    }
    EXPECT_EQ(counter.cycles, 2);
    EXPECT_EQ(updates, 8);
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 0, 1, 2, 3}));
    EXPECT_TRUE(anim.IsFinished());
    EXPECT_EQ(anim.CurrentFrame(), 0);
}

TEST(CadrImageTest, StayOnLastAndEndlessLoops)
{
    TCadrImage anim;
    anim.sheetWidth = 400;
    anim.stayOnLast = true;
    anim.SetupFrames(0.1f, 4, 100, 100);
    anim.Play(1);
    // The fourth update ends the single loop. With stayOnLast the index remains 3 instead of
    // returning to 0, and the source position stays at 3 * 100 = 300.
    for (int i = 0; i < 4; ++i)
        anim.Update(0.1f);
    EXPECT_TRUE(anim.IsFinished());
    EXPECT_EQ(anim.CurrentFrame(), 3);
    EXPECT_FLOAT_EQ(anim.image.params.sourceX, 300.0f);

    // A negative loop count never runs out: 1000 updates are 250 passes over four frames. Play
    // also has to clear the finished state left by the run above.
    anim.Play(-1);
    for (int i = 0; i < 1000; ++i)
        ASSERT_FALSE(anim.Update(0.1f));
    EXPECT_FALSE(anim.IsFinished());
}

TEST(CadrImageTest, StopAndResume)
{
    TCadrImage anim;
    anim.sheetWidth = 400;
    anim.SetupFrames(0.1f, 4, 100, 100);
    anim.Play(-1);
    anim.Update(0.1f);
    anim.Update(0.1f);
    anim.Stop();
    // A stopped animation reports true and ignores the elapsed time, so the frame stays at 2.
    EXPECT_TRUE(anim.Update(0.1f));
    EXPECT_EQ(anim.CurrentFrame(), 2);
    // The flag serves a single Play call: the first one continues from frame 2, and the second,
    // with the flag not set again, starts at frame 0.
    anim.resumeOnPlay = true;
    anim.Play(1);
    EXPECT_EQ(anim.CurrentFrame(), 2);
    anim.Play(1);
    EXPECT_EQ(anim.CurrentFrame(), 0);
}

struct ScaleCase
{
    const char* label;
    const char* xml;
    float sx, sy;
};

class CadrXmlScale : public ::testing::TestWithParam<ScaleCase> {};

// A non-zero scale sets both axes and overrides scalex and scaley. A scale of 0 counts as not
// given, so the per-axis values apply, and an axis that is missing stays at 1.
TEST_P(CadrXmlScale, UniformScaleWinsUnlessZero)
{
    XmlElement xml(GetParam().xml);
    TCadrImage anim;
    anim.LoadFromXml(xml.get(), false, "");
    EXPECT_FLOAT_EQ(anim.image.scaleX, GetParam().sx);
    EXPECT_FLOAT_EQ(anim.image.scaleY, GetParam().sy);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, CadrXmlScale,
    ::testing::Values(ScaleCase{"uniform", "<a scale=\"2\" scalex=\"3\" scaley=\"4\"/>", 2.0f, 2.0f},
                      ScaleCase{"per_axis", "<a scale=\"0\" scalex=\"2\"/>", 2.0f, 1.0f},
                      ScaleCase{"default", "<a/>", 1.0f, 1.0f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CadrImageTest, XmlAttributes)
{
    XmlElement xml("<a filename=\"sheet\" x=\"10\" y=\"20\" count=\"3\" frames=\"6\" speed=\"0.25\" cadrw=\"100\" "
                   "cadrh=\"50\" tw=\"300\" th=\"100\" startcadr=\"4\" additive=\"1\" angle=\"90\" "
                   "stayonlast=\"true\"/>");
    TCadrImage anim;
    // The third argument is put in front of the file name. The false keeps the image from being
    // loaded, so the columns must come from tw: 300 / 100 = 3.
    anim.LoadFromXml(xml.get(), false, "fx/");
    EXPECT_EQ(anim.fileName, "fx/sheet");
    // The attribute count is the number of loops, while frames is the number of frames; swapping
    // them would give 6 loops of 3 frames.
    EXPECT_EQ(anim.loops, 3);
    EXPECT_EQ(anim.FrameCount(), 6);
    EXPECT_FLOAT_EQ(anim.frameTime, 0.25f);
    EXPECT_EQ(anim.startFrame, 4);
    EXPECT_TRUE(anim.stayOnLast);
    EXPECT_EQ(anim.image.params.blendMode, kBlendAdd);
    // Angles are written in degrees in the XML and held in radians, so 90 becomes half of pi.
    EXPECT_NEAR(anim.image.GetAngle(), 1.5707963f, 1e-5f);
    EXPECT_FLOAT_EQ(anim.image.GetX(), 10.0f);
    EXPECT_FLOAT_EQ(anim.image.GetY(), 20.0f);
    // The start frame is shown: frame 4 of a three-column sheet.
    EXPECT_FLOAT_EQ(anim.image.params.sourceX, 100.0f);
    EXPECT_FLOAT_EQ(anim.image.params.sourceY, 50.0f);
}

TEST(CadrImageTest, StartFrameBeyondTheSheetFallsBackToZero)
{
    XmlElement xml("<a frames=\"3\" cadrw=\"10\" cadrh=\"10\" tw=\"30\" startcadr=\"7\"/>");
    TCadrImage anim;
    anim.LoadFromXml(xml.get(), false, "");
    // Index 7 does not exist in a sheet of three frames. The stored value itself is replaced, so a
    // later Play also begins at a valid frame.
    EXPECT_EQ(anim.startFrame, 0);
    anim.Play(1);
    EXPECT_EQ(anim.CurrentFrame(), 0);
}

TEST(CadrImageTest, DrawsTheCurrentFrameOnly)
{
    RenderFixture fx(40, 40);
    WriteSheet("sheet.png");
    XmlElement xml("<a filename=\"sheet.png\" x=\"5\" y=\"7\" frames=\"8\" cadrw=\"8\" cadrh=\"8\" speed=\"0.1\"/>");
    TCadrImage anim;
    anim.LoadFromXml(xml.get(), true, "");
    anim.Play(-1);
    for (int i = 0; i < 6; ++i)
        anim.Update(0.1f);
    ASSERT_EQ(anim.CurrentFrame(), 6);
    anim.Draw(1.0f);
    fx.ReadBack();
    // Bounds gets the background colour, opaque black, and yields the box of the pixels that
    // differ from it. A box of exactly 8 x 8 shows that no neighbouring frame was drawn along.
    const SDL_Rect b = fx.Bounds(0xFF000000u);
    EXPECT_EQ(b.x, 5);
    EXPECT_EQ(b.y, 7);
    EXPECT_EQ(b.w, 8);
    EXPECT_EQ(b.h, 8);
    // The picture starts at (5, 7), so this is pixel (4, 4) inside the frame, away from its edges.
    // FrameColour(6) is (200, 80, 66).
    const Rgba got = fx.At(9, 11);
    const Rgba want = FrameColour(6);
    EXPECT_EQ(got.r, want.r);
    EXPECT_EQ(got.g, want.g);
    EXPECT_EQ(got.b, want.b);
}

TEST(CadrImageTest, SaveAndLoadRestoreThePlayingState)
{
    TCadrImage anim;
    anim.sheetWidth = 400;
    anim.SetupFrames(0.1f, 4, 100, 100);
    anim.Play(3);
    for (int i = 0; i < 6; ++i)
        anim.Update(0.1f);
    // Six full steps over four frames give one finished loop and frame 2. The extra half step
    // leaves 0.05 s of elapsed time, which has to survive the save as well.
    anim.Update(0.05f);
    TBufferBin buffer;
    anim.Save(buffer);
    // One byte for the playing flag, then four values of four bytes: elapsed time, current frame,
    // loops done and loops wanted.
    EXPECT_EQ(buffer.Size(), 1u + 16u);

    TCadrImage copy;
    copy.sheetWidth = 400;
    // The layout is not part of the saved bytes. The copy needs the same frames before Load, which
    // checks the frame index against them and sets the source position from it.
    copy.SetupFrames(0.1f, 4, 100, 100);
    copy.Load(buffer);
    EXPECT_TRUE(copy.IsPlaying());
    EXPECT_EQ(copy.CurrentFrame(), 2);
    EXPECT_EQ(copy.loopsDone, 1);
    EXPECT_EQ(copy.loops, 3);
    EXPECT_NEAR(copy.frameElapsed, 0.05f, 0.001f);
    EXPECT_FLOAT_EQ(copy.image.params.sourceX, 200.0f);
}

TEST(CadrImageTest, SavedFrameBeyondTheSheetIsNotTrusted)
{
    TBufferBin buffer;
    // Written by hand in the order that Save uses, so a change to the saved format must be made
    // here too.
    SaveBool(buffer, true);
    SaveScaled(buffer, 0.0f);
    SaveInt32(buffer, 99);  // current frame
    SaveInt32(buffer, -5);  // loops done
    SaveInt32(buffer, 2);
    TCadrImage anim;
    anim.sheetWidth = 400;
    anim.SetupFrames(0.1f, 4, 100, 100);
    anim.Load(buffer);
    EXPECT_EQ(anim.CurrentFrame(), 0);
    EXPECT_EQ(anim.loopsDone, 0);
    // Two loops of four frames need 8 updates, so 20 are enough. Had the count of -5 been kept,
    // reaching 2 would take seven loops, or 28 updates, and the animation would not be finished.
    for (int i = 0; i < 20; ++i)
        anim.Update(0.1f);
    EXPECT_TRUE(anim.IsFinished());
}

// ---- Per-step times ------------------------------------------------------

TEST(TimeCadrImageTest, StepsTakeTheirOwnTimes)
{
    XmlElement xml("<a ctime=\"0.5, 0.25,0\"/>");
    TTimeCadrImage anim;
    anim.sheetWidth = 300;
    // The common frame time can be 0 because the times read by LoadTimes decide how long each step
    // lasts. The list may have spaces after its commas, and a 0 in it is kept as a step.
    anim.SetupFrames(0.0f, 3, 100, 100);
    anim.LoadTimes(xml.get());
    ASSERT_EQ(anim.stepTimes, (std::vector<float>{0.5f, 0.25f, 0.0f}));
    anim.Play(2);
    EXPECT_EQ(anim.timeFrame, 0);
    EXPECT_FALSE(anim.Update(0.3f));
    EXPECT_EQ(anim.timeFrame, 0);
    EXPECT_FALSE(anim.Update(0.2f)); // 0.5 reached
    EXPECT_EQ(anim.timeFrame, 1);
    EXPECT_FALSE(anim.Update(0.25f));
    EXPECT_EQ(anim.timeFrame, 2);
    // A step of 0 moves on at the very next update.
    EXPECT_FALSE(anim.Update(0.001f));
    // The first of the two passes is over, so both the shown frame and the step index have wrapped
    // to the start.
    EXPECT_EQ(anim.timeFrame, 0);
    EXPECT_EQ(anim.StepIndex(), 0);
    // Second pass: 0.5 + 0.25 + 0, then done.
    EXPECT_FALSE(anim.Update(0.5f));
    EXPECT_FALSE(anim.Update(0.25f));
    // Here the update that ends the last pass returns true itself, unlike TCadrImage, where that
    // update still returns false.
    EXPECT_TRUE(anim.Update(0.001f));
    EXPECT_FALSE(anim.timePlaying);
}

TEST(TimeCadrImageTest, SaveRoundTripAndDamagedIndices)
{
    XmlElement xml("<a ctime=\"0.5,0.25,1\"/>");
    TTimeCadrImage anim;
    anim.sheetWidth = 300;
    anim.SetupFrames(0.0f, 3, 100, 100);
    anim.LoadTimes(xml.get());
    anim.Play(-1);
    // Finishing the first step of 0.5 s moves on to step 1, so the saved state differs from a
    // fresh start and the timer runs for 0.25 s.
    anim.Update(0.5f);
    TBufferBin buffer;
    anim.Save(buffer);

    TTimeCadrImage copy;
    copy.sheetWidth = 300;
    copy.SetupFrames(0.0f, 3, 100, 100);
    copy.LoadTimes(xml.get());
    copy.Load(buffer);
    EXPECT_EQ(copy.timeFrame, 1);
    EXPECT_EQ(copy.StepIndex(), 1);
    EXPECT_EQ(copy.loopsLeft, -1);
    EXPECT_TRUE(copy.stepTimer.mActive);
    EXPECT_FLOAT_EQ(copy.stepTimer.mDuration, 0.25f);

    // A save from elsewhere pointing past the frames and the steps.
    TBufferBin bad;
    TCadrImage plain;
    // The saved state begins with the bytes TCadrImage writes, so a plain one supplies a valid
    // start and the damaged values follow it. Neither 40 nor 1000000 is an index into three frames
    // or three steps.
    plain.Save(bad);
    SaveInt32(bad, 40);
    SaveInt32(bad, -1);
    SaveBool(bad, true);
    SaveInt32(bad, 1000000);
    TTimeCadrImage other;
    other.sheetWidth = 300;
    other.SetupFrames(0.0f, 3, 100, 100);
    other.LoadTimes(xml.get());
    other.Load(bad);
    EXPECT_EQ(other.timeFrame, 0);
    EXPECT_EQ(other.StepIndex(), 0);
    // These updates carry no expectation of their own. They run on from the loaded indices, so one
    // left out of range would be used here.
    for (int i = 0; i < 10; ++i)
        other.Update(0.3f);
}

// ---- Image lists ---------------------------------------------------------

TEST(CadrImage2Test, CyclesAndDrawsEachFrameAtItsOffset)
{
    RenderFixture fx(40, 40);
    RenderFixture::WritePng("red.png", 4, 4, [](int, int) { return Rgba{255, 0, 0, 255}; });
    RenderFixture::WritePng("green.png", 4, 4, [](int, int) { return Rgba{0, 255, 0, 255}; });
    // An item's offset is added to the position of the whole list: green is drawn at (10 + 20, 10
    // + 5) = (30, 15), which is why pixel (31, 16) is read below.
    XmlElement xml("<a time=\"0.5\" x=\"10\" y=\"10\"><item name=\"red.png\"/>"
                   "<item name=\"green.png\" x=\"20\" y=\"5\"/></a>");
    TCadrImage2 anim;
    anim.LoadFromXml(xml.get(), true);
    ASSERT_EQ(anim.frameCount, 2);
    anim.Draw(1.0f); // not playing yet: nothing
    fx.ReadBack();
    EXPECT_EQ(fx.Bounds(0xFF000000u).w, 0);

    anim.Reset();
    anim.Draw(1.0f);
    fx.ReadBack();
    EXPECT_EQ(fx.At(11, 11).r, 255);

    anim.Update(0.5f);
    // Without clearing, the red frame drawn before would still be there and pixel (11, 11) could
    // not show that it is gone.
    fx.Clear(0, 0, 0);
    anim.Draw(1.0f);
    fx.ReadBack();
    EXPECT_EQ(fx.At(31, 16).g, 255);
    EXPECT_EQ(fx.At(11, 11).r, 0);

    anim.Update(0.5f);
    EXPECT_EQ(anim.currentFrame, 0);
    anim.stayOnLast = true;
    // The first update moves from 0 to 1; the second would wrap to 0, but stayOnLast holds it at
    // 1.
    anim.Update(0.5f);
    anim.Update(0.5f);
    EXPECT_EQ(anim.currentFrame, 1);
    EXPECT_FALSE(anim.Update(0.5f));
}

TEST(CadrImage2Test, EmptyListNeverDivides)
{
    TCadrImage2 anim;
    // With zero frames, advancing must not take a remainder by the count, and drawing must not
    // index the list.
    anim.Reset();
    EXPECT_FALSE(anim.Update(1.0f));
    anim.Draw(1.0f);
}

// ---- INI sprite descriptions --------------------------------------------

struct SpriteCase
{
    const char* label;
    const char* keys;
    // A plain function pointer is enough because the lambdas in the cases capture nothing.
    void (*check)(const AnimObject2&);
};

class SpriteIni : public ::testing::TestWithParam<SpriteCase> {};

TEST_P(SpriteIni, ReadsTheSpriteSection)
{
    TempDataHome home;
    IniFile_t ini;
    // The case's keys come last, so they fall into the [Spr] section that the Sprite key names.
    ini.Parse(std::string("[Main]\nSprite=Spr\n[Spr]\n") + GetParam().keys);
    AnimObject2 sprite;
    sprite.LoadSections(ini.GetSection("Main"), ini.GetSection("Spr"), "x.ini");
    GetParam().check(sprite);
}

constexpr float kPi = 3.1415927f;

INSTANTIATE_TEST_SUITE_P(
    Keys, SpriteIni,
    ::testing::Values(
        SpriteCase{"single_delay_for_every_frame", "Frames=1,2,3\nFrameDelay=50\n",
                   [](const AnimObject2& s) {
                       EXPECT_EQ(s.frameIds, (std::vector<int>{1, 2, 3}));
                       EXPECT_EQ(s.frameDelays, (std::vector<int>{50, 50, 50}));
                       EXPECT_TRUE(s.neverEnding);
                   }},
        SpriteCase{"short_lists_padded", "Frames=4,5,6\nFrameDelays=7\nScales=2\nNeverEnding=0\nStayOnLast=1\n",
                   [](const AnimObject2& s) {
                       // Missing entries are filled with neutral values up to the number of
                       // frames: 0 for a delay, 1 for a scale.
                       EXPECT_EQ(s.frameDelays, (std::vector<int>{7, 0, 0}));
                       EXPECT_EQ(s.frameScales, (std::vector<float>{2.0f, 1.0f, 1.0f}));
                       EXPECT_FALSE(s.neverEnding);
                       EXPECT_TRUE(s.stayOnLast);
                   }},
        SpriteCase{"delta_angles", "Frames=0,1,2,3\nUseDeltaAngle=-1\nAngle=90\n",
                   [](const AnimObject2& s) {
                       // The frames share a full turn: 360 / 4 = 90 degrees each, in the direction
                       // given by the sign. From 90 degrees, stepping by -90, they stand at 90, 0
                       // and -90.
                       ASSERT_EQ(s.frameAngles.size(), 4u);
                       EXPECT_NEAR(s.frameAngles[0], kPi / 2, 1e-5f);
                       EXPECT_NEAR(s.frameAngles[1], 0.0f, 1e-5f);
                       EXPECT_NEAR(s.frameAngles[2], -kPi / 2, 1e-5f);
                       // This field holds the key's own value of -1 degree in radians, not the
                       // step of 90 degrees between frames.
                       EXPECT_NEAR(s.deltaAngle, -kPi / 180, 1e-7f);
                   }},
        SpriteCase{"listed_angles", "Frames=0,1\nAngles=180,45\n",
                   [](const AnimObject2& s) {
                       EXPECT_NEAR(s.frameAngles[0], kPi, 1e-5f);
                       EXPECT_NEAR(s.frameAngles[1], kPi / 4, 1e-5f);
                   }},
        SpriteCase{"colour_fade", "Frames=0\nStartColor=ff00ff00\nEndColor=80ffffff\nColorDelay=3\n",
                   [](const AnimObject2& s) {
                       // A fade gives three colours, start, end and start again, even for a single
                       // frame, so this list is not sized by the frame count. The casts keep the
                       // bits of values too large for a signed int.
                       EXPECT_EQ(s.frameColors, (std::vector<int>{int(0xff00ff00u), int(0x80ffffffu),
                                                                  int(0xff00ff00u)}));
                       EXPECT_EQ(s.colorDelay, 3);
                   }},
        SpriteCase{"one_colour", "Frames=0,1\nColor=ff112233\nDrawAdditive=1\nStartFrame=1\nX=3.5\nY=4\n",
                   [](const AnimObject2& s) {
                       EXPECT_EQ(s.frameColors, (std::vector<int>{int(0xff112233u), int(0xff112233u)}));
                       EXPECT_TRUE(s.drawAdditive);
                       EXPECT_EQ(s.currentFrame, 1);
                       EXPECT_FLOAT_EQ(s.x, 3.5f);
                       EXPECT_FLOAT_EQ(s.y, 4.0f);
                   }},
        SpriteCase{"no_frames", "UseDeltaAngle=1\n",
                   [](const AnimObject2& s) {
                       // A full turn cannot be shared among zero frames, so no angles are made.
                       EXPECT_EQ(s.FrameCount(), 0);
                       EXPECT_TRUE(s.frameAngles.empty());
                   }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(AnimObject2Test, LoadsFromAFileThroughItsMainSection)
{
    RenderFixture fx(4, 4);
    // The file goes into the assets folder of the fixture's work folder, where LoadFromFile finds
    // it by its bare name.
    ASSERT_TRUE(WriteTextFile(fx.WorkFolder() + "/assets/spr.ini", "[Main]\nSprite=Star\n[Star]\nFrames=9,8\n"));
    AnimObject2 sprite;
    ASSERT_TRUE(sprite.LoadFromFile("spr.ini"));
    EXPECT_EQ(sprite.frameIds, (std::vector<int>{9, 8}));
    AnimObject2 copy;
    copy.Assign(sprite);
    EXPECT_EQ(copy.frameIds, sprite.frameIds);
    EXPECT_FALSE(AnimObject2().LoadFromFile("missing.ini"));
}

} // namespace

namespace {

TEST(CadrImageTest, AbsurdFrameCountIsHeld)
{
    // The number still fits a 32-bit int, so it is read as written. Without the upper limit the
    // layout would need a rectangle for each of two billion frames.
    XmlElement xml("<a frames=\"2000000000\" cadrw=\"4\" cadrh=\"4\" tw=\"16\"/>");
    TCadrImage anim;
    anim.LoadFromXml(xml.get(), false, "");
    EXPECT_EQ(anim.FrameCount(), TCadrImage::kMaxFrames);
}

} // namespace
