#pragma once
// The interactive help: one hint at a time in a bubble from "ui/tutorial.xml",
// placed, worded and given pointing arrows by a "tutorial" record of the
// global UI descriptions. While a hint is up it takes the whole screen's
// pointer events and passes them on to the window it explains, so the player
// can act underneath; a dismissed hint is remembered in the player's profile
// under "IHelpShown" and not shown to that player again.
#include "engine/motion/BlinkValue.h"
#include "engine/draw/StaticImage.h"
#include "gui/FlyWindow.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TBaseUserInfo;
class TMyButton;
class TSimpleTextImage;
class TUITutorial;
struct TUITutorialArrow;

// A pulsing arrow of a hint, placed in design coordinates.
class TutorialArrow
{
public:
    explicit TutorialArrow(const TUITutorialArrow& record);
    void Update(float dt);
    void Draw(float parentAlpha);
    // How far the tip reaches from (x, y) at the arrow's largest pulse.
    float Reach() const;
    // Turns the arrow to the angle (degrees, 0 pointing right) and moves it
    // so that its tip, at its largest pulse, stops gap short of the point.
    void PointAt(int targetX, int targetY, float degrees, int gap);

    int x = 0, y = 0;
    int cx = -1, cy = -1;
    float a = 0.0f;
    float scale = 1.0f, scaleMin = 1.0f, scaleMax = 1.0f, scaleTime = 0.2f;
    float alphaMin = 1.0f, alphaMax = 1.0f, alphaTime = 0.2f;
    std::string imageName;
    StaticImage image;
    BlinkValue alphaBlink;
    BlinkValue scaleBlink;
};

class TMyTutorialWindow : public TFlyWindow, public TFlyWindowListener, public TMyWindowListener
{
public:
    static constexpr int kWindowId = 26;
    static const char* const kFileName;
    static const char* const kShownKey;

    TMyTutorialWindow();
    ~TMyTutorialWindow() override;

    virtual void ShowStep(const TUITutorial* record);
    virtual void SetVisibleFlag(bool value, bool force);
    void SetAlphaNow(float value);
    void PlaceWindowAt(int px, int py);
    void SetTexts(const std::string& key1, const std::string& key2);

    int GetTypeId() const override { return 6; }
    bool Update(float dt) override;
    void Draw() override;
    void DrawSelf() override;
    void OnMouseDown(const WindowMouseEvent& event) override;
    void OnMouseMove(const WindowMouseEvent& event) override;
    void OnMouseUp(const WindowMouseEvent& event) override;
    void OnShow() override;
    void OnHide() override;
    void CloseWithResult(int value) override;
    bool OnKeyUp(const WindowKeyEvent& event) override;
    bool ContainsPoint(int px, int py) const override;

    void OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button) override;
    void OnFlyWindowClosed(TFlyWindow* window, int windowId, int value) override;
    void OnWindowMouseDown(TMyWindow* window, const WindowMouseEvent& event) override;
    void OnWindowMouseMove(TMyWindow* window, const WindowMouseEvent& event) override;
    void OnWindowMouseUp(TMyWindow* window, const WindowMouseEvent& event) override;

    void SetTutorialListener(TMyTutorialWindowListener* value) { tutorialListener = value; }
    TMyTutorialWindowListener* GetTutorialListener() const { return tutorialListener; }
    // Shows a hint now (see ShowTutorial); used by the free function.
    void Present(const std::string& hintName, bool rememberIt, int targetId, const std::string& sound);
    // True while a hint is on screen.
    bool IsHintUp() const;

    const std::vector<std::unique_ptr<TutorialArrow>>& Arrows() const { return arrows; }
    TSimpleTextImage* FirstText() const { return firstText; }
    TSimpleTextImage* SecondText() const { return secondText; }
    TMyWindow* Target() const { return target; }
    void ForgetTarget() { target = nullptr; }
    const std::string& HintName() const { return hintName; }

    bool closeRequested = false;
    // The hint up keeps the click that dismisses it (its target is one of
    // the windows given to KeepDismissingClickFor); other hints pass that
    // click on to their target.
    bool keepDismissingClick = false;
    // The press went to a hint that keeps it: its release dismisses the hint
    // and neither reaches the screen underneath.
    bool dismissPress = false;
    bool finalize = false;
    bool hideFast = false;
    bool rescale = false;
    bool remember = true;

private:
    // Tells the tutorial listener once per hint that it went away.
    void ReportHidden();
    void RememberHint();
    // The target's deepest window under a design point gets the event there.
    void PassToTarget(const WindowMouseEvent& event, int kind);
    WindowMouseEvent DesignEvent(const WindowMouseEvent& event) const;

    TMyTutorialWindowListener* tutorialListener = nullptr;
    std::vector<std::unique_ptr<TutorialArrow>> arrows;
    TSimpleTextImage* firstText = nullptr;
    TSimpleTextImage* secondText = nullptr;
    TMyWindow* target = nullptr;
    std::string hintName;
    bool hiddenReported = true;
};

// The one tutorial window, created hidden on first use.
TMyTutorialWindow* GetTutorialWindow();
TMyTutorialWindow* GetTutorialWindowWithListener(TMyTutorialWindowListener* listener);
// The tutorial window when it exists; never creates it.
TMyTutorialWindow* FindTutorialWindow();
// The skip button of the tutorial window (null before it exists).
TMyButton* GetTutorialSkipButton();
// Deletes the tutorial window (shutdown); it leaves the window manager first.
void FreeTutorialWindow();

// Hints shown at the window of this id keep the click that dismisses them:
// it closes the hint and goes no further (a screen where any click acts, such
// as painting). Until this is said for a window, the dismissing click of its
// hints also reaches the window under it.
void KeepDismissingClickFor(int targetId);

// Shows the hint of that record name at the target window (-1: the play
// screen, id 4) unless a hint is up or the player has seen this one.
void ShowTutorial(const std::string& name, bool remember, int targetId, const std::string& sound);

// Where the tutorial finds the current player's profile (null: none).
void SetTutorialProfileSource(std::function<TBaseUserInfo*()> source);
