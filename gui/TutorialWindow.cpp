/*
 * Shows tutorial hints in one shared pop-up window that is created on first use and reused for
 * later hints. ShowTutorial leads to Present, which drops the call if a hint is up or the profile
 * already lists the name, then loads the step's record, starts the flight and hands the window to
 * the manager. The window claims the whole screen, so its mouse handlers serve the skip button
 * themselves and pass other events on to a target window underneath. A release or a skip records
 * the hint in the profile and sets closeRequested, which Update reports as done; the listener
 * hears once per hint that it is hidden.
 */
#include "gui/TutorialWindow.h"

#include "engine/draw/Cursors.h"
#include "engine/files/Log.h"
#include "engine/images/Renderer.h"
#include "engine/files/UserInfoBase.h"
#include "gui/Button.h"
#include "gui/TextWidgets.h"
#include "gui/UiSound.h"
#include "gui/WindowManager.h"
#include "gui/ui/UIInfoHolder.h"
#include "gui/ui/UIWindowRecords.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

const char* const TMyTutorialWindow::kFileName = "ui/tutorial.xml";
// Profile key under which the names of dismissed hints are collected.
const char* const TMyTutorialWindow::kShownKey = "IHelpShown";

namespace {
TMyTutorialWindow* gTutorialWindow = nullptr;
// Belongs to the window above: its constructor sets this pointer and its destructor clears both.
TMyButton* gSkipButton = nullptr;
std::function<TBaseUserInfo*()> gProfileSource;

// Ids of the windows whose hints keep their dismissing click.
std::set<int>& ClickKeepingTargets()
{
    // Being local to the function, the set is built on first use, so ids can be registered even
    // during static initialisation.
    static std::set<int> targets;
    return targets;
}

TBaseUserInfo* CurrentProfile()
{
    // With no source or no profile, hints are neither suppressed nor remembered.
    return gProfileSource ? gProfileSource() : nullptr;
}

constexpr float kDegreesToRadians = 0.017453292f;
constexpr int kWindowFlyListenerId = 7;

enum PassKind
{
    kPassDown,
    kPassMove,
    kPassUp,
};
} // namespace

// ---- arrows -----------------------------------------------------------------

TutorialArrow::TutorialArrow(const TUITutorialArrow& record)
    : x(record.mX), y(record.mY), cx(record.mCX), cy(record.mCY), a(static_cast<float>(record.mA)),
      scale(record.mScale), scaleTime(record.mScaleTime), alphaTime(record.mAlphaTime), imageName(record.mImage)
{
    // -1 in either bound means the range is not given, and then both are ignored: min -1, max 1.2
    // and scale 1 give a steady 1..1. The alpha range below follows the same rule with a fixed 1.
    if (record.mScaleMin == -1.0f || record.mScaleMax == -1.0f) {
        scaleMin = scaleMax = record.mScale;
    } else {
        scaleMin = record.mScaleMin;
        scaleMax = record.mScaleMax;
    }
    if (record.mAlphaMin == -1.0f || record.mAlphaMax == -1.0f) {
        alphaMin = alphaMax = 1.0f;
    } else {
        alphaMin = record.mAlphaMin;
        alphaMax = record.mAlphaMax;
    }
    TLog::Instance()->Printf("arrow pos x=%d , y=%d", x, y);
    image.SetImage(imageName);
    image.SetPosition(x, y, false);
    if (cx != -1 && cy != -1)
        image.SetCentre(static_cast<float>(cx), static_cast<float>(cy));
    image.SetScaleXY(scale, scale);
    image.SetAngle(a * kDegreesToRadians);
    alphaBlink.loops = -1;
    scaleBlink.loops = -1;
    // The middle value is the mean of the bounds, so 0.4 and 1.0 pass 0.7. Equal bounds put in
    // three equal values and nothing pulses.
    alphaBlink.Start(alphaMin, (alphaMin + alphaMax) * 0.5f, alphaMax, alphaTime);
    scaleBlink.Start(scaleMin, (scaleMin + scaleMax) * 0.5f, scaleMax, scaleTime);
}

// Length from the turning point to the image's right edge at the largest scale the arrow reaches.
// A width of 80 with cx 10 and scaleMax 1.5 gives 105.
float TutorialArrow::Reach() const
{
    const int turningX = cx == -1 ? 0 : cx;
    return static_cast<float>(image.GetWidth() - turningX) * std::max(scaleMax, scale);
}

// Places the turning point back along the arrow's direction, so that the tip stops gap short of
// the target even at full scale. For target (200, 100), 0 degrees, reach 105 and gap 5, it lands
// on (90, 100).
void TutorialArrow::PointAt(int targetX, int targetY, float degrees, int gap)
{
    a = degrees;
    const float radians = a * kDegreesToRadians;
    const float distance = Reach() + static_cast<float>(gap);
    x = static_cast<int>(std::lround(static_cast<float>(targetX) - distance * std::cos(radians)));
    y = static_cast<int>(std::lround(static_cast<float>(targetY) - distance * std::sin(radians)));
    image.SetPosition(x, y, false);
    image.SetAngle(radians);
}

void TutorialArrow::Update(float dt)
{
    alphaBlink.Update(dt);
    scaleBlink.Update(dt);
}

void TutorialArrow::Draw(float parentAlpha)
{
    // The blinks overwrite alpha and scale on each draw, so the scale set in the constructor holds
    // only until the first one.
    image.SetAlpha(alphaBlink.Value());
    image.SetScaleXY(scaleBlink.Value(), scaleBlink.Value());
    image.Draw(parentAlpha);
}

// ---- window -----------------------------------------------------------------

TMyTutorialWindow::TMyTutorialWindow() : TFlyWindow(nullptr, true, kFileName)
{
    id = kWindowId;
    // A cast yields null when the layout lacks the child or gives it another class, so users of
    // these pointers test them first.
    firstText = dynamic_cast<TSimpleTextImage*>(FindChild("tutorialtext1"));
    secondText = dynamic_cast<TSimpleTextImage*>(FindChild("tutorialtext2"));
    gSkipButton = dynamic_cast<TMyButton*>(FindChild("skiptutorial"));
    remember = true;
    // The same window serves one hint after another; FreeTutorialWindow deletes it.
    autoDelete = false;
    forwardBits = kForwardMove;
}

// Clearing the globals lets GetTutorialWindow build a new window later instead of returning a
// dangling pointer.
TMyTutorialWindow::~TMyTutorialWindow()
{
    if (gTutorialWindow == this) {
        gTutorialWindow = nullptr;
        gSkipButton = nullptr;
    }
}

void TMyTutorialWindow::SetVisibleFlag(bool value, bool force)
{
    if (force || visible != value)
        visible = value;
}

// Several ways of closing end here, and the flag lets only the first one through until Present
// clears it. It is set before the call, so a listener that closes the window again causes no
// second report.
void TMyTutorialWindow::ReportHidden()
{
    if (hiddenReported)
        return;
    hiddenReported = true;
    if (tutorialListener)
        tutorialListener->OnTutorialHidden(hintName);
}

// The hint is reported as hidden whatever the value is, not only for 0.
void TMyTutorialWindow::SetAlphaNow(float value)
{
    ReportHidden();
    alpha = value;
    fade.SetValue(value);
    // A hint made transparent at once is over: the manager takes the window
    // out of its pop-ups on the next update, so the next hint shows afresh.
    if (value <= 0.0f)
        closeRequested = true;
}

// Moves the whole flight path by the distance between the old resting place and the new one, so
// its shape is kept: a rest of 100 and a start of -200 become 150 and -150 for px 150. The record
// itself is changed, which makes the next call start from this place. A fly position of -1 stands
// for the plain mX or mY.
void TMyTutorialWindow::PlaceWindowAt(int px, int py)
{
    TUIFlyWindow* record = FlyRecord();
    if (!record)
        return;
    const int restX = record->mFlyX == -1 ? record->mX : record->mFlyX;
    const int restY = record->mFlyY == -1 ? record->mY : record->mFlyY;
    const int dx = px - restX;
    const int dy = py - restY;
    record->mX = record->mFlyX = px;
    record->mY = record->mFlyY = py;
    record->mX1 += dx;
    record->mX2 += dx;
    record->mY1 += dy;
    record->mY2 += dy;
    // Flying in takes half of the record's time.
    const float leg = record->mTime * 0.5f;
    tweenX.Start(static_cast<float>(record->mX1), static_cast<float>(px), leg, true);
    tweenY.Start(static_cast<float>(record->mY1), static_cast<float>(py), leg, true);
    PlaceOnTweens();
}

void TMyTutorialWindow::SetTexts(const std::string& key1, const std::string& key2)
{
    arrows.clear();
    if (firstText) {
        firstText->SetTextKey(key1);
        firstText->RefreshTexts();
    }
    if (secondText) {
        secondText->SetTextKey(key2);
        secondText->RefreshTexts();
    }
}

void TMyTutorialWindow::ShowStep(const TUITutorial* record)
{
    arrows.clear();
    if (record) {
        PlaceWindowAt(record->mX, record->mY);
        hintName = record->mStateStr;
        // SetTexts clears the arrows, so it has to run before the new ones are added.
        SetTexts(record->mText1, record->mText2);
        for (const TUITutorialArrow& arrow : record->mArrows)
            arrows.push_back(std::make_unique<TutorialArrow>(arrow));
        finalize = record->mFinalize;
        hideFast = record->mHideFast;
        rescale = record->mScale;
    } else if (TUIFlyWindow* own = FlyRecord()) {
        // No record: the bubble flies in to where it was last.
        PlaceWindowAt(own->mFlyX == -1 ? own->mX : own->mFlyX, own->mFlyY == -1 ? own->mY : own->mFlyY);
    }
    const bool showSkip = record && record->mShowSkipBtn;
    if (gSkipButton) {
        gSkipButton->visible = showSkip;
        // A hidden button that kept its hover flag would be sent a leave by the next OnMouseMove.
        if (!showSkip)
            gSkipButton->hover = false;
    }
    if (secondText)
        secondText->visible = record && record->mClickToContinue;
    // Mouse events on the two texts come back through the OnWindowMouse methods, so a click on a
    // text counts as a click on the hint.
    if (firstText)
        firstText->SetListener(this);
    if (secondText)
        secondText->SetListener(this);
}

// A transparent or closing window may still be listed by the manager but counts as gone, which
// lets Present start the next hint right away.
bool TMyTutorialWindow::IsHintUp() const
{
    return visible && alpha != 0.0f && !closeRequested && TMyWindowManager::Exists() &&
           GetWindowManager()->IsPopup(this);
}

void TMyTutorialWindow::Present(const std::string& name, bool rememberIt, int targetId, const std::string& sound)
{
    if (IsHintUp())
        return;
    // Tested before the sound and any change to the window, so a remembered hint leaves no trace.
    // The lookup uses the given name while RememberHint stores the record's mStateStr; the two
    // must match for a hint to stay away.
    if (TBaseUserInfo* profile = CurrentProfile())
        if (profile->HasValue(kShownKey, name))
            return;
    TLog::Instance()->Printf("show tutorial %s", name.c_str());
    PlayUiSound(sound);

    ShowStep(GlobalUIInfoHolder.Find<TUITutorial>(name));
    // Without a flight time the tweens jump to their ends and the window starts out at rest.
    if (!FlyRecord() || FlyRecord()->mTime <= 0.0f) {
        tweenX.SetValue(tweenX.to);
        tweenY.SetValue(tweenY.to);
        PlaceOnTweens();
        flyState = kStaying;
    } else {
        flyState = kFlyStart;
    }
    shownTime = 0.0f;
    result = 0;
    hiddenReported = false;

    TMyWindowManager* manager = GetWindowManager();
    // A window still listed from the previous hint (made transparent or
    // closing) is taken out first, so adding it shows it again.
    if (manager->IsPopup(this) || manager->IsPending(this))
        manager->RemoveWindow(this);
    manager->AddPopup(this, 0.0f);
    remember = rememberIt;
    manager->PopupToFront(this);
    // -1 selects window id 4. The click-keeping set is asked with the resolved id, so registering
    // 4 also covers calls that pass -1.
    const int targetWindowId = targetId == -1 ? 4 : targetId;
    target = manager->FindWindowById(targetWindowId);
    keepDismissingClick = ClickKeepingTargets().count(targetWindowId) != 0;
}

bool TMyTutorialWindow::Update(float dt)
{
    for (const auto& arrow : arrows)
        arrow->Update(dt);
    const bool done = TFlyWindow::Update(dt);
    return done || closeRequested;
}

void TMyTutorialWindow::Draw()
{
    if (rescale)
        ApplyRenderScale();
    TFlyWindow::Draw();
    if (rescale)
        ApplyRenderScale();
}

void TMyTutorialWindow::DrawSelf()
{
    // Arrows are drawn first, so the bubble covers them where they overlap, and they take on the
    // window's fade.
    for (const auto& arrow : arrows)
        arrow->Draw(fade.current);
    TFlyWindow::DrawSelf();
}

// Events arrive both from the window and from its texts, with x and y relative to different
// widgets. Replacing them with the design coordinates gives the handlers one common space.
WindowMouseEvent TMyTutorialWindow::DesignEvent(const WindowMouseEvent& event) const
{
    WindowMouseEvent design = event;
    design.x = event.designX;
    design.y = event.designY;
    return design;
}

void TMyTutorialWindow::PassToTarget(const WindowMouseEvent& event, int kind)
{
    // target is a plain pointer kept since Present and its window may have been destroyed
    // meanwhile, so the manager is asked before it is used.
    if (!target || !GetWindowManager()->IsAlive(target))
        return;
    int lx = 0, ly = 0;
    TMyWindow* found = target->FindWindowAt(event.designX, event.designY, lx, ly);
    if (!found)
        return;
    WindowMouseEvent local = event;
    local.x = lx;
    local.y = ly;
    // A widget gets its enter before a forwarded press or move, as if the pointer had reached it
    // directly. A release does not start a hover.
    if (kind != kPassUp && !found->hover) {
        found->hover = true;
        found->OnMouseEnter();
    }
    switch (kind) {
    case kPassDown:
        found->OnMouseDown(local);
        break;
    case kPassMove:
        found->OnMouseMove(local);
        break;
    default:
        found->OnMouseUp(local);
        break;
    }
}

void TMyTutorialWindow::OnMouseDown(const WindowMouseEvent& event)
{
    TMyWindow::OnMouseDown(event);
    const WindowMouseEvent design = DesignEvent(event);
    if (gSkipButton && gSkipButton->visible && gSkipButton->HitTest(design.x - x, design.y - y)) {
        WindowMouseEvent local = design;
        // From design space to the button's own: with the window at 400 and the button at 60 in
        // it, 500 becomes 40.
        local.x = design.x - x - gSkipButton->x;
        local.y = design.y - y - gSkipButton->y;
        gSkipButton->OnMouseDown(local);
        return;
    }
    // "Click to continue": the click that dismisses a hint that keeps it is
    // the hint's alone.
    dismissPress = !closeRequested && keepDismissingClick;
    if (!dismissPress)
        PassToTarget(design, kPassDown);
}

void TMyTutorialWindow::OnMouseMove(const WindowMouseEvent& event)
{
    TMyWindow::OnMouseMove(event);
    const WindowMouseEvent design = DesignEvent(event);
    const bool overSkip =
        gSkipButton && gSkipButton->visible && gSkipButton->HitTest(design.x - x, design.y - y);
    if (gSkipButton) {
        if (overSkip) {
            if (!gSkipButton->hover) {
                gSkipButton->hover = true;
                gSkipButton->OnMouseEnter();
            }
            gSkipButton->OnMouseMove(design);
        } else if (gSkipButton->hover) {
            gSkipButton->OnMouseLeave();
        }
    }
    const bool inside = x <= design.x && design.x < x + w && y <= design.y && design.y < y + h;
    // The order of the cursor calls matters, since the last one wins: the default over the bubble,
    // then whatever the target's widget sets, then the skip button's cursor.
    if (inside)
        TGameCursors::Instance()->SetDefault();
    if (!overSkip)
        PassToTarget(design, kPassMove);
    if (overSkip)
        TGameCursors::Instance()->SetCursor("active");
    // PassToTarget only sends enters; this ends the hover of children the pointer has left. The
    // target is checked again because the forwarded move may have closed it.
    if (target && GetWindowManager()->IsAlive(target))
        target->LeaveChildrenNotAt(design.x, design.y);
}

void TMyTutorialWindow::RememberHint()
{
    if (!remember || hintName.empty())
        return;
    if (TBaseUserInfo* profile = CurrentProfile())
        profile->AddPair(kShownKey, hintName);
}

void TMyTutorialWindow::OnMouseUp(const WindowMouseEvent& event)
{
    TMyWindow::OnMouseUp(event);
    const WindowMouseEvent design = DesignEvent(event);
    // A release counts for the button only if the press began there too. It then leaves the hint
    // alone, and the dismissal follows through OnButtonClick.
    if (gSkipButton && gSkipButton->visible && gSkipButton->pressed &&
        gSkipButton->HitTest(design.x - x, design.y - y)) {
        WindowMouseEvent local = design;
        local.x = design.x - x - gSkipButton->x;
        local.y = design.y - y - gSkipButton->y;
        gSkipButton->OnMouseUp(local);
        return;
    }
    // The decision made at the press still holds if the hint began closing before the release; the
    // second part covers a release without such a press.
    const bool kept = dismissPress || (!closeRequested && keepDismissingClick);
    dismissPress = false;
    // Only the first release dismisses; while the window is closing, releases are just passed on.
    // Each branch ends with closeRequested set, so IsHintUp is already false when the target gets
    // the click and its handler can show another hint.
    if (!closeRequested) {
        RememberHint();
        if (finalize)
            CloseWithResult(0);
        else if (hideFast)
            SetAlphaNow(0.0f);
        else
            closeRequested = true;
    }
    // Other clicks reach the screen underneath once, where they were made.
    if (!kept)
        PassToTarget(design, kPassUp);
}

// The listener is told before the flight out begins, not when it ends.
void TMyTutorialWindow::CloseWithResult(int value)
{
    ReportHidden();
    result = value;
    FlyOut();
    closeRequested = true;
}

void TMyTutorialWindow::OnShow()
{
    TClassicWindow::OnShow();
    OnFlyWindowShow(this, id);
    // Clears the request left by the previous hint, or the first Update would end this one.
    closeRequested = false;
}

void TMyTutorialWindow::OnHide()
{
    TClassicWindow::OnHide();
    OnFlyWindowHide(this, id);
    // Covers the plain dismissal, which only sets closeRequested; after the other ways of closing
    // the report has been made and this does nothing.
    ReportHidden();
    closeRequested = true;
}

bool TMyTutorialWindow::OnKeyUp(const WindowKeyEvent& event)
{
    (void)event;
    return false;
}

// Claims the whole screen, so clicks beside the bubble also dismiss the hint and can be forwarded.
bool TMyTutorialWindow::ContainsPoint(int px, int py) const
{
    (void)px, (void)py;
    return true;
}

void TMyTutorialWindow::OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button)
{
    (void)parentId, (void)parentWindow, (void)buttonId;
    // A click during closing is ignored, so the hint is not closed twice.
    if (!button || button != gSkipButton || closeRequested)
        return;
    // Skipping dismisses the hint like a click does.
    RememberHint();
    CloseWithResult(0);
}

void TMyTutorialWindow::OnFlyWindowClosed(TFlyWindow* window, int windowId, int value)
{
    (void)window;
    // Reacts to one window id only and stores its answer in the profile: 1 as "true", any other
    // value as "false".
    if (windowId != kWindowFlyListenerId || !remember)
        return;
    if (TBaseUserInfo* profile = CurrentProfile())
        profile->AddPair("ShowingInteractiveHelp", value == 1 ? "true" : "false");
}

void TMyTutorialWindow::OnWindowMouseDown(TMyWindow* window, const WindowMouseEvent& event)
{
    (void)window;
    // The window argument can be ignored because OnMouseDown works from the event's design
    // coordinates.
    OnMouseDown(event);
}

void TMyTutorialWindow::OnWindowMouseMove(TMyWindow* window, const WindowMouseEvent& event)
{
    (void)window;
    OnMouseMove(event);
}

void TMyTutorialWindow::OnWindowMouseUp(TMyWindow* window, const WindowMouseEvent& event)
{
    (void)window;
    OnMouseUp(event);
}

// ---- free functions ---------------------------------------------------------

TMyTutorialWindow* GetTutorialWindow()
{
    if (!gTutorialWindow) {
        gTutorialWindow = new TMyTutorialWindow();
        // Starts transparent so that IsHintUp is false. The call also requests closing, which the
        // next line takes back.
        gTutorialWindow->SetAlphaNow(0.0f);
        gTutorialWindow->closeRequested = false;
    }
    return gTutorialWindow;
}

TMyTutorialWindow* GetTutorialWindowWithListener(TMyTutorialWindowListener* listener)
{
    TMyTutorialWindow* window = GetTutorialWindow();
    window->SetTutorialListener(listener);
    return window;
}

// Unlike GetTutorialWindow this creates nothing and gives null while no window exists.
TMyTutorialWindow* FindTutorialWindow()
{
    return gTutorialWindow;
}

TMyButton* GetTutorialSkipButton()
{
    return gSkipButton;
}

void FreeTutorialWindow()
{
    TMyTutorialWindow* window = gTutorialWindow;
    if (!window)
        return;
    // Taken out of the manager before the delete, so that its lists keep no pointer to freed
    // memory.
    if (TMyWindowManager::Exists())
        GetWindowManager()->RemoveWindow(window);
    delete window;
}

void KeepDismissingClickFor(int targetId)
{
    // Takes effect at the next Present, which is where the set is read.
    ClickKeepingTargets().insert(targetId);
}

void ShowTutorial(const std::string& name, bool remember, int targetId, const std::string& sound)
{
    GetTutorialWindow()->Present(name, remember, targetId, sound);
}

void SetTutorialProfileSource(std::function<TBaseUserInfo*()> source)
{
    // The function is called anew for each lookup, so a change of profile needs no new
    // registration.
    gProfileSource = std::move(source);
}
