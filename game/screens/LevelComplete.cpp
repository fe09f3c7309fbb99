/*
 * Shows the result of a finished level: the picture in a frame, the score and a row for each star
 * condition. The constructor prepares all of it and BuildStars creates the rows, with the earned
 * stars still hidden. The end of the fly-in starts the reveal for a won level, and Update then
 * uncovers the stars one after another through RevealNextStar. Star positions are kept relative to
 * the window, so DrawSelf and FollowStars add the window's position to them on each frame.
 */
#include "game/screens/LevelComplete.h"

#include "engine/draw/EffectChange3One.h"
#include "engine/text/StringUtils.h"
#include "engine/text/Terms.h"
#include "game/Board.h"
#include "game/Stages.h"
#include "game/Stars.h"
#include "game/UserInfo.h"
#include "gui/Button.h"
#include "gui/MyImage.h"
#include "gui/TextWidgets.h"
#include "gui/UiSound.h"
#include "gui/ui/UIInfoHolder.h"

#include <algorithm>

namespace {
const char* const kStarImage = "textures/gui/levelcomplete/star";
const char* const kStarShapeImage = "textures/gui/levelcomplete/starshape";

// One frame layout: the names of its three child windows, then the textures for the back and the
// frame.
struct FrameSet
{
    const char* picture;
    const char* back;
    const char* frame;
    const char* backTexture;
    const char* frameTexture;
};

// The order matters, because the constructor picks an entry by index from the preview type.
const FrameSet kFrameSets[3] = {
    {"image", "imageback", "imageframe", "textures/gui/levelcomplete/frameback", "textures/gui/levelcomplete/frame"},
    {"imagebig", "imagebackbig", "imageframebig", "textures/gui/levelcomplete/framebackbig",
     "textures/gui/levelcomplete/framebig"},
    {"imagebig15", "imagebackbig15", "imageframebig15", "textures/gui/levelcomplete/framebackbig15",
     "textures/gui/levelcomplete/framebig15"},
};
} // namespace

TLevelCompleteWindow::TLevelCompleteWindow(const LevelResult& result, const TLevelInfoMosaic* level,
                                           const StarStats& stats, TFlyWindowListener* listener)
    : TFlyWindow(listener, true, "ui/levelcomplete.xml")
    , won(result.won)
    , score(result.score)
    , time(result.time)
    , gameType(result.gameType)
    , earnedStars(result.stars)
    , pictureText(result.levelName)
    , previewType(result.previewType)
{
    id = kWindowId;
    // The list owns its effects, since RevealNextStar allocates them with new and keeps no pointer
    // of its own.
    effects.ownsObjects = true;
    scoreLabel = dynamic_cast<TSimpleTextImage*>(FindChild("lvlscore"));
    nextLevelButton = dynamic_cast<TMyButton*>(FindChild("nextlevel"));
    mainMenuButton = dynamic_cast<TMyButton*>(FindChild("mainmenu"));
    repeatButton = dynamic_cast<TMyButton*>(FindChild("repeat"));

    // Preview types 0 and 1 pick their own layout, and any other value picks the third. The loop
    // below shows that layout's children and hides those of the other two.
    const int chosen = previewType == 0 ? 0 : previewType == 1 ? 1 : 2;
    for (int set = 0; set < 3; ++set) {
        for (const char* childName : {kFrameSets[set].picture, kFrameSets[set].back, kFrameSets[set].frame}) {
            if (TMyWindow* child = FindChild(childName)) {
                child->visible = set == chosen;
                if (set != chosen)
                    child->hover = false;
            }
        }
    }
    const FrameSet& frames = kFrameSets[chosen];
    if (auto* back = dynamic_cast<TMyImage*>(FindChild(frames.back)))
        back->SetImage(frames.backTexture);
    if (auto* frame = dynamic_cast<TMyImage*>(FindChild(frames.frame)))
        frame->SetImage(frames.frameTexture);
    pictureImage = dynamic_cast<TMyImage*>(FindChild(frames.picture));
    // The picture is rendered at the size of its widget, so a widget without an area is skipped.
    // The result is a member because the widget shares it after the constructor returns.
    if (pictureImage && pictureImage->w > 0 && pictureImage->h > 0) {
        GetBoard()->mPicture.RenderPicture(renderedPicture, pictureImage->w, pictureImage->h);
        pictureImage->mainImage.ShareImage(renderedPicture);
    }

    // Free colouring is not judged: the finished picture alone. A score is
    // shown as one the game gives: a stored score beyond them (a damaged
    // profile) would run past the window's border.
    if (scoreLabel) {
        if (result.freeColouring)
            scoreLabel->SetWideText(std::u16string());
        else
            scoreLabel->SetWideText(TTerms::Instance()->GetWText("LevelScore") +
                                    Utf8ToWide(FormatString(" %d", std::clamp(score, 0, kMaxLevelScore))));
    }
    if (!result.freeColouring)
        BuildStars(level, stats);
    // Nothing may look kept that isn't: a result (or picture) that could not
    // be saved says so under the picture.
    notKeptLabel = dynamic_cast<TSimpleTextImage*>(FindChild("lvlnotsaved"));
    if (notKeptLabel) {
        notKeptLabel->SetTextKey(result.notKept ? "lvlnotsaved" : "");
        notKeptLabel->visible = result.notKept;
    }

    // Update reveals nothing in this state; OnFlyInDoneHook moves it on once the window has
    // arrived.
    state = kStarting;
    revealIndex = 0;
    revealInterval = 0.5f;
    shownScore = 0;
}

// Fills lists that must stay in step: starShapes, starCentres and starLabels have one entry per
// row, while earnedRows and earnedStarImages have one per earned star. earnedRows links the two,
// giving the row of each earned star.
void TLevelCompleteWindow::BuildStars(const TLevelInfoMosaic* level, const StarStats& stats)
{
    if (!level)
        return;
    int difficulty = GetUserInfo()->mDifficulty;
    // A difficulty outside 0 to 3 falls back to 0, so StarGroup is only asked for a group in that
    // range.
    if (difficulty < 0 || difficulty > 3)
        difficulty = 0;
    std::vector<const TMosaicStar*> stars;
    // Star ids that FindStar does not know are dropped, so they leave no empty row.
    for (const std::string& starId : level->StarGroup(difficulty))
        if (const TMosaicStar* star = FindStar(starId))
            stars.push_back(star);

    // One shape per star of the level, one earned star over each shape the
    // run earned, each with its condition beside it.
    int rowX = 0, rowY = 0, rowStep = 48, labelWidth = 260;
    if (const TUIBaseBox* box = holder ? holder->FindObject("starsbox") : nullptr) {
        rowX = box->mX;
        rowY = box->mY;
        // The layout box replaces the default row height and label width only where its own values
        // are positive.
        rowStep = box->mH > 0 ? box->mH : rowStep;
        labelWidth = box->mW > 0 ? box->mW : labelWidth;
    }
    for (size_t i = 0; i < stars.size(); ++i) {
        // With rowY 100 and rowStep 48 the rows are centred at 100, 148 and 196.
        const float cy = static_cast<float>(rowY + static_cast<int>(i) * rowStep);
        StaticImage shape;
        shape.SetImage(kStarShapeImage);
        shape.SetPosition(static_cast<float>(rowX), cy, true);
        starShapes.push_back(shape);
        starCentres.emplace_back(static_cast<float>(rowX), cy);
        // A star counts as earned when its condition holds and the run's star count is not used up
        // yet. If rows 0 and 2 hold and earnedStars is 2, earnedRows becomes 0, 2; with
        // earnedStars 1 only row 0 is taken.
        if (stars[i]->Condition(stats) && static_cast<int>(earnedRows.size()) < earnedStars) {
            earnedRows.push_back(static_cast<int>(i));
            StaticImage star;
            star.SetImage(kStarImage);
            star.SetPosition(static_cast<float>(rowX), cy, true);
            // Hidden until RevealNextStar reaches it; the shape beneath shows from the start.
            star.SetVisible(false);
            earnedStarImages.push_back(star);
        }
        auto* label = new TSimpleTextImage(this);
        label->SetFont("default16");
        label->alignment = TSimpleTextImage::kAlignLeft;
        label->wrap = true;
        label->color = ColorRGBA(74.0f / 255.0f, 48.0f / 255.0f, 109.0f / 255.0f, 1.0f);
        // The rectangle starts half a row above the centre, so a row centred at 196 with step 48
        // has its label from 172 to 220.
        label->SetRect(rowX + 30, static_cast<int>(cy) - rowStep / 2, labelWidth, rowStep);
        label->SetWideText(stars[i]->Text(stats));
        label->mouseReaction = false;
        starLabels.push_back(label);
    }
}

void TLevelCompleteWindow::OnFlyInDoneHook(TFlyWindow* window, int windowId)
{
    (void)window, (void)windowId;
    // A level that was not won keeps its star shapes but never starts the reveal. The countdown
    // makes the first star wait one interval after the window arrives.
    state = won ? kRevealingStars : kNothingToReveal;
    revealCountdown = revealInterval;
}

void TLevelCompleteWindow::OnFlyOutStartHook(TFlyWindow* window, int windowId)
{
    (void)window, (void)windowId;
    // Running sparkles are dropped as soon as the window starts to leave.
    effects.Clear();
}

bool TLevelCompleteWindow::OnKeyUp(const WindowKeyEvent& event)
{
    if (event.key == kKeyEscape && IsStaying())
        CloseWithResult(kMainMenuResult);
    return true;
}

// Uncovers the star at revealIndex and adds two sparkles over it. The index must lie within
// earnedStarImages; Update checks this before the call and advances the index afterwards.
void TLevelCompleteWindow::RevealNextStar()
{
    earnedStarImages[static_cast<size_t>(revealIndex)].SetVisible(true);
    // The earned star sits on the row of the condition it stands for.
    const int row = earnedRows[static_cast<size_t>(revealIndex)];
    const size_t index = static_cast<size_t>(row);
    const float sx = starCentres[index].first + static_cast<float>(x);
    const float sy = starCentres[index].second + static_cast<float>(y);
    const float sparkles[2][2] = {{1.5f, 1.5f}, {1.7f, 2.0f}};
    for (const auto& args : sparkles) {
        auto* effect = new EffectChange3One(sx, sy, args[0], args[1], 0.7f, false);
        effect->SetImage(kStarImage);
        // The tag holds the row number, from which FollowStars finds the star centre again when
        // the window moves.
        effect->tag = static_cast<float>(row);
        effect->Play();
        effects.Add(0.0f, effect);
    }
    PlayUiSound("gotstar");
}

bool TLevelCompleteWindow::Update(float dt)
{
    // When the base class returns true, that is passed on at once and neither the reveal nor the
    // effects advance.
    if (TFlyWindow::Update(dt))
        return true;
    if (state == kCountingScore) {
        shownScore += scoreStep;
        if (shownScore >= score || scoreStep <= 0) {
            shownScore = score;
            revealCountdown = revealInterval;
            state = kRevealingStars;
        }
    } else if (state == kRevealingStars) {
        if (revealCountdown > 0.0f)
            revealCountdown -= dt;
        // Only the stars that exist can be revealed.
        const int revealable = std::min(earnedStars, static_cast<int>(earnedStarImages.size()));
        // Resetting the countdown inside the loop limits it to one star per update while the
        // interval is positive. A long step of 2 seconds takes 0.5 down to -1.5, reveals one star
        // and sets the countdown back to 0.5, so the surplus time is dropped.
        while (won && revealIndex < revealable && revealCountdown <= 0.0f) {
            RevealNextStar();
            ++revealIndex;
            revealCountdown = revealInterval;
        }
        // With no stars to reveal this holds on the first update, so the state ends at once.
        if (revealIndex >= revealable)
            state = kRevealDone;
    }
    effects.Update(dt);
    // Runs after the effects have advanced, so they are at the window's present position when
    // drawn.
    FollowStars();
    return false;
}

void TLevelCompleteWindow::FollowStars()
{
    for (const auto& entry : effects.Entries()) {
        // Entries of another type, or with a tag beyond the rows, keep their own position.
        auto* effect = dynamic_cast<EffectChange3One*>(entry.object);
        if (!effect)
            continue;
        const size_t index = static_cast<size_t>(effect->tag);
        if (index >= starCentres.size())
            continue;
        effect->SetPosition(starCentres[index].first + static_cast<float>(x),
                            starCentres[index].second + static_cast<float>(y), true);
    }
}

void TLevelCompleteWindow::DrawSelf()
{
    TFlyWindow::DrawSelf();
    // The sparkles are drawn before the shapes and stars, so they appear behind them.
    effects.Draw();
    for (StaticImage& shape : starShapes) {
        // The images keep window-relative positions, and the offset moves them to where the window
        // is on this frame.
        shape.SetOffset(static_cast<float>(x), static_cast<float>(y));
        shape.Draw(alpha);
    }
    for (StaticImage& star : earnedStarImages) {
        if (!star.IsVisible())
            continue;
        star.SetOffset(static_cast<float>(x), static_cast<float>(y));
        star.Draw(alpha);
    }
}
