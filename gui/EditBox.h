#pragma once
// The single-line text field: a wide text with a blinking caret, a selection
// made by dragging, a horizontal scroll that keeps the caret in view, limits
// on length and width and a one-step undo (Ctrl+Z, again to redo). Its edit
// listener may refuse keys, characters and changes and hears of Enter.
#include "engine/draw/Color.h"
#include "gui/TextWidgets.h"
#include "gui/Window.h"

#include <memory>
#include <string>

class TUIEdit;

class TMyEditWindow : public TMyWindow
{
public:
    enum ColorIndex : int
    {
        kBackColor = 0,
        kOutlineColor = 1,
        kTextColor = 2,
        kHiliteColor = 3,
        kHiliteTextColor = 4,
    };

    explicit TMyEditWindow(TMyWindow* parentWindow = nullptr);
    ~TMyEditWindow() override;

    int GetTypeId() const override { return 15; }

    void ApplyRecord(const TUIEdit& record);

    virtual void HandleInput(int key, int character);
    virtual void SelectWord();
    virtual void SetNarrowText(const std::string& value, bool resetScroll);
    virtual void SetWideText(const std::u16string& value, bool resetScroll);
    virtual bool IsWordChar(int character) const;
    virtual int CaretIndexAt(int px, int py) const;
    virtual void EnsureCaretVisible(bool coarse);

    bool Update(float dt) override;
    void DrawSelf() override;
    void OnMouseDown(const WindowMouseEvent& event) override;
    void OnMouseUp(const WindowMouseEvent& event) override;
    void OnMouseDrag(const WindowMouseEvent& event) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    bool OnKeyDown(const WindowKeyEvent& event) override;
    void OnTextInput(int character) override;

    // Removes characters from the end while the text is wider than the
    // maximum width.
    void TrimToWidth();
    // How far the box is drawn beside its place while it shakes (after a
    // character was refused at a limit), in design units; 0 at rest.
    int ShakeOffset() const;

    void SetEditListener(TMyEditListener* value) { editListener = value; }
    TMyEditListener* GetEditListener() const { return editListener; }
    const std::u16string& GetText() const { return text; }
    bool HasSelection() const { return anchor != -1 && anchor != caret; }
    int TextWidth(const std::u16string& value) const;
    TSimpleTextImage& TextWidget() { return *textWidget; }

    ColorRGBA colors[5];
    std::u16string text;
    bool caretVisible = true;
    int caret = 0;
    int anchor = -1;
    float blinkTimer = 0.0f;
    float blinkPeriod = 1.0f;
    int scroll = 0;
    int maxLength = 10;
    int maxWidth = -1;
    std::u16string undoText;
    int undoCaret = 0;
    int undoAnchor = 0;
    int lastEditIndex = 0;
    bool outline = true;
    // Seconds the box still shakes: a character that would pass the
    // maximum length or width is refused this way, the caret staying put.
    float shakeLeft = 0.0f;
    // Played when a character is refused at a limit (none when empty).
    std::string refusedSound;

private:
    int WidthOf(int from, int to) const;

    TMyEditListener* editListener = nullptr;
    std::unique_ptr<TSimpleTextImage> textWidget;
    // The first half of a character typed as two UTF-16 units.
    int pendingHighSurrogate = 0;
};

TMyEditWindow* CreateEditWindow(const TUIEdit& record, TMyWindow* parentWindow);
