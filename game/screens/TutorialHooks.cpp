#include "game/screens/TutorialHooks.h"

#include "engine/app/EngineGlobals.h"
#include "engine/images/Renderer.h"
#include "game/Board.h"
#include "game/BoardScreens.h"
#include "game/UserInfo.h"
#include "gui/TutorialWindow.h"
#include "gui/WindowManager.h"
#include "gui/ui/UIWindowRecords.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {
// Stands between the tutorial window and the board: the board may go while
// the tutorial window stays, so the hidden hints are told to the board only
// while it still exists.
class BoardTutorialListener : public TMyTutorialWindowListener
{
public:
    void OnTutorialHidden(const std::string& name) override
    {
        if (BoardExists() && GetBoard() == board)
            board->OnTutorialHidden(name);
    }
    TBoardMahjong* board = nullptr;
};

BoardTutorialListener gBoardListener;

void ListenWithBoard()
{
    gBoardListener.board = BoardExists() ? GetBoard() : nullptr;
    GetTutorialWindowWithListener(&gBoardListener);
}

// The tip of an arrow stops this short of the point it shows.
constexpr int kArrowGap = 6;
// Angles an arrow may take, after the one its hint was drawn with (degrees).
constexpr float kArrowAngles[] = {45.0f, 135.0f, -45.0f, -135.0f, 0.0f, 180.0f, 90.0f, -90.0f};

// Where the bubble comes to rest.
IntRect RestingBubble(const TMyTutorialWindow& window)
{
    const TUIFlyWindow* record = window.FlyRecord();
    if (!record)
        return IntRect{window.x, window.y, window.w, window.h};
    return IntRect{record->mX - window.w / 2, record->mY - window.h / 2, window.w, window.h};
}

bool Inside(const IntRect& r, float px, float py)
{
    return px >= static_cast<float>(r.x) && py >= static_cast<float>(r.y) && px < static_cast<float>(r.x + r.w) &&
           py < static_cast<float>(r.y + r.h);
}

// An arrow pointing at the target from that angle lies on the screen, clear
// of the bubble, and the bubble leaves the target itself free.
bool ArrowFits(const TutorialArrow& arrow, const Point& target, float degrees, const IntRect& bubble)
{
    const float radians = degrees * 0.017453292f;
    const float ux = std::cos(radians), uy = std::sin(radians);
    const float scale = std::max(arrow.scaleMax, arrow.scale);
    const float turningX = static_cast<float>(arrow.cx == -1 ? 0 : arrow.cx);
    const float turningY = static_cast<float>(arrow.cy == -1 ? 0 : arrow.cy);
    const float tip = arrow.Reach() + static_cast<float>(kArrowGap);
    const float tail = turningX * scale;
    const float above = turningY * scale;
    const float below = (static_cast<float>(arrow.image.GetHeight()) - turningY) * scale;
    // The turning point, and the arrow's box sampled along and across.
    const float ox = static_cast<float>(target.x) - tip * ux, oy = static_cast<float>(target.y) - tip * uy;
    const IntRect screen{0, 0, Globals().mDesignWidth, Globals().mDesignHeight};
    constexpr int kAlong = 8, kAcross = 4;
    for (int i = 0; i <= kAlong; ++i) {
        const float along = -tail + (tail + arrow.Reach()) * static_cast<float>(i) / kAlong;
        for (int j = 0; j <= kAcross; ++j) {
            const float across = -above + (above + below) * static_cast<float>(j) / kAcross;
            const float px = ox + along * ux - across * uy;
            const float py = oy + along * uy + across * ux;
            if (!Inside(screen, px, py) || Inside(bubble, px, py))
                return false;
        }
    }
    const IntRect around{target.x - kArrowGap, target.y - kArrowGap, 2 * kArrowGap + 1, 2 * kArrowGap + 1};
    for (const auto& [cx, cy] : {std::pair{around.x, around.y}, std::pair{around.x + around.w, around.y},
                                 std::pair{around.x, around.y + around.h}, std::pair{around.x + around.w, around.y + around.h}})
        if (Inside(bubble, static_cast<float>(cx), static_cast<float>(cy)))
            return false;
    return true;
}

// Points the hint's arrows at the first target one of them can point at
// with the bubble resting there, from the arrow's own angle when it fits,
// else from another. False when none can.
bool AimArrows(TMyTutorialWindow& window, const std::vector<Point>& targets, const IntRect& bubble)
{
    TutorialArrow& first = *window.Arrows().front();
    std::vector<float> angles{first.a};
    for (float angle : kArrowAngles)
        if (angle != first.a)
            angles.push_back(angle);
    for (const Point& target : targets) {
        for (float angle : angles) {
            if (!ArrowFits(first, target, angle, bubble))
                continue;
            for (const auto& arrow : window.Arrows())
                arrow->PointAt(target.x, target.y, angle, kArrowGap);
            return true;
        }
    }
    return false;
}

// Turns the arrows of the hint that is up to what the board shows the hint
// is about. When the bubble would hide all of it, the bubble rests as far
// below the middle of the screen as it would have rested above it.
void AimAtBoard(const std::string& tipName)
{
    TMyTutorialWindow* window = FindTutorialWindow();
    if (!window || !window->IsHintUp() || window->HintName() != tipName || window->Arrows().empty() ||
        !BoardExists())
        return;
    const std::vector<Point> targets = GetBoard()->TipTargets(tipName);
    if (targets.empty())
        return;
    IntRect bubble = RestingBubble(*window);
    if (AimArrows(*window, targets, bubble))
        return;
    const TUIFlyWindow* record = window->FlyRecord();
    if (!record)
        return;
    const int restX = record->mX;
    const int lowY = Globals().mDesignHeight - record->mY;
    bubble.y = lowY - window->h / 2;
    if (AimArrows(*window, targets, bubble))
        window->PlaceWindowAt(restX, lowY);
}
} // namespace

void InstallTutorialHooks()
{
    SetTutorialProfileSource([]() -> TBaseUserInfo* { return GetUserInfo(); });
    // On the board every click paints or counts as a mistake: the click that
    // closes a tip there does nothing else. Tips on the map pass it on.
    KeepDismissingClickFor(TBoardMahjong::kRoomWindowId);
    BoardScreenMakers& makers = GetBoardScreenMakers();
    makers.setTutorialListener = [](TMyTutorialWindowListener* listener) {
        if (listener && BoardExists() && listener == GetBoard())
            ListenWithBoard();
        else
            GetTutorialWindowWithListener(listener);
    };
    // A hint explains the screen that asks for it: the play screen or the
    // stage map, whichever is on top.
    makers.showTutorial = [](const std::string& record, const std::string& sound) {
        ListenWithBoard();
        const TMyWindow* top = GetWindowManager()->GetTopScreen();
        ShowTutorial(record, true, top ? top->id : -1, sound);
        AimAtBoard(record);
    };
    makers.hideTutorial = []() {
        if (TMyTutorialWindow* window = FindTutorialWindow())
            if (window->IsHintUp())
                window->CloseWithResult(0);
    };
    makers.forgetTutorialTarget = []() {
        if (TMyTutorialWindow* window = FindTutorialWindow())
            window->ForgetTarget();
    };
}
