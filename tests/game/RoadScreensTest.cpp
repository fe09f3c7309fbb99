// Pieces of the road screens on their own: the logo list, the more-games
// links, the name window's characters and the self-colouring demo picture.
#include "engine/files/Files.h"
#include "engine/files/Platform.h"
#include "game/screens/DemoPicture.h"
#include "game/screens/LogosWindow.h"
#include "game/screens/MoreGames.h"
#include "game/screens/UserNameWindow.h"
#include "gui/EditBox.h"
#include "gui/MessageBox.h"
#include "gui/TextWidgets.h"
#include "gui/WindowManager.h"
#include "gui/support/GuiTestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Links passed to RecordLink, in call order. It is global because the opener is a plain function
// pointer and can't carry state.
std::vector<std::string> gOpened;
// Takes the place of the real opener: notes the link and returns an outcome that is already
// settled, so no browser starts.
std::shared_ptr<TLinkOpening> RecordLink(const std::string& link)
{
    gOpened.push_back(link);
    return std::make_shared<TLinkOpening>(TLinkOpening::Outcome::Opened);
}

std::shared_ptr<TLinkOpening> NoBrowser(const std::string& link)
{
    (void)link;
    return std::make_shared<TLinkOpening>(TLinkOpening::Outcome::Failed);
}

// Swaps the static link opener for the length of a test. The destructor also runs when an ASSERT
// returns early, so later tests get ShellOpen back, even after a test has set another opener
// itself.
class LinkRecorder
{
public:
    LinkRecorder()
    {
        gOpened.clear();
        TMoreGamesWindow::linkOpener = &RecordLink;
    }
    ~LinkRecorder() { TMoreGamesWindow::linkOpener = &ShellOpen; }
};

TEST(MoreGamesTest, OnlyWebLinksAreOpened)
{
    LinkRecorder recorder;
    // The scheme is matched without regard to case, something must follow it, and a space anywhere
    // refuses the link.
    const struct
    {
        const char* link;
        bool opened;
    } cases[] = {
        {"https://rizurude.example.org/", true},
        {"HTTP://rizurude.example.org/a?b=c", true},
        {"", false},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"https://example.org/a b", false},
        {"ftp://example.org/", false},
    };
    for (const auto& c : cases) {
        gOpened.clear();
        // A refused link still gives an object to call Check on; the size check below shows that
        // the opener was not called for it.
        EXPECT_EQ(TMoreGamesWindow::OpenLink(c.link)->Check() == TLinkOpening::Outcome::Opened, c.opened) << c.link;
        EXPECT_EQ(gOpened.size(), c.opened ? 1u : 0u) << c.link;
    }
}

TEST(MoreGamesTest, ButtonsOpenTheLinksOfTheirRecords)
{
    GuiTestEnv env;
    LinkRecorder recorder;
    auto* window = new TMoreGamesWindow();
    GetWindowManager()->ShowScreen(window, false, 0);
    // With a start position of 0, rfind can match just at the beginning, so this tests for a
    // prefix.
    EXPECT_EQ(window->firstLink.rfind("https://", 0), 0u);
    EXPECT_EQ(window->secondLink.rfind("https://", 0), 0u);
    window->OnButtonClick(-1, nullptr, 10, nullptr);
    window->OnButtonClick(-1, nullptr, 11, nullptr);
    // Ids 10 and 11 open the two links; 12 must add nothing to the list.
    window->OnButtonClick(-1, nullptr, 12, nullptr);
    EXPECT_EQ(gOpened, (std::vector<std::string>{window->firstLink, window->secondLink}));
}

TEST(MoreGamesTest, APageThatCantBeOpenedIsSaidSo)
{
    GuiTestEnv env;
    LinkRecorder recorder;
    auto* window = new TMoreGamesWindow();
    GetWindowManager()->ShowScreen(window, false, 0);
    window->OnButtonClick(-1, nullptr, 10, nullptr);
    EXPECT_TRUE(GetWindowManager()->Popups().empty());
    // The window looks the opener up at the click, so changing it while the window is open takes
    // effect.
    TMoreGamesWindow::linkOpener = &NoBrowser;
    window->OnButtonClick(-1, nullptr, 11, nullptr);
    ASSERT_EQ(GetWindowManager()->Popups().size(), 1u);
    auto* box = dynamic_cast<TMessageBoxOkWindow*>(GetWindowManager()->Popups().front());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->MessageWidget()->textKey, "MoreGamesNoBrowser");
    EXPECT_EQ(box->CaptionWidget()->textKey, "MoreGamesTitle");
}

// FindLogos looks under assets/branding in the working folder, so each test moves into an empty
// run folder of its own.
class LogoListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof(buffer)), nullptr);
        oldCwd = buffer;
        fs::create_directories(home.Path() + "/run/assets/branding");
        ASSERT_EQ(chdir((home.Path() + "/run").c_str()), 0);
    }
    // The working folder belongs to the whole process and must be put back for later tests. This
    // happens before home is destroyed.
    void TearDown() override { EXPECT_EQ(chdir(oldCwd.c_str()), 0); }
    // One letter is enough content, since the list is built without decoding the images.
    void Put(const std::string& name) { ASSERT_TRUE(WriteTextFile("assets/branding/" + name, "x")); }

    TempDataHome home;
    std::string oldCwd;
};

TEST_F(LogoListTest, ListStopsAtTheFirstMissingNumber)
{
    Put("splash2.jpg");
    EXPECT_TRUE(TLogosWindow::FindLogos().empty());
    Put("splash1.png");
    // Numbers 1, 2 and 4 now exist. The search ends at 3, so splash4 is left out, while png and
    // jpg are both found.
    Put("splash4.png");
    const auto logos = TLogosWindow::FindLogos();
    ASSERT_EQ(logos.size(), 2u);
    EXPECT_EQ(logos[0].file, "branding/splash1.png");
    EXPECT_EQ(logos[1].file, "branding/splash2.jpg");
    EXPECT_FLOAT_EQ(logos[0].time, 2.0f);
}

TEST(UserNameWindowTest, TakesDigitsLatinAndCyrillicLettersUpToTen)
{
    GuiTestEnv env;
    auto* window = new TUserNameWindow(nullptr, 0);
    GetWindowManager()->AddPopup(window, 0.0f);
    ASSERT_NE(window->edit, nullptr);
    EXPECT_EQ(window->edit->maxLength, 10);
    // Includes neighbours of the accepted ranges: '@' comes just before 'A'. Cyrillic letters
    // outside 0x410 to 0x44F count too, and so does a space.
    const struct
    {
        int character;
        bool taken;
    } cases[] = {{'0', true},    {'9', true},    {'A', true},    {'z', true},    {0x410, true}, {0x44F, true},
                 {'_', false},   {' ', true},    {0x451, true},  {0x40F, true}, {'@', false},  {0x1F600, false}};
    for (const auto& c : cases)
        EXPECT_EQ(window->FilterEditChar(window->edit->id, c.character), c.taken) << c.character;

    window->edit->SetWideText(u"", true);
    // The underscore is dropped without using up a place, so ten characters fit, up to the 4, and
    // 567 is lost.
    for (char16_t c : std::u16string(u"Abc_def1234567"))
        window->edit->OnTextInput(c);
    EXPECT_EQ(window->edit->GetText(), u"Abcdef1234");
    EXPECT_EQ(window->GetEnteredName(), "Abcdef1234");
}

TEST(DemoPictureTest, ColoursItselfRegionByRegionThenStartsOver)
{
    GuiTestEnv env;
    EffectColorByNumber demo;
    ASSERT_TRUE(demo.LoadDemoPicture("pictures/demopeach.xml"));
    const size_t n = demo.items.size();
    ASSERT_GT(n, 1u);
    demo.SetDemoOrigin(90, 200);
    demo.StartPattern(0);
    const float step = 0.01f;
    // The last region starts (n - 1) x 0.1 s in and fades for 0.1 s.
    const int steps = static_cast<int>((static_cast<float>(n) * 0.1f) / step + 0.5f);
    // Stops two steps before the end and then goes two steps past it, so small rounding errors in
    // the summed time don't matter.
    for (int i = 0; i < steps - 2; ++i)
        demo.Update(step);
    EXPECT_EQ(demo.state, EffectColorByNumber::kColouring);
    for (int i = 0; i < 4; ++i)
        demo.Update(step);
    EXPECT_EQ(demo.state, EffectColorByNumber::kPausing);
    // 205 steps are 2.05 s, enough for the pause to run out and the next round to begin.
    for (int i = 0; i < 205; ++i)
        demo.Update(step);
    EXPECT_EQ(demo.state, EffectColorByNumber::kColouring);

    // Drawn complete, a region shows its own colour.
    demo.StartPattern(2);
    for (int i = 0; i < steps + 5; ++i)
        demo.Update(step);
    // Removes earlier drawing, so the lit points counted below come from this Draw.
    env.Canvas().Clear();
    demo.Draw(1.0f);
    int coloured = 0;
    // Samples every seventh pixel from the demo's origin, 62 by 58 points or 3596 in all, of which
    // more than 100 must be lit.
    for (int y = 200; y < 600; y += 7)
        for (int x = 90; x < 520; x += 7)
            coloured += env.Canvas().Lit(x, y) ? 1 : 0;
    EXPECT_GT(coloured, 100);
}

TEST(DemoPictureTest, AMissingPictureShowsNothingAndFinishesAtOnce)
{
    GuiTestEnv env;
    EffectColorByNumber demo;
    EXPECT_FALSE(demo.LoadDemoPicture("pictures/nothing-here.xml"));
    EXPECT_TRUE(demo.items.empty());
    // With no regions to colour, a single short update already reaches the pause.
    demo.StartPattern(3);
    demo.Update(0.01f);
    EXPECT_EQ(demo.state, EffectColorByNumber::kPausing);
}

} // namespace
