/*
 * Lays out numbered colour swatches in pages and lets one unfinished colour be selected. Build
 * needs the panel's position and height set before it, since they fix the rows per page and each
 * swatch's place; scrolling afterwards changes only a vertical offset shared by the swatches. A
 * drag moves that offset directly, a release settles on a page or picks a swatch, and Update
 * glides the offset to its page. MarkComplete moves the selection on when its colour is finished.
 */
#include "game/PalettePanel.h"

#include "engine/draw/DrawState.h"
#include "engine/work/WorkStop.h"
#include "engine/images/Renderer.h"
#include "game/NumberSheet.h"
#include "game/Tilesets.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {
constexpr float kGlideSeconds = 0.2f;
// The classic tile style's images, used where a style names none.
constexpr const char* kClassicSwatch = "textures/tilesets/color";
constexpr const char* kClassicFrame = "textures/tilesets/frame";
constexpr const char* kClassicComplete = "textures/tilesets/complete";

float Quantised(float c)
{
    // Clamped, then cut down to a whole step of 1/255: 0.5 gives 127.5, cut to 127, so 127/255
    // comes back.
    const float v = std::clamp(c, 0.0f, 1.0f);
    return static_cast<float>(static_cast<int>(v * 255.0f)) / 255.0f;
}
} // namespace

TColorsTableItem::TColorsTableItem()
{
    swatch.SetImage(kClassicSwatch);
    numbers.SetImage("textures/gui/gamescreen/numbers");
    frame.SetImage(kClassicFrame);
    completeMark.SetImage(kClassicComplete);
    // The size is taken from the classic swatch, before a style's own goes in, and FollowTileStyle
    // leaves it alone, so a change of style doesn't alter the size Build lays out by.
    width = static_cast<float>(swatch.GetWidth());
    height = static_cast<float>(swatch.GetHeight());
    FollowTileStyle();
}

void TColorsTableItem::FollowTileStyle()
{
    const TilesetRecord* current = GetCurrentTileset();
    // Styles are compared by address, so Draw can call this each time and images are set again
    // only when another style becomes current.
    if (current == style)
        return;
    style = current;
    // Tile types of group 0: swatch, selection frame, completion mark, the
    // tile under the swatch.
    std::string named[4];
    // Entries may be null or have no sprite; when several tiles share a type, the last one with a
    // sprite wins.
    if (current) {
        for (const auto& tile : current->tiles)
            if (tile && tile->group == 0 && tile->type >= 0 && tile->type < 4 && !tile->sprite.empty())
                named[tile->type] = tile->sprite;
    }
    swatch.SetImage(named[0].empty() ? kClassicSwatch : named[0]);
    frame.SetImage(named[1].empty() ? kClassicFrame : named[1]);
    completeMark.SetImage(named[2].empty() ? kClassicComplete : named[2]);
    hasUnder = !named[3].empty();
    if (hasUnder)
        under.SetImage(named[3]);
    else
        under.FreeImage();
}

void TColorsTableItem::SetColor(const ColorRGBA& c)
{
    color = c;
    // The digit is black or white, whichever stands out more against the
    // swatch (contrast of relative luminances).
    auto linear = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    const float luminance = 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
    const float againstWhite = 1.05f / (luminance + 0.05f);
    const float againstBlack = (luminance + 0.05f) / 0.05f;
    // Mid grey 0.5 has a luminance of about 0.21: contrast is about 5.3 against black and 4.0
    // against white, so the digit is black. A tie also gives black.
    numberColor = againstBlack >= againstWhite ? ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f) : ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
}

bool TColorsTableItem::Contains(int px, int py) const
{
    const float left = x + offsetX;
    const float top = y + offsetY;
    // The left and top edges count as inside, the right and bottom ones don't, so swatches that
    // touch never both claim a point. The scroll offset is included, so the test follows the
    // swatch where it is drawn.
    return static_cast<float>(px) >= left && static_cast<float>(py) >= top && static_cast<float>(px) < left + width &&
           static_cast<float>(py) < top + height;
}

void TColorsTableItem::Draw(float parentAlpha)
{
    if (!visible)
        return;
    FollowTileStyle();
    const float left = x + offsetX;
    const float top = y + offsetY;
    if (hasUnder) {
        under.SetPosition(left, top, false);
        under.Draw(parentAlpha);
    }
    swatch.SetPosition(left, top, false);
    swatch.params.color = ColorRGBA(Quantised(color.r), Quantised(color.g), Quantised(color.b), 1.0f);
    swatch.Draw(parentAlpha);

    const TexturePtr sheet = numbers.GetTexture();
    // The digit is left out unless the sheet is ten cells wide and has a row for the number.
    // Number 37 is column 7 of row 3, at 448, 192; a sheet 640 high ends at row 9, so 100 gets no
    // digit.
    if (sheet && number >= 0 && sheet->Width() / kNumberCell >= 10 && number / 10 < sheet->Height() / kNumberCell) {
        numbers.SetSourceRect(static_cast<float>((number % 10) * kNumberCell), static_cast<float>((number / 10) * kNumberCell),
                              static_cast<float>(kNumberCell), static_cast<float>(kNumberCell));
        numbers.SetPosition(left + width / 2.0f, top + height / 2.0f, true);
        // The cell is scaled to 80% of the swatch's width: a swatch 80 wide gives a scale of 1.
        numbers.SetScale(width / static_cast<float>(kNumberCell) * 0.8f);
        numbers.params.color = numberColor;
        numbers.Draw(parentAlpha);
    }
    if (selected) {
        frame.SetPosition(left, top, false);
        frame.Draw(parentAlpha);
    }
    if (complete) {
        completeMark.SetPosition(left, top, false);
        completeMark.Draw(parentAlpha);
    }
}

bool TColorsTableItem::Update(float dt)
{
    (void)dt;
    return false;
}

TColorsTableGrid::TColorsTableGrid()
{
    background.SetImage("textures/gui/gamescreen/colortableback2");
}

bool TColorsTableGrid::Contains(int px, int py) const
{
    return static_cast<float>(px) >= x && static_cast<float>(py) >= y && static_cast<float>(px) < x + width &&
           static_cast<float>(py) < y + height;
}

void TColorsTableGrid::Build(const std::vector<ColorRGBA>& colors, int count)
{
    items.clear();
    count = std::clamp(count, 0, static_cast<int>(colors.size()));
    // Scrolling goes back to the first page before anything can return, so an empty or stopped
    // build leaves no items, no pages and no glide towards an old page.
    glide.SetValue(0.0f);
    glide.running = false;
    committedOffset = 0.0f;
    currentPage = 0;
    pageCount = 0;
    if (count == 0)
        return;
    // A swatch is made with its images looked up: a picture of very many
    // colours takes a while, and work under a stop ends here at its next
    // step with no palette.
    items.reserve(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
        if (WorkStopRequested()) {
            items.clear();
            return;
        }
        items.emplace_back();
    }
    // Swatches may be missing; a page always holds at least one row.
    itemWidth = std::max(static_cast<int>(items.front().width), 1);
    itemHeight = std::max(static_cast<int>(items.front().height), 1);
    const int panelHeight = static_cast<int>(height);
    // The last row needs no gap under it, hence the gap added to the panel's height: a panel of
    // 212 with items of 64 and gaps of 10 holds 222 / 74 = 3 rows, where 212 / 74 would give 2.
    rowsPerPage = std::max(1, (panelHeight + gapY) / (itemHeight + gapY));
    const int perPage = columns * rowsPerPage;
    pageCount = count / perPage + (count % perPage != 0 ? 1 : 0);
    for (int j = 0; j < count; ++j) {
        TColorsTableItem& item = items[static_cast<size_t>(j)];
        item.SetColor(colors[static_cast<size_t>(j)]);
        item.number = j;
        // Every page starts at the top of the panel, one panel height below
        // the page before it.
        const int page = j / perPage;
        // With 5 columns and 2 rows to a page, item 13 is on page 1, in row 0 and column 3.
        const int row = (j % perPage) / columns;
        item.SetPosition(x + static_cast<float>((itemWidth + gapX) * (j % columns)),
                         y + static_cast<float>(page * panelHeight + (itemHeight + gapY) * row), false);
    }
}

void TColorsTableGrid::SetItemsOffset(int offset)
{
    for (TColorsTableItem& item : items)
        item.SetOffset(0.0f, static_cast<float>(offset));
}

void TColorsTableGrid::SelectOnly(int index)
{
    // Only takes selections away: the caller selects the item at index itself. An index of -1
    // clears them all.
    for (size_t i = 0; i < items.size(); ++i) {
        if (static_cast<int>(i) != index)
            items[i].Deselect();
    }
}

int TColorsTableGrid::SelectedIndex() const
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].selected)
            return static_cast<int>(i);
    }
    return -1;
}

int TColorsTableGrid::NextFreeColor(int index) const
{
    const int n = static_cast<int>(items.size());
    auto open = [this](int i) {
        const TColorsTableItem& item = items[static_cast<size_t>(i)];
        return !item.selected && !item.complete;
    };
    // Looks after index first, then again from the start, so the search wraps round. An index of
    // -1 starts at the first colour; -1 comes back when every colour is selected or complete.
    for (int i = std::max(index + 1, 0); i < n; ++i) {
        if (open(i))
            return i;
    }
    for (int i = 0; i < n; ++i) {
        if (open(i))
            return i;
    }
    return -1;
}

void TColorsTableGrid::MarkComplete(const std::vector<bool>& bits)
{
    int last = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        TColorsTableItem& item = items[i];
        // Colours beyond the end of bits count as not complete.
        item.complete = i < bits.size() && bits[i];
        if (item.selected && item.complete) {
            if (listener)
                listener->OnColorComplete(static_cast<int>(i));
            last = static_cast<int>(i);
        }
    }
    if (last < 0)
        return;
    // Searched only after the loop, when every item has its new complete flag; a search inside it
    // could choose a colour that these same bits mark as finished. With none left open, the
    // finished colour stays selected.
    const int next = NextFreeColor(last);
    if (next == -1)
        return;
    SelectOnly(next);
    items[static_cast<size_t>(next)].Select();
    if (listener)
        listener->OnColorSelected(next);
}

void TColorsTableGrid::OnPress(const WindowMouseEvent& event)
{
    pressX = event.x;
    pressY = event.y;
    dragging = false;
}

void TColorsTableGrid::DragTo(int pointerY)
{
    dragging = true;
    // Measured from the press, not from the last move, so committedOffset stays as it was while
    // the pointer is held and rounding doesn't add up over a drag.
    SetItemsOffset(static_cast<int>(committedOffset + static_cast<float>(pressY - pointerY)));
}

void TColorsTableGrid::GlideTo(float from)
{
    // Page n rests at -n times the height, matching the one panel height Build puts between pages:
    // page 2 of a panel 300 high rests at -600.
    glide.Start(from, -height * static_cast<float>(currentPage), kGlideSeconds, true);
}

bool TColorsTableGrid::OnRelease(const WindowMouseEvent& event)
{
    if (dragging) {
        const float moved = static_cast<float>(pressY - event.y);
        SetItemsOffset(static_cast<int>(committedOffset + moved));
        // The items move against the pointer: dragging down by more than
        // half a page shows the next page, up the previous one.
        if (height > 0.0f) {
            // With a height of 300, a press at 100 released at 300 moves -200, and 200 / 300
            // rounds to 1 page on. Exactly half a page turns too, as lround rounds halves away
            // from zero.
            const int pages = static_cast<int>(std::lround(-moved / height));
            currentPage = std::clamp(currentPage + pages, 0, std::max(pageCount - 1, 0));
        }
        // The glide starts where the drag left the items, so they don't jump; when the page hasn't
        // changed, it brings them back.
        GlideTo(committedOffset + moved);
        return false;
    }
    if (!Contains(event.x, event.y))
        return false;
    // Pages before the current one are skipped. Those after it are still searched, but the panel
    // test above has already turned away points outside the panel.
    const size_t start = static_cast<size_t>(columns * rowsPerPage * currentPage);
    for (size_t i = start; i < items.size(); ++i) {
        TColorsTableItem& item = items[i];
        if (!item.visible || !item.Contains(event.x, event.y))
            continue;
        // A click on the selected or a finished colour changes nothing and the listener isn't
        // told; true means that a new colour was selected.
        if (item.selected || item.complete)
            return false;
        item.Select();
        SelectOnly(static_cast<int>(i));
        if (listener)
            listener->OnColorSelected(static_cast<int>(i));
        return true;
    }
    return false;
}

void TColorsTableGrid::ScrollPages(int delta)
{
    currentPage = std::clamp(currentPage + delta, 0, std::max(pageCount - 1, 0));
    // Starts from the offset reached so far, so a second call during a glide carries on from
    // there.
    GlideTo(committedOffset);
}

bool TColorsTableGrid::Update(float dt)
{
    if (glide.running && !glide.done) {
        glide.Update(dt);
        // Kept up to date at each step, because drags and new glides start from this offset.
        committedOffset = glide.current;
        SetItemsOffset(static_cast<int>(committedOffset));
    }
    for (TColorsTableItem& item : items)
        item.Update(dt);
    return false;
}

bool TColorsTableGrid::AddDrawState(DrawState& state) const
{
    AddObjectState(state, *this);
    AddImageState(state, background);
    // The current style is added besides each item's own, because items take up a new style only
    // when drawn: without it, a change of style would not show in the state.
    state.Add(GetCurrentTileset());
    state.Add(items.size());
    for (const TColorsTableItem& item : items) {
        AddObjectState(state, item);
        for (const StaticImage* image : {&item.under, &item.swatch, &item.numbers, &item.frame, &item.completeMark})
            AddImageState(state, *image);
        for (const ColorRGBA* c : {&item.color, &item.numberColor})
            for (float v : {c->r, c->g, c->b, c->a})
                state.Add(v);
        state.Add(item.style);
        state.Add(item.number);
        for (bool v : {item.hasUnder, item.selected, item.complete})
            state.Add(v);
    }
    // False while a glide is under way, since the next Update will move the items again.
    return !(glide.running && !glide.done);
}

void TColorsTableGrid::Draw(float parentAlpha)
{
    if (!visible)
        return;
    background.SetPosition(x, y, false);
    background.Draw(parentAlpha);
    SDL_Renderer* renderer = GetSDLRenderer();
    SDL_Rect old{0, 0, 0, 0};
    bool hadClip = false;
    if (renderer) {
        hadClip = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
        SDL_RenderGetClipRect(renderer, &old);
        SDL_Rect clip{static_cast<int>(x), static_cast<int>(y), std::max(static_cast<int>(width), 1),
                      std::max(static_cast<int>(height), 1)};
        // Within a clip set before (a frame that draws only part of the
        // screen anew); none in common lets nothing through (an empty
        // rectangle would switch clipping off).
        if (hadClip && !SDL_IntersectRect(&clip, &old, &clip))
            clip = SDL_Rect{-100000, -100000, 1, 1};
        SDL_RenderSetClipRect(renderer, &clip);
    }
    // Swatches of every page are drawn, and the clip is what keeps the other pages from showing
    // outside the panel.
    for (TColorsTableItem& item : items)
        item.Draw(parentAlpha);
    // Puts back the clip found at the start; null switches clipping off again when there was none.
    if (renderer)
        SDL_RenderSetClipRect(renderer, hadClip ? &old : nullptr);
}
