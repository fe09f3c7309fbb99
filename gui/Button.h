#pragma once
// The push button and check box of every screen: one image sheet with a frame
// per state (normal, over, down, disabled), an optional caption, a listener
// that may veto clicks, and a slide to a point and back. The refill button is
// disabled after each use until its refill has run to full.
#include "engine/draw/Color.h"
#include "engine/motion/MoveTween.h"
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"
#include "gui/TextWidgets.h"
#include "gui/Window.h"
#include "gui/ui/UIStyle.h"

#include <memory>
#include <string>

class TUIMyButton;

class TMyButton : public TMyWindow
{
public:
    enum VisualState : int
    {
        kStateNormal = 0,
        kStateOver = 1,
        kStateDown = 2,
        kStateDisabled = 3,
    };

    explicit TMyButton(TMyWindow* parentWindow = nullptr);
    ~TMyButton() override;

    int GetTypeId() const override { return 1; }
    bool Update(float dt) override;
    void ReleaseImages() override;
    void DrawSelf() override;
    bool AddDrawState(::DrawState& state) const override;
    void OnMouseDown(const WindowMouseEvent& event) override;
    void OnMouseMove(const WindowMouseEvent& event) override;
    void OnMouseUp(const WindowMouseEvent& event) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // A hidden button forgets a press it will never see released.
    void OnHide() override;
    bool ContainsPoint(int px, int py) const override;
    bool HitShape(int px, int py) const override;
    // The point (in the parent's coordinates) is on a check box's label.
    bool OnCaption(int px, int py) const;

    // Draws the frame of a state; a width other than 0 crops it from the left.
    virtual void DrawState(int state, int width);
    virtual bool IsPressedDown() const { return pressed && hover && !disabled; }
    virtual void SetDown(bool down) { forcedDown = down; }
    virtual bool IsDown() const { return forcedDown; }
    virtual void MoveTo(int tx, int ty, float time);
    virtual void MoveHome(float time);
    virtual void PlaceOnTween();
    // Takes the button's values from a record; a record without a size gets
    // the image's size written into it.
    virtual void ApplyRecord(TUIMyButton& record);
    virtual void SetValueHook(int value) { (void)value; }
    virtual void SetModeHook(int value) { (void)value; }
    virtual int GetVisualState() const;
    virtual void DrawCaption();

    // Home position, size and the frames as stacked rows of the sheet.
    void SetFrames(int fx, int fy, int fw, int fh, int count);
    void SetCaption(const std::u16string& value);
    void SetButtonListener(TMyButtonListener* value) { buttonListener = value; }
    TMyButtonListener* GetButtonListener() const { return buttonListener; }
    int ParentId() const;
    // The frame drawn for a state: the normal frame when the state's row lies
    // below the sheet.
    UIRect FrameFor(int state) const;

    StaticImage image;
    bool pressed = false;
    bool forcedDown = false;
    bool checkbox = false;
    bool ticked = false;
    UIRect frames[4];
    std::unique_ptr<TSimpleTextImage> caption;
    int captionPressOffset = 0;
    int homeX = 0, homeY = 0;
    bool captionAsHint = false;
    int hintX = 0, hintY = 0;
    int captionOffX = 0, captionOffY = 0;
    UIRect captionRect;
    int captionFlags = 0;
    MoveTween move;
    // Above 0 the button answers only where its drawn frame's alpha reaches
    // it; the sheet then keeps its alpha map (set from the record before the
    // sheet loads).
    float minAlpha = 0.0f;
    int hitWidth = 0, hitHeight = 0;
    float scale = 1.0f;

protected:
    // Loads the button sheet, with its alpha map when shapeAlpha is above 0.
    void LoadSheet(const std::string& name, float shapeAlpha);
    // What every button's drawing depends on; false while it slides.
    bool AddButtonState(::DrawState& state) const;

    TMyButtonListener* buttonListener = nullptr;
};

// Creates a button in the parent and applies the record.
TMyButton* CreateMyButton(TUIMyButton& record, TMyWindow* parentWindow);

class TStandartRegenerateButton : public TMyButton, public TButtonBackListener
{
public:
    explicit TStandartRegenerateButton(TMyWindow* parentWindow = nullptr);

    bool Update(float dt) override;
    void DrawSelf() override;
    bool AddDrawState(::DrawState& state) const override;
    // Pauses or resumes the refill.
    void SetPaused(bool value) override;

    void SetFull();
    void StartRegenerate();
    void SetFill(float value);
    float GetFill() const { return refill.current; }

    Tween refill;
    float refillTime = 10.0f;
    bool notify = false;
    ColorRGBA fillColor{1.0f, 1.0f, 1.0f, 1.0f};
    int insetX = 0, insetY = 0;
};

// The window's child of that name when it is a button, else null.
TMyButton* FindButton(const TMyWindow& window, const char* childName);
