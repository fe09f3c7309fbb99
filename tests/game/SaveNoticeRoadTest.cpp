// A player whose saves fail is told so where it matters, through the whole
// game driven by real SDL events: a notice raised while the main menu is
// being made still stands when the menu shows and closes with its OK; a
// finished picture whose result can't be saved says so on its level-complete
// window; saves that fail again after having worked are told again, and a
// run of failures raises no box for each stroke.
#include "engine/files/BufferBin.h"
#include "engine/files/SaveWriter.h"
#include "engine/text/Terms.h"
#include "game/RoadSupport.h"
#include "game/screens/LevelComplete.h"
#include "gui/MessageBox.h"

#include <cerrno>
#include <cstring>

namespace {

struct DrawnRect
{
    int left = 1 << 20;
    int top = 1 << 20;
    int right = -1;
    int bottom = -1;
    bool Empty() const { return right < left; }
    bool Contains(const DrawnRect& other) const
    {
        return !other.Empty() && other.left >= left && other.right <= right && other.top >= top &&
               other.bottom <= bottom;
    }
};

class SaveNoticeRoadTest : public RoadFixture
{
protected:
    void SetUp() override
    {
        RoadFixture::SetUp();
        Start(40);
        SkipLogos();
        NewPlayer("Ann");
        WaitMap();
    }

    void TearDown() override
    {
        SetSaveFaultForTests(nullptr);
        RoadFixture::TearDown();
    }

    // Every save fails as on a full disk (all for an empty name, else only
    // the saves of that name); off again with false.
    static void FailSaves(bool on, const std::string& only = std::string())
    {
        if (!on) {
            SetSaveFaultForTests(nullptr);
            return;
        }
        SetSaveFaultForTests([only](const std::string& path) { return only.empty() || path == only ? ENOSPC : 0; });
    }

    // The message boxes open now.
    static std::vector<TMessageBoxOkWindow*> MessageBoxes()
    {
        std::vector<TMessageBoxOkWindow*> boxes;
        for (TMyWindow* popup : GetWindowManager()->Popups())
            if (auto* box = dynamic_cast<TMessageBoxOkWindow*>(popup))
                boxes.push_back(box);
        return boxes;
    }

    // Saves under way are written and what failed reaches the screen.
    void SettleSaves()
    {
        DrainSaves();
        Frames(3);
    }

    // Where the window is drawn: the design pixels that change when it is
    // hidden and come back as they were when it shows again (what the
    // screens under it animate meanwhile is left out).
    DrawnRect DrawnBounds(TMyWindow* window)
    {
        Frames(1);
        const FramePixels with = ReadFrame();
        window->visible = false;
        Frames(1);
        const FramePixels without = ReadFrame();
        window->visible = true;
        Frames(1);
        const FramePixels again = ReadFrame();
        // Within its laid-out rectangle: tips and sparkles elsewhere move.
        int left = 0, top = 0;
        window->GetScreenPos(left, top);
        DrawnRect drawn;
        for (int y = std::max(0, top); y < std::min(Globals().mDesignHeight, top + window->h); ++y) {
            for (int x = std::max(0, left); x < std::min(Globals().mDesignWidth, left + window->w); ++x) {
                if (with.At(x, y) == without.At(x, y) || with.At(x, y) != again.At(x, y))
                    continue;
                drawn.left = std::min(drawn.left, x);
                drawn.right = std::max(drawn.right, x);
                drawn.top = std::min(drawn.top, y);
                drawn.bottom = std::max(drawn.bottom, y);
            }
        }
        return drawn;
    }

    // The one save box once it stands still, drawn on screen, closed by a
    // press on its OK where OK is drawn.
    void CloseBoxWhereDrawn(TMessageBoxOkWindow* box)
    {
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(FramesUntil([box] { return box->IsStaying(); }));
        const DrawnRect whole = DrawnBounds(box);
        ASSERT_FALSE(whole.Empty()) << "the box is not drawn";
        TMyWindow* ok = box->FindChild("ok");
        ASSERT_NE(ok, nullptr);
        const DrawnRect button = DrawnBounds(ok);
        ASSERT_FALSE(button.Empty()) << "its OK is not drawn";
        EXPECT_TRUE(whole.Contains(button));
        const std::shared_ptr<const bool> alive = box->LifeToken();
        const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
        // A tip that is up takes a click of its own first.
        for (int tips = 0; tips < 4 && DismissHint(cx, cy); ++tips) {
        }
        Click(cx, cy);
        int okx = 0, oky = 0;
        ok->GetScreenPos(okx, oky);
        std::string popups;
        for (TMyWindow* p : GetWindowManager()->Popups())
            popups += p->name + "/" + std::to_string(p->id) + (p->visible ? "v " : "h ");
        EXPECT_TRUE(FramesUntil([&] { return !*alive; }))
            << "OK did not close the box: pressed " << cx << "," << cy << " ok at " << okx << "," << oky << " "
            << ok->w << "x" << ok->h << " popups " << popups << " drawn " << button.left << "," << button.top
            << "-" << button.right << "," << button.bottom;
    }

    // One stroke on the board: the first region, clicked with its colour
    // (a painted one takes no more paint but is saved all the same).
    void Stroke()
    {
        ASSERT_FALSE(GetBoard()->mPicture.Model().regions.empty());
        PaintRegion(GetBoard()->mPicture.Model().regions.front());
    }

    // Clicks a region where it is drawn with its colour selected (tips that
    // come up first dismissed), and waits for the saves that follow.
    void PaintRegion(const ColorRegion& region)
    {
        TBoardMahjong* board = GetBoard();
        const auto points = RegionPoints();
        const auto at = points.find(&region);
        ASSERT_NE(at, points.end());
        board->OnColorSelected(region.number);
        for (int tips = 0; tips < 4 && DismissHint(at->second.first, at->second.second); ++tips) {
        }
        Tap(at->second.first, at->second.second);
        SettleSaves();
    }

    // Paints every region but the last; true when one is left.
    void PaintAllButLast()
    {
        const int count = static_cast<int>(GetBoard()->mPicture.Model().regions.size());
        ASSERT_GT(count, 1);
        PaintRegions(count - 1);
        SettleSaves();
        ASSERT_EQ(GetBoard()->mState, TBoardMahjong::kStatePlaying);
    }

    // Paints the last region, which finishes the picture.
    void PaintLast() { PaintRegion(GetBoard()->mPicture.Model().regions.back()); }
};

TEST_F(SaveNoticeRoadTest, ANoticeRaisedWhileTheMenuIsMadeShowsOverItAndClosesWithOk)
{
    OpenBox(0);
    ASSERT_TRUE(WaitPlaying(0));
    PaintAllButLast();
    PaintLast();
    auto* window = WaitPopup<TLevelCompleteWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(MessageBoxes().empty());

    // The disk fills while the result shows; "Menu" saves the profile on the
    // way to the main menu, and the menu's showing clears the pop-ups.
    FailSaves(true);
    ClickWindow(Child(window, "mainmenu"));
    ASSERT_TRUE(FramesUntil([] { return TopScreenAs<TMainMenu>() != nullptr; }));
    SettleSaves();
    FailSaves(false);
    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << "the notice was lost with the menu's showing";
    ASSERT_NE(boxes.front()->MessageWidget(), nullptr);
    EXPECT_NE(TTerms::Instance()->ToNarrow(boxes.front()->MessageWidget()->text).find(" is full."),
              std::string::npos);
    CloseBoxWhereDrawn(boxes.front());
    EXPECT_TRUE(FramesUntil(MenuReady));
}

TEST_F(SaveNoticeRoadTest, AResultThatCantBeSavedIsSaidOnItsLevelCompleteWindow)
{
    OpenBox(0);
    ASSERT_TRUE(WaitPlaying(0));
    PaintAllButLast();
    FailSaves(true);
    PaintLast();
    auto* window = WaitPopup<TLevelCompleteWindow>();
    // A box over the window says that the result was not saved, and why.
    ASSERT_TRUE(FramesUntil([] {
        const auto boxes = MessageBoxes();
        return boxes.size() == 1u && boxes.front()->IsStaying();
    }));
    window = nullptr;
    for (TMyWindow* popup : GetWindowManager()->Popups())
        if (auto* found = dynamic_cast<TLevelCompleteWindow*>(popup))
            window = found;
    ASSERT_NE(window, nullptr);
    TMessageBoxOkWindow* box = MessageBoxes().front();
    ASSERT_NE(box->MessageWidget(), nullptr);
    const std::string told = TTerms::Instance()->ToNarrow(box->MessageWidget()->text);
    const std::string lead = TTerms::Instance()->GetText("resultnotsaved_cause");
    ASSERT_NE(lead, "resultnotsaved_cause");
    EXPECT_EQ(told.compare(0, lead.find("$$"), lead, 0, lead.find("$$")), 0) << told;
    EXPECT_NE(told.find(" is full."), std::string::npos) << told;
    EXPECT_LE(box->MessageWidget()->MeasureWrapped(box->MessageWidget()->w, box->MessageWidget()->text),
              box->MessageWidget()->h);
    // The window itself does not present the result as kept.
    ASSERT_NE(window->notKeptLabel, nullptr);
    EXPECT_TRUE(window->notKeptLabel->visible);
    EXPECT_EQ(window->notKeptLabel->text, TTerms::Instance()->GetWText("lvlnotsaved"));
    CloseBoxWhereDrawn(box);
    FailSaves(false);
    ASSERT_FALSE(DrawnBounds(window->notKeptLabel).Empty()) << "the line is not drawn";
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(SaveNoticeRoadTest, FailuresAreToldOncePerRunAndAgainAfterSavesWorked)
{
    OpenBox(0);
    ASSERT_TRUE(WaitPlaying(0));
    // Only the picture's saves fail: its strokes are what is saved most.
    const std::string picture = GetBoard()->mPicture.GetProgressPath();
    ASSERT_FALSE(picture.empty());
    const struct
    {
        const char* step;
        bool failing;
        int strokes;
        bool told; // a box is up afterwards (and is closed by its OK)
    } steps[] = {
        {"the first failure", true, 1, true},
        {"more failures of the same run", true, 4, false},
        {"saves work again", false, 2, false},
        {"a failure after a success", true, 1, true},
        {"the run goes on", true, 3, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        FailSaves(s.failing, picture);
        for (int i = 0; i < s.strokes; ++i) {
            Stroke();
            // No box for each stroke: at most one, after the last.
            if (!s.told || i + 1 < s.strokes) {
                ASSERT_TRUE(MessageBoxes().empty()) << "stroke " << i;
            }
        }
        const auto boxes = MessageBoxes();
        ASSERT_EQ(boxes.size(), s.told ? 1u : 0u);
        if (s.told)
            CloseBoxWhereDrawn(boxes.front());
    }
}

} // namespace
