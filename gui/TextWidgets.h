#pragma once
// Text labels: one text drawn with a bitmap font inside the widget's
// rectangle, on one line or word-wrapped, normally the localised text of a
// key of the text table.
#include "engine/draw/Color.h"
#include "gui/Window.h"

#include <memory>
#include <string>

class ImageFont;
class TUIText;
class TUITextSelected;

class TSimpleTextImage : public TMyWindow
{
public:
    enum Alignment : int
    {
        kAlignCentre = 0,
        kAlignRight = 1,
        kAlignLeft = 2,
    };

    // 300 x 30, no parent.
    TSimpleTextImage();
    explicit TSimpleTextImage(TMyWindow* parentWindow);
    TSimpleTextImage(const TSimpleTextImage& other) = default;

    int GetTypeId() const override { return 4; }

    // From a text or image-text record.
    virtual void ApplyRecord(const TUIText& record);
    // The shown text becomes the UTF-8 string; the key stays.
    void SetText(const std::string& utf8);
    void SetWideText(const std::u16string& value) { text = value; }
    void SetTextKey(const std::string& key);
    void ClearTextKey() { SetTextKey(""); }
    // The font of that id, or none when the table lacks it.
    void SetFont(const std::string& fontId);
    void SetFontPtr(ImageFont* value) { font = value; }
    ImageFont* GetFont() const { return font; }

    void RefreshTexts() override;
    void DrawSelf() override;
    bool AddDrawState(DrawState& state) const override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

    // Lays the text out in lines no wider than the rectangle and draws each
    // line; answers the height of the laid-out text.
    int DrawWrapped(int rx, int ry, int rw, int rh, const std::u16string& value, unsigned int argb,
                    int align, bool draw = true);
    // Draws [from, from + count) (to the end for a negative count) aligned in
    // width; answers its width.
    int DrawTextSegment(const std::u16string& value, int px, int py, unsigned int argb, int width, int align,
                        bool draw, int from, int count);
    // The height DrawWrapped gives for that width, without drawing.
    int MeasureWrapped(int width, const std::u16string& value);
    // The colour the text is drawn in now, as ARGB.
    virtual unsigned int CurrentARGB() const;

    ImageFont* font = nullptr;
    std::string textKey;
    std::u16string text;
    ColorRGBA color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBA hoverColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBA customColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool useCustomColor = false;
    int alignment = kAlignCentre;
    bool wrap = false;

protected:
    // What every label's drawing depends on.
    void AddTextState(DrawState& state) const;
};

// Creates a label in the parent (when given) and applies the record.
TSimpleTextImage* CreateSimpleTextImage(const TUIText& record, TMyWindow* parentWindow);

// A widget's own caption (no parent): the font and the localised text of the
// key in a box of the given size, one colour for normal and hover.
std::unique_ptr<TSimpleTextImage> MakeCaption(const std::string& fontId, const std::string& textKey, int width,
                                              int height, int alignment, const ColorRGBA& color);

// A selectable list entry: a background and a frame while selected, and
// colour changes on hover that stop while it is selected.
class TSimpleTextSelected : public TSimpleTextImage
{
public:
    TSimpleTextSelected() = default;
    explicit TSimpleTextSelected(TMyWindow* parentWindow) : TSimpleTextImage(parentWindow) {}

    void ApplySelectedRecord(const TUITextSelected& record);
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void DrawSelf() override;
    bool AddDrawState(DrawState& state) const override;
    // The entry's own colour (it changes the colour itself on hover).
    unsigned int CurrentARGB() const override;

    ColorRGBA backColor;
    ColorRGBA frameColor;
    ColorRGBA selectedColor;
    ColorRGBA leaveColor;
    bool selected = false;
};

TSimpleTextSelected* CreateSimpleTextSelected(const TUITextSelected& record, TMyWindow* parentWindow);
