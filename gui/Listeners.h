#pragma once
// The listener interfaces through which widgets report to their owners. Every
// operation has an empty (or permissive) default, so an owner overrides only
// what it needs.
#include "gui/WindowEvents.h"

#include <string>

class TMyWindow;
class TMyButton;
class TFlyWindow;
class TBaseSlider;
class TFader;
class Tween;

// Every button operation carries the parent window's id (-1 without a
// parent), the parent window, the button's id and the button.
class TMyButtonListener
{
public:
    virtual ~TMyButtonListener() = default;
    // 0 for a plain listener; 1 for a refill-button listener; windows answer
    // their own type id.
    virtual int GetButtonListenerKind() { return 0; }
    // Clearing allow vetoes the click.
    virtual void CanClick(int parentId, TMyWindow* parent, int buttonId, TMyButton* button, bool& allow)
    {
        (void)parentId, (void)parent, (void)buttonId, (void)button;
        allow = true;
    }
    virtual void OnButtonClick(int parentId, TMyWindow* parent, int buttonId, TMyButton* button)
    {
        (void)parentId, (void)parent, (void)buttonId, (void)button;
    }
    // A release over a hovered disabled button.
    virtual void OnDisabledButtonClick(int parentId, TMyWindow* parent, int buttonId, TMyButton* button)
    {
        (void)parentId, (void)parent, (void)buttonId, (void)button;
    }
    // True: a disabled button ignores the pointer.
    virtual bool IgnoreDisabledMove(int parentId, TMyWindow* parent, int buttonId, TMyButton* button)
    {
        (void)parentId, (void)parent, (void)buttonId, (void)button;
        return true;
    }
    virtual void OnButtonPressed(int parentId, TMyWindow* parent, int buttonId, TMyButton* button)
    {
        (void)parentId, (void)parent, (void)buttonId, (void)button;
    }
    virtual void OnButtonEnter(int parentId, TMyWindow* parent, int buttonId, TMyButton* button)
    {
        (void)parentId, (void)parent, (void)buttonId, (void)button;
    }
    virtual void OnButtonLeave(int parentId, TMyWindow* parent, int buttonId, TMyButton* button)
    {
        (void)parentId, (void)parent, (void)buttonId, (void)button;
    }
    virtual void OnButtonMoveFinished(TMyButton* button) { (void)button; }
    virtual void OnButtonMoveStarted(TMyButton* button) { (void)button; }
    // Every release, press or move that reaches the button, before any check.
    virtual void OnButtonRawUp(TMyButton* button) { (void)button; }
    virtual void OnButtonRawDown(TMyButton* button) { (void)button; }
    virtual void OnButtonRawMove(TMyButton* button) { (void)button; }
    // True: the button shows the state written to state.
    virtual bool GetButtonState(TMyButton* button, int& state)
    {
        (void)button, (void)state;
        return false;
    }
};

class TStandartRegenerateButtonListener : public TMyButtonListener
{
public:
    int GetButtonListenerKind() override { return 1; }
    // The button's refill reached full.
    virtual void OnRegenerateDone(int parentId, TMyWindow* parent, int buttonId, TMyButton* button)
    {
        (void)parentId, (void)parent, (void)buttonId, (void)button;
    }
};

class TFlyWindowListener
{
public:
    virtual ~TFlyWindowListener() = default;
    virtual void OnFlyInStart(TFlyWindow* window, int id) { (void)window, (void)id; }
    virtual void OnFlyInDone(TFlyWindow* window, int id) { (void)window, (void)id; }
    virtual void OnFlyWindowClosed(TFlyWindow* window, int id, int result) { (void)window, (void)id, (void)result; }
    // A button of the fly window was clicked.
    virtual void OnFlyWindowButton(int parentId, TMyWindow* parent, int buttonId, TMyButton* button)
    {
        (void)parentId, (void)parent, (void)buttonId, (void)button;
    }
    virtual void OnFlyOutStart(TFlyWindow* window, int id) { (void)window, (void)id; }
    virtual void OnFlyWindowShow(TFlyWindow* window, int id) { (void)window, (void)id; }
    virtual void OnFlyWindowHide(TFlyWindow* window, int id) { (void)window, (void)id; }
};

class TMyWindowListener
{
public:
    virtual ~TMyWindowListener() = default;
    virtual void OnWindowEnter(TMyWindow* window) { (void)window; }
    virtual void OnWindowLeave(TMyWindow* window) { (void)window; }
    virtual void OnWindowMouseDown(TMyWindow* window, const WindowMouseEvent& event) { (void)window, (void)event; }
    virtual void OnWindowMouseUp(TMyWindow* window, const WindowMouseEvent& event) { (void)window, (void)event; }
    virtual void OnWindowMouseMove(TMyWindow* window, const WindowMouseEvent& event) { (void)window, (void)event; }
    // Asked by the hit search with the point in the window's own coordinates.
    virtual bool AcceptsPoint(TMyWindow* window, int px, int py)
    {
        (void)window, (void)px, (void)py;
        return true;
    }
    // The manager made the window a pop-up or a screen.
    virtual void OnWindowAdded(TMyWindow* window) { (void)window; }
    // The manager took the window out of its lists.
    virtual void OnWindowRemoved(TMyWindow* window) { (void)window; }
};

class TBaseSliderListener
{
public:
    virtual ~TBaseSliderListener() = default;
    virtual void OnSliderChange(int sliderId, float value, TBaseSlider* slider) { (void)sliderId, (void)value, (void)slider; }
    virtual void OnSliderRelease(int sliderId, float value, TBaseSlider* slider) { (void)sliderId, (void)value, (void)slider; }
};

class TMyEditListener
{
public:
    virtual ~TMyEditListener() = default;
    virtual void OnEditNotice(int id, int argument) { (void)id, (void)argument; }
    // Enter was pressed.
    virtual void OnEditEnter(int id, const std::u16string& text) { (void)id, (void)text; }
    virtual bool FilterEditKey(int id, int key)
    {
        (void)id, (void)key;
        return true;
    }
    virtual bool FilterEditChar(int id, int character)
    {
        (void)id, (void)character;
        return true;
    }
    virtual bool OnEditChange(int id, const std::u16string& text)
    {
        (void)id, (void)text;
        return true;
    }
    virtual bool OnEditQuery(int id, int argument)
    {
        (void)id, (void)argument;
        return true;
    }
};

class TPointPageShowerListener
{
public:
    virtual ~TPointPageShowerListener() = default;
    virtual bool CanChangePage() { return true; }
};

class TMyTutorialWindowListener
{
public:
    virtual ~TMyTutorialWindowListener() = default;
    virtual void OnTutorialHidden(const std::string& name) { (void)name; }
};

// Implemented by the window manager: the steps of a screen transition.
class TFaderListener
{
public:
    virtual ~TFaderListener() = default;
    virtual void OnFadeStarted(TFader* fader) { (void)fader; }
    // The screen is fully covered: the screens may change now.
    virtual void OnFadeCovered(TFader* fader) { (void)fader; }
    virtual void OnFadeFinished(TFader* fader) { (void)fader; }
};

// Second base of the refill button; nothing calls it.
class TButtonBackListener
{
public:
    virtual ~TButtonBackListener() = default;
    virtual void OnButtonBack() {}
    virtual void OnButtonBackDone() {}
};
