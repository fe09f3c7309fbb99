/*
 * Text labels that hold UTF-16 text and paint it with a bitmap font. A record fills in the font,
 * colours, box and text key, and RefreshTexts turns the key into the shown text, so the key has to
 * be set first. DrawSelf works out the place in the box and either draws one line or hands over to
 * DrawWrapped, which also serves as the measuring pass for vertical centring. The selectable entry
 * reuses this drawing, paints its background and frame beneath it and swaps the colour field
 * itself on hover.
 */
#include "gui/TextWidgets.h"

#include "engine/draw/Cursors.h"
#include "engine/draw/DrawState.h"
#include "engine/images/Renderer.h"
#include "engine/text/Terms.h"
#include "engine/text/Utf.h"
#include "gui/fonts/FontTable.h"
#include "gui/ui/UITextRecords.h"

#include <algorithm>
#include <climits>

namespace {
// Turns a colour component into 0..255 by cutting off the fraction: 0.5 gives 127.5 and so 127.
// The negated test also sends NaN to 0, which a plain v <= 0 would let through to the integer
// cast.
int Byte(float component)
{
    const float v = component * 255.0f;
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : static_cast<int>(v);
}
} // namespace

TSimpleTextImage::TSimpleTextImage()
{
    w = 300;
    h = 30;
}

TSimpleTextImage::TSimpleTextImage(TMyWindow* parentWindow) : TMyWindow(parentWindow)
{
    w = 300;
    h = 30;
}

TSimpleTextImage* CreateSimpleTextImage(const TUIText& record, TMyWindow* parentWindow)
{
    auto* label = new TSimpleTextImage(parentWindow);
    label->ApplyRecord(record);
    return label;
}

void TSimpleTextImage::ApplyRecord(const TUIText& record)
{
    valign = record.mVAlign;
    halign = record.mHAlign;
    w = record.mW;
    h = record.mH;
    SetPosition(record.mX, record.mY);
    SetFont(record.mFont);
    alignment = record.mFlags;
    color = record.mColor;
    // A plain text record has no hover, selection or wrap values of its own.
    hoverColor = record.mColor;
    customColor = record.mColor;
    wrap = false;
    // Only an image-text record carries these three values; for it they replace the defaults set
    // just above.
    if (const auto* imageText = dynamic_cast<const TUIImageText*>(&record)) {
        hoverColor = imageText->mOverColor;
        customColor = imageText->mSelectedColor;
        wrap = imageText->mWrapped;
    }
    textKey = record.mText;
    RefreshTexts();
    id = record.mId;
    name = record.mName;
    handCursor = record.mDoFinger;
}

// The key is kept, so a later RefreshTexts replaces this string with the key's text again.
void TSimpleTextImage::SetText(const std::string& utf8)
{
    text = Utf8ToUtf16(utf8);
}

void TSimpleTextImage::SetTextKey(const std::string& key)
{
    textKey = key;
    RefreshTexts();
}

void TSimpleTextImage::SetFont(const std::string& fontId)
{
    font = GetFontTable()->Find(fontId);
}

void TSimpleTextImage::RefreshTexts()
{
    text = TTerms::Instance()->GetWText(textKey);
}

unsigned int TSimpleTextImage::CurrentARGB() const
{
    const ColorRGBA& c = useCustomColor ? customColor : (hover ? hoverColor : color);
    return FontARGB(Byte(c.r), Byte(c.g), Byte(c.b), Byte(GetParentAlpha() * alpha));
}

void TSimpleTextImage::AddTextState(DrawState& state) const
{
    state.Add(font);
    state.Add(text);
    state.Add(CurrentARGB());
    state.Add(alignment);
    state.Add(wrap);
}

bool TSimpleTextImage::AddDrawState(DrawState& state) const
{
    // A derived class gets false here, because its drawing may depend on more than the text state.
    if (!IsOwnClass<TSimpleTextImage>())
        return false;
    AddTextState(state);
    return true;
}

void TSimpleTextImage::DrawSelf()
{
    if (text.empty() || !font || !visible)
        return;
    font->EnsurePrepared();
    int dx = 0;
    if (alignment == kAlignCentre)
        dx = (w - font->StringWidthW(text)) / 2;
    else if (alignment == kAlignRight)
        dx = w - font->StringWidthW(text);
    // Wrapped text is centred as a block, a single line by its ascent: with h 30, a block 20 high
    // starts at 4, and an ascent of 12 gives 20.
    const long long middle = wrap ? (static_cast<long long>(h) - MeasureWrapped(w, text)) / 2 - 1
                                  : (static_cast<long long>(font->GetAscent()) + h) / 2 - 1;
    const int dy = static_cast<int>(std::clamp<long long>(middle, INT_MIN, INT_MAX));
    const unsigned int argb = CurrentARGB();
    const int left = static_cast<int>(static_cast<float>(x) + drawOffsetX);
    if (!wrap) {
        font->DrawStringW(static_cast<int>(static_cast<float>(x) + drawOffsetX + static_cast<float>(dx)),
                          static_cast<int>(static_cast<float>(y) + drawOffsetY + static_cast<float>(dy)), text,
                          argb, 0);
        return;
    }
    // dx is left out here because each wrapped line has its own width and is aligned by
    // DrawTextSegment.
    DrawWrapped(left, static_cast<int>(static_cast<float>(y) + drawOffsetY + static_cast<float>(dy)), w, h, text,
                argb, alignment);
}

// A piece that runs past the end is cut to the text: of 10 characters, from 8 with count 5 covers
// the last 2. Alignment shifts px by the free width, which may be negative: a piece 120 wide
// centred in 100 starts 10 to the left of px.
int TSimpleTextImage::DrawTextSegment(const std::u16string& value, int px, int py, unsigned int argb, int width,
                                      int align, bool draw, int from, int count)
{
    if (!font)
        return 0;
    const int length = static_cast<int>(value.size());
    from = std::clamp(from, 0, length);
    if (count < 0 || from + count > length)
        count = length - from;
    const std::u16string part = value.substr(static_cast<size_t>(from), static_cast<size_t>(count));
    const int partWidth = font->StringWidthW(part);
    if (draw) {
        if (align == kAlignCentre)
            px += (width - partWidth) / 2;
        else if (align == kAlignRight)
            px += width - partWidth;
        font->DrawStringW(px, py, part, argb, 0);
    }
    return partWidth;
}

// Greedy line breaking: widths are added up until a character overflows rw, the line is ended at
// its last space, and scanning restarts at the next line's first character. With characters 10
// wide, no kerning and rw 35, "ab cd" overflows at c with 40, so "ab" and "cd" become the lines.
int TSimpleTextImage::DrawWrapped(int rx, int ry, int rw, int rh, const std::u16string& value, unsigned int argb,
                                  int align, bool draw)
{
    (void)rh;
    if (!font)
        return 0;
    font->EnsurePrepared();
    const int n = static_cast<int>(value.size());
    // The font's metrics are held small, but a long text has many lines:
    // their places add up in a wider type and are drawn held within int.
    long long lineY = static_cast<long long>(font->GetAscent()) - font->GetAscentPadding();
    const long long step = static_cast<long long>(font->GetHeight()) + font->GetLineSpacingOffset();
    const auto lineTop = [&]() { return static_cast<int>(std::clamp<long long>(ry + lineY, INT_MIN, INT_MAX)); };
    int lineStart = 0;
    int lastSpace = -1;
    int sum = 0;
    char16_t previous = 0;
    int i = 0;
    while (i < n) {
        const char16_t c = value[static_cast<size_t>(i)];
        bool lineFeed = false;
        if (c == u' ') {
            lastSpace = i;
        } else if (c == u'\n') {
            // A line feed acts as a space that overflows, which forces the break below at this
            // very position.
            lastSpace = i;
            sum = rw + 1;
            lineFeed = true;
        }
        if (!lineFeed) {
            sum += font->CharWidthKernW(c, previous);
            previous = c;
        }
        if (sum <= rw) {
            ++i;
            continue;
        }
        int end = 0;
        int next = 0;
        // A word longer than the line has no space to break at and is cut before the overflowing
        // character. At least one character is taken, or an rw narrower than a glyph would keep
        // the loop on the same spot forever.
        if (lastSpace < lineStart) {
            end = std::max(i, lineStart + 1);
            next = end;
        } else {
            end = lastSpace;
            next = lastSpace + 1;
            // Spaces after a soft break are dropped; after a line feed they stay as the next
            // line's indent.
            if (!lineFeed)
                while (next < n && value[static_cast<size_t>(next)] == u' ')
                    ++next;
        }
        DrawTextSegment(value, rx, lineTop(), argb, rw, align, draw, lineStart, end - lineStart);
        lineY += step;
        sum = 0;
        previous = 0;
        lastSpace = -1;
        lineStart = next;
        i = next;
    }
    // The rest after the last break. A text ending in a line feed has none, so no empty line is
    // counted for it.
    if (lineStart < n) {
        DrawTextSegment(value, rx, lineTop(), argb, rw, align, draw, lineStart, -1);
        lineY += step;
    }
    // lineY is one step past the last line here. With height 20, ascent 15, padding 2 and step 21,
    // three lines leave it at 76, and 20 - 15 + 76 - 21 = 60.
    const long long height = static_cast<long long>(font->GetHeight()) - font->GetAscent() + lineY - step;
    return static_cast<int>(std::clamp<long long>(height, INT_MIN, INT_MAX));
}

int TSimpleTextImage::MeasureWrapped(int width, const std::u16string& value)
{
    return DrawWrapped(0, 0, width, 0, value, 0, kAlignLeft, false);
}

void TSimpleTextImage::OnMouseEnter()
{
    TMyWindow::OnMouseEnter();
    if (handCursor)
        TGameCursors::Instance()->SetCursor("handspot");
}

void TSimpleTextImage::OnMouseLeave()
{
    if (handCursor)
        TGameCursors::Instance()->SetDefault();
    TMyWindow::OnMouseLeave();
}

// ---- TSimpleTextSelected ----------------------------------------------------

TSimpleTextSelected* CreateSimpleTextSelected(const TUITextSelected& record, TMyWindow* parentWindow)
{
    auto* entry = new TSimpleTextSelected(parentWindow);
    entry->ApplySelectedRecord(record);
    return entry;
}

void TSimpleTextSelected::ApplySelectedRecord(const TUITextSelected& record)
{
    // This comes first because it also sets hoverColor, which the entry's own value then replaces.
    ApplyRecord(record);
    hoverColor = record.mItemOverColor;
    backColor = record.mItemBackColor;
    selectedColor = record.mItemSelectedColor;
    // Keeps the normal colour for OnMouseLeave, as color is overwritten while the pointer is over
    // the entry.
    leaveColor = record.mColor;
    frameColor = record.mItemFrameColor;
}

// The base handler is not called, so the hand cursor is not set for entries.
void TSimpleTextSelected::OnMouseEnter()
{
    if (!selected)
        color = hoverColor;
}

void TSimpleTextSelected::OnMouseLeave()
{
    if (!selected)
        color = leaveColor;
}

unsigned int TSimpleTextSelected::CurrentARGB() const
{
    const ColorRGBA& c = useCustomColor ? customColor : color;
    return FontARGB(Byte(c.r), Byte(c.g), Byte(c.b), Byte(GetParentAlpha() * alpha));
}

bool TSimpleTextSelected::AddDrawState(DrawState& state) const
{
    if (!IsOwnClass<TSimpleTextSelected>())
        return false;
    AddTextState(state);
    // hoverColor is not added: on hover it is copied into color, which reaches the state through
    // CurrentARGB.
    for (const ColorRGBA* c : {&backColor, &frameColor, &selectedColor, &leaveColor})
        for (float v : {c->r, c->g, c->b, c->a})
            state.Add(v);
    state.Add(selected);
    return true;
}

void TSimpleTextSelected::DrawSelf()
{
    const int left = static_cast<int>(static_cast<float>(x) + drawOffsetX);
    const int top = static_cast<int>(static_cast<float>(y) + drawOffsetY);
    // Painted from back to front: background, frame, text. The background needs the selection; the
    // frame depends only on its alpha.
    if (selected && backColor.a != 0.0f) {
        if (Renderer* renderer = GetRenderer())
            renderer->FillRect({left, top, w, h}, backColor);
    }
    if (frameColor.a != 0.0f)
        DrawRectFrame(left, top, w, h, frameColor);
    TSimpleTextImage::DrawSelf();
}

std::unique_ptr<TSimpleTextImage> MakeCaption(const std::string& fontId, const std::string& textKey, int width,
                                              int height, int alignment, const ColorRGBA& color)
{
    auto caption = std::make_unique<TSimpleTextImage>();
    caption->SetFont(fontId);
    caption->SetTextKey(textKey);
    caption->w = width;
    caption->h = height;
    caption->alignment = alignment;
    caption->color = color;
    // The default hover colour is white and would otherwise show under the pointer.
    caption->hoverColor = color;
    return caption;
}
