#pragma once
// The palette panel: the picture's colours as a paged grid of numbered
// swatches, four to a row. A click selects an open colour; completed colours
// are marked and can't be selected; the selection moves on when the selected
// colour becomes complete.
#include "engine/draw/Color.h"
#include "engine/draw/DrawObject.h"
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"
#include "gui/WindowEvents.h"

#include <vector>

class DrawState;
struct TilesetRecord;

class TColorTableListener
{
public:
    virtual ~TColorTableListener() = default;
    virtual void OnColorSelected(int index) { (void)index; }
    virtual void OnColorComplete(int index) { (void)index; }
};

class TColorsTableItem : public DrawObject
{
public:
    TColorsTableItem();
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;

    void Select() { selected = true; }
    void Deselect() { selected = false; }
    // Item colour; the number is black on light colours (lightness above
    // 0.5), white otherwise.
    void SetColor(const ColorRGBA& color);
    bool Contains(int px, int py) const;
    // Takes its images from the current tile style (swatch, selection frame,
    // completion mark and an optional tile under the swatch); the classic
    // images stand in for any the style lacks.
    void FollowTileStyle();

    // The style whose images are in use (null: the classic images).
    const TilesetRecord* style = nullptr;
    StaticImage under;
    bool hasUnder = false;
    StaticImage swatch;
    StaticImage numbers;
    StaticImage frame;
    StaticImage completeMark;
    ColorRGBA color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBA numberColor{0.0f, 0.0f, 0.0f, 1.0f};
    int number = 0;
    bool selected = false;
    bool complete = false;
};

class TColorsTableGrid : public DrawObject
{
public:
    TColorsTableGrid();
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    // Adds what Draw depends on; false while the items glide.
    bool AddDrawState(DrawState& state) const;

    // Rebuilds the items for count colours (palette order).
    void Build(const std::vector<ColorRGBA>& colors, int count);
    // Sets the complete marks from the bits and moves the selection on when
    // the selected colour became complete.
    void MarkComplete(const std::vector<bool>& bits);
    // Ends a drag, or selects the clicked open colour (true only then).
    bool OnRelease(const WindowMouseEvent& event);
    // Remembers a press (the board calls it with every press).
    void OnPress(const WindowMouseEvent& event);
    // A drag inside the panel: the items follow the pointer.
    void DragTo(int pointerY);
    void ScrollPages(int delta);
    void SetItemsOffset(int offset);
    void SelectOnly(int index);
    // The first open item after index, else the first open one, else -1.
    int NextFreeColor(int index) const;
    // The selected item, or -1.
    int SelectedIndex() const;
    bool Contains(int px, int py) const;

    TColorTableListener* listener = nullptr;
    std::vector<TColorsTableItem> items;
    StaticImage background;
    int columns = 4;
    int gapX = 2;
    int gapY = 2;
    int itemWidth = 0;
    int itemHeight = 0;
    int rowsPerPage = 1;
    int pageCount = 0;
    int currentPage = 0;
    // The items' vertical offset at rest: minus the panel height per page.
    float committedOffset = 0.0f;
    Tween glide;
    int pressX = 0;
    int pressY = 0;
    bool dragging = false;

private:
    void GlideTo(float from);
};
