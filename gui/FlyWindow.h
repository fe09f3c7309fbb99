#pragma once
// The dialog form of a classic window: it flies in from one point to its
// place (first horizontally, then vertically), stays for a time or until it
// is closed, and flies out to another point, telling its listener at each
// step. A click on any of its buttons closes it with the button's id.
#include "engine/motion/Tween.h"
#include "gui/ClassicWindow.h"

#include <string>

class TUIFlyWindow;

class TFlyWindow : public TClassicWindow
{
public:
    enum FlyState : int
    {
        kFlyStart = 0,
        kFlyingIn = 1,
        kStaying = 2,
        kFlyingOut = 3,
        kFlyClosed = 4,
    };

    TFlyWindow(TFlyWindowListener* flyListener, bool build, const std::string& fileName);

    int GetTypeId() const override { return 6; }
    bool Update(float dt) override;
    using TClassicWindow::Build;
    // The fly part of building (after the classic part when loadFile is set).
    virtual void Build(const std::string& fileName, bool loadFile);
    // Keeps the result and flies out; the window closes when it has flown out.
    void CloseWithResult(int value) override;
    void OnShow() override;
    void OnHide() override;
    bool IsActive() const override;
    void OnButtonClick(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button) override;

    virtual void OnFlyInDoneHook(TFlyWindow* window, int windowId) { (void)window, (void)windowId; }
    virtual void OnFlyClosedHook(TFlyWindow* window, int windowId, int value) { (void)window, (void)windowId, (void)value; }
    virtual void OnFlyButtonHook(int parentId, TMyWindow* parentWindow, int buttonId, TMyButton* button)
    {
        (void)parentId, (void)parentWindow, (void)buttonId, (void)button;
    }
    virtual void OnFlyInStartHook(TFlyWindow* window, int windowId) { (void)window, (void)windowId; }
    virtual void OnFlyOutStartHook(TFlyWindow* window, int windowId) { (void)window, (void)windowId; }

    // Starts flying out (nothing when already flying out or closed).
    void FlyOut();

    void SetFlyListener(TFlyWindowListener* value) { flyListener = value; }
    TFlyWindowListener* GetFlyListener() const { return flyListener; }
    int GetFlyState() const { return flyState; }
    // True while the window stays in place and takes clicks.
    bool IsStaying() const { return flyState == kStaying; }
    TUIFlyWindow* FlyRecord() const;

    Tween tweenX;
    Tween tweenY;
    int flyState = kStaying;
    std::string flyInSound = "flywindow";
    std::string flyOutSound = "flywindow";

protected:
    void PlaceOnTweens();

    TFlyWindowListener* flyListener = nullptr;
};
