/*
 * Edits, scrolls and draws one line of UTF-16 text. Keys and typed characters pass the listener's
 * filters and meet in HandleInput, which changes the text, applies the limits, brings the caret
 * into view, asks the listener to accept the result and keeps the undo state. Mouse presses and
 * drags set caret and anchor through CaretIndexAt. These two and scroll are indexes into text in
 * 16-bit units, and an anchor of -1 means no selection. DrawSelf hands the part of the text from
 * scroll onward to an inner text widget.
 */
#include "gui/EditBox.h"

#include "engine/draw/Angles.h"
#include "engine/draw/Cursors.h"
#include "engine/app/EngineGlobals.h"
#include "engine/images/Renderer.h"
#include "engine/text/Terms.h"
#include "gui/UiSound.h"
#include "gui/fonts/ImageFont.h"
#include "gui/ui/UITextRecords.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kUndoKeyCharacter = 26; // Ctrl+Z as a character
// Drawing and CaretIndexAt both use this inset, so clicks land on the characters seen. The w - 8
// limits below leave the same 4 units free on the right; change them together.
constexpr int kTextInset = 4;
// A refused character shakes the box: a few swings that die away.
constexpr float kShakeSeconds = 0.3f;
constexpr float kShakeSwings = 3.0f;
constexpr float kShakeReach = 5.0f;

// Characters above 0xFFFF become a surrogate pair: 0x1F600 leaves v = 0xF600, which gives 0xD83D
// and 0xDE00. The result is then two units long, and callers must move the caret by its size.
std::u16string EncodeCharacter(int character)
{
    if (character > 0xFFFF && character <= 0x10FFFF) {
        const int v = character - 0x10000;
        return std::u16string{static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
    }
    return std::u16string(1, static_cast<char16_t>(character));
}

// Takes design coordinates and adds the global offset itself, so callers must not add it. Without
// a renderer nothing is drawn.
void FillDesignRect(int x, int y, int w, int h, const ColorRGBA& color)
{
    if (Renderer* renderer = GetRenderer()) {
        const EngineGlobals& g = Globals();
        renderer->FillRect(IntRect{x + static_cast<int>(g.offsetx), y + static_cast<int>(g.offsety), w, h}, color);
    }
}
} // namespace

TMyEditWindow::TMyEditWindow(TMyWindow* parentWindow)
    : TMyWindow(parentWindow)
    , textWidget(std::make_unique<TSimpleTextImage>())
{
    w = 300;
    h = 100;
    textWidget->SetFont("default");
    textWidget->alignment = TSimpleTextImage::kAlignLeft;
    textWidget->w = w;
    textWidget->h = h;
}

TMyEditWindow::~TMyEditWindow() = default;

TMyEditWindow* CreateEditWindow(const TUIEdit& record, TMyWindow* parentWindow)
{
    auto* edit = new TMyEditWindow(parentWindow);
    edit->ApplyRecord(record);
    return edit;
}

// Copies the values without keeping the record. The limits aren't part of it: maxLength and
// maxWidth keep what they had, 10 and no limit by default.
void TMyEditWindow::ApplyRecord(const TUIEdit& record)
{
    x = record.mX;
    y = record.mY;
    w = record.mW;
    h = record.mH;
    textWidget->x = record.mX;
    textWidget->y = record.mY;
    textWidget->SetFont(record.mFont);
    textWidget->w = record.mW;
    textWidget->h = record.mH;
    textWidget->alignment = record.mFlags;
    textWidget->color = record.mTextColor;
    id = record.mId;
    name = record.mName;
    handCursor = record.mDoFinger;
    outline = record.mDrawOutline;
    colors[kBackColor] = record.mBackColor;
    colors[kOutlineColor] = record.mOutlineColor;
    colors[kTextColor] = record.mTextColor;
    colors[kHiliteColor] = record.mHiliteColor;
    colors[kHiliteTextColor] = record.mHiliteTextColor;
}

// Without a font every text measures 0, and HandleInput then takes no typed characters, since it
// demands a width of at least 1.
int TMyEditWindow::TextWidth(const std::u16string& value) const
{
    ImageFont* font = textWidget->GetFont();
    return font && !value.empty() ? font->StringWidthW(value) : 0;
}

// Out-of-range indexes are clamped and an end before the start measures 0; DrawSelf relies on this
// for a selection scrolled out of view.
int TMyEditWindow::WidthOf(int from, int to) const
{
    const int n = static_cast<int>(text.size());
    from = std::clamp(from, 0, n);
    to = std::clamp(to, from, n);
    return TextWidth(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

// Takes either a key or a character, the other being 0. The old text, caret and anchor are saved
// first, since a limit or the listener may still turn the edit down. The branches only edit and
// set flags; limits, caret range, selection, listener and undo are settled once at the end for all
// of them.
void TMyEditWindow::HandleInput(int key, int character)
{
    const std::u16string oldText = text;
    const int oldCaret = caret;
    const int oldAnchor = anchor;
    bool newUndoStep = false;
    bool dropSelection = true;
    bool refused = false;

    // Works whichever way the selection was made: anchor 5 and caret 2 remove three units from
    // index 2. The anchor is left for dropSelection to clear below.
    auto eraseSelection = [&] {
        const int from = std::min(anchor, caret);
        const int to = std::max(anchor, caret);
        text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
        caret = from;
        newUndoStep = true;
    };

    // Swapping, rather than copying, makes a second Ctrl+Z redo. newUndoStep stays false, or the
    // state just swapped out would be overwritten at the end.
    if (character == kUndoKeyCharacter) {
        std::swap(text, undoText);
        std::swap(caret, undoCaret);
        std::swap(anchor, undoAnchor);
        lastEditIndex = -1;
        dropSelection = false;
    } else if (key == SDLK_BACKSPACE) {
        if (!text.empty()) {
            if (HasSelection()) {
                eraseSelection();
            } else {
                if (caret > 0) {
                    text.erase(static_cast<size_t>(caret - 1), 1);
                    --caret;
                }
                // Successive backspaces share one undo step. At caret 5 the character at index 4
                // goes and lastEditIndex becomes 3; the next press finds caret 4 = 3 + 1 and joins
                // the run.
                newUndoStep = oldCaret != lastEditIndex + 1;
                lastEditIndex = oldCaret - 2;
            }
        }
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        // The listener gets the text as it stands. The code then runs on to the end, so the
        // selection is dropped and OnEditChange is called as well.
        if (editListener)
            editListener->OnEditEnter(id, text);
    } else if (key == SDLK_DELETE) {
        if (!text.empty()) {
            if (HasSelection()) {
                eraseSelection();
            } else {
                if (caret < static_cast<int>(text.size()))
                    text.erase(static_cast<size_t>(caret), 1);
                // Delete leaves the caret where it is, so a run continues for as long as the caret
                // equals lastEditIndex.
                newUndoStep = caret != lastEditIndex;
                lastEditIndex = caret;
            }
        }
    } else if (key == SDLK_HOME) {
        caret = 0;
    } else if (key == SDLK_END) {
        caret = static_cast<int>(text.size());
    } else if (key == SDLK_RIGHT) {
        // With a selection, an arrow only jumps to that end of it. Otherwise the caret may step
        // one past the text here, and the clamp below brings it back.
        caret = HasSelection() ? std::max(anchor, caret) : caret + 1;
    } else if (key == SDLK_LEFT) {
        caret = HasSelection() ? std::min(anchor, caret) : caret - 1;
    } else {
        // Keys that type nothing arrive with character 0, measure 0 and end here with the
        // selection kept. The filter is asked here too because HandleInput can be called without
        // going through OnTextInput.
        const std::u16string typed = character > 0 ? EncodeCharacter(character) : std::u16string();
        if (TextWidth(typed) < 1 || (editListener && !editListener->FilterEditChar(id, character))) {
            dropSelection = false;
        } else {
            const int units = static_cast<int>(typed.size());
            if (HasSelection()) {
                const int from = std::min(anchor, caret);
                text.replace(static_cast<size_t>(from), static_cast<size_t>(std::max(anchor, caret) - from), typed);
                caret = from + units;
                newUndoStep = true;
            } else {
                caret = std::clamp(caret, 0, static_cast<int>(text.size()));
                text.insert(static_cast<size_t>(caret), typed);
                // Typing goes on in the same undo step while each character follows the last. In a
                // new, empty box "a" at caret 0 starts a step, as lastEditIndex + 1 is 1; "b" at
                // caret 1 joins it, and one Ctrl+Z removes both.
                newUndoStep = caret != lastEditIndex + 1;
                lastEditIndex = caret;
                caret += units;
            }
            anchor = -1;
            // What was just typed must fit; the text already there stays.
            const bool tooLong = maxLength != -1 && static_cast<int>(text.size()) > maxLength;
            // The limits are switched off differently: maxLength by -1 alone, so 0 admits nothing,
            // but maxWidth by 0 or any negative value.
            const bool tooWide = maxWidth > 0 && TextWidth(text) > maxWidth;
            if (tooLong || tooWide) {
                text = oldText;
                caret = oldCaret;
                anchor = oldAnchor;
                refused = true;
                dropSelection = false;
                // The player sees (and hears) that the box is full.
                shakeLeft = kShakeSeconds;
                PlayUiSound(refusedSound);
            } else {
                // Scrolling by single characters first keeps typing at the right edge smooth; the
                // coarse call below then finds the caret already in view.
                EnsureCaretVisible(false);
            }
        }
    }

    // SetWideText doesn't check the limits, so a text set too long is cut here at the next input,
    // even if that is just an arrow key.
    if (maxLength != -1 && static_cast<int>(text.size()) > maxLength)
        text.resize(static_cast<size_t>(maxLength));
    TrimToWidth();

    caret = std::clamp(caret, 0, static_cast<int>(text.size()));
    if (caret != oldCaret) {
        blinkTimer = 0.0f;
        caretVisible = true;
    }
    // Must follow the clamp, since scrolling is worked out from the caret.
    EnsureCaretVisible(true);
    if (dropSelection || anchor == caret)
        anchor = -1;
    // A refused character changed nothing, so the listener isn't asked and the undo state stays.
    if (refused)
        return;

    // Asked after every input that wasn't refused, even if the text is the same. The undo state is
    // stored only once the change is accepted, and holds what was there before the first edit of a
    // run.
    if (editListener && !editListener->OnEditChange(id, text)) {
        text = oldText;
        caret = oldCaret;
        anchor = oldAnchor;
    } else if (newUndoStep) {
        undoText = oldText;
        undoCaret = oldCaret;
        undoAnchor = oldAnchor;
    }
}

// Widens from the caret both ways, then takes one more character after the word: in "one two" with
// the caret at 1, anchor becomes 0 and caret 4, selecting "one " with its space. At the end of the
// text nothing happens.
void TMyEditWindow::SelectWord()
{
    const int n = static_cast<int>(text.size());
    if (caret >= n)
        return;
    anchor = caret;
    while (anchor > 0 && IsWordChar(text[static_cast<size_t>(anchor - 1)]))
        --anchor;
    while (caret < n && IsWordChar(text[static_cast<size_t>(caret)]))
        ++caret;
    if (caret < n)
        ++caret;
}

void TMyEditWindow::SetNarrowText(const std::string& value, bool resetScroll)
{
    SetWideText(TTerms::Instance()->ToWide(value), resetScroll);
}

// Leaves the whole text selected, so the next typed character replaces it; an empty text has
// anchor equal to caret and so no selection. The listener isn't told and no undo step is stored.
// With resetScroll the start stays in view although the caret is at the end.
void TMyEditWindow::SetWideText(const std::u16string& value, bool resetScroll)
{
    text = value;
    caret = static_cast<int>(text.size());
    anchor = 0;
    if (resetScroll)
        scroll = 0;
    else
        EnsureCaretVisible(true);
}

// Only ASCII letters and digits and the underscore count, so an accented letter ends a word.
bool TMyEditWindow::IsWordChar(int character) const
{
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
           (character >= '0' && character <= '9') || character == '_';
}

// px counts from the box's left edge. The middles rise with i, so the last one passed wins: with
// characters 10 wide and no scroll they lie at 10 and 20, so px 19 gives index 1 and px 20 gives
// 2.
int TMyEditWindow::CaretIndexAt(int px, int py) const
{
    (void)py;
    // A point left of the first shown character's middle puts the caret
    // before that character, wherever the field is scrolled to.
    int result = std::min(scroll, static_cast<int>(text.size()));
    for (int i = scroll; i < static_cast<int>(text.size()); ++i) {
        const int w1 = WidthOf(scroll, i);
        const int w2 = WidthOf(scroll, i + 1);
        if (px >= (w1 + w2) / 2 + kTextInset + 1)
            result = i + 1;
    }
    return result;
}

void TMyEditWindow::EnsureCaretVisible(bool coarse)
{
    // With w at 8 or less the second loop's condition would hold even for a caret right at the
    // scroll position.
    if (w < 9)
        return;
    // The coarse step jumps ten characters, so that moving on past an edge doesn't scroll at each
    // key: scroll 12 with the caret at 11 goes to 2.
    const int step = coarse ? 10 : 1;
    const int n = static_cast<int>(text.size());
    while (scroll > caret)
        scroll = std::max(0, scroll - step);
    while (WidthOf(0, caret) - WidthOf(0, scroll) >= w - 8) {
        const int next = std::min(scroll + step, std::max(0, n - 1));
        // A character wider than the field can't be scrolled past: stop.
        if (next <= scroll)
            break;
        scroll = next;
    }
}

int TMyEditWindow::ShakeOffset() const
{
    if (shakeLeft <= 0.0f)
        return 0;
    const float done = 1.0f - shakeLeft / kShakeSeconds;
    const float swing = std::cos(done * kShakeSwings * kFullTurn);
    return static_cast<int>(std::lround(kShakeReach * (1.0f - done) * swing));
}

// Doesn't touch the caret, which may end up past the text; HandleInput clamps it afterwards, and
// other callers need to do the same.
void TMyEditWindow::TrimToWidth()
{
    while (maxWidth > 0 && !text.empty() && TextWidth(text) > maxWidth)
        text.pop_back();
}

bool TMyEditWindow::Update(float dt)
{
    const bool result = TMyWindow::Update(dt);
    shakeLeft = std::max(0.0f, shakeLeft - dt);
    blinkTimer += dt;
    // The period is the time shown or hidden, not the full cycle. HandleInput restarts it when the
    // caret moves, so the caret stays visible while typing.
    if (blinkTimer >= blinkPeriod) {
        blinkTimer = 0.0f;
        caretVisible = !caretVisible;
    }
    return result;
}

// The order matters: background, selection, text, caret, outline, each painted over the ones
// before. The shake shifts all of them but leaves x and y alone, so clicks aren't affected.
void TMyEditWindow::DrawSelf()
{
    const int shake = ShakeOffset();
    const int X = static_cast<int>(static_cast<float>(x) + drawOffsetX) + shake;
    const int Y = static_cast<int>(static_cast<float>(y) + drawOffsetY);
    if (colors[kBackColor].a > 0.0f)
        FillDesignRect(X, Y, w, h, colors[kBackColor]);
    if (HasSelection()) {
        // A selection that begins left of the view is cut to its visible part: with scroll 3,
        // anchor 1 and caret 6 the highlight runs from 3 to 6. One wholly to the left has left
        // equal to right and isn't drawn.
        const int from = std::max(std::min(anchor, caret), scroll);
        const int to = std::max(anchor, caret);
        const int left = std::clamp(WidthOf(scroll, from), 0, std::max(0, w - 8));
        const int right = std::clamp(WidthOf(scroll, to), 0, std::max(0, w - 8));
        if (right > left)
            FillDesignRect(X + left + kTextInset, Y + 5, right - left, h - 10, colors[kHiliteColor]);
    }

    // The start is limited to the text's size because substr throws beyond it, which could happen
    // after a shorter text was set.
    const std::u16string shown = text.substr(static_cast<size_t>(std::min(scroll, static_cast<int>(text.size()))));
    textWidget->SetWideText(shown);
    textWidget->color = colors[kTextColor];
    textWidget->SetDrawOffset(drawOffsetX + static_cast<float>(kTextInset + shake), drawOffsetY);
    textWidget->x = x;
    textWidget->y = y;
    textWidget->Draw();

    if (caretVisible) {
        const int c = std::clamp(WidthOf(0, caret) - WidthOf(0, scroll), 0, std::max(0, w - 8));
        if (Y + 5 > 0)
            FillDesignRect(X + c + kTextInset, Y + 5, 1, h - 10, colors[kOutlineColor]);
    }

    if (outline) {
        FillDesignRect(X, Y, w, 1, colors[kOutlineColor]);
        // The bottom and right lines lie just past the box, at Y + h and X + w, so the outline
        // covers one unit more than w and h.
        FillDesignRect(X, Y + h, w, 1, colors[kOutlineColor]);
        FillDesignRect(X, Y, 1, h, colors[kOutlineColor]);
        FillDesignRect(X + w, Y, 1, h, colors[kOutlineColor]);
    }
}

void TMyEditWindow::OnMouseDown(const WindowMouseEvent& event)
{
    TMyWindow::OnMouseDown(event);
    // A press only places the caret. The anchor is set by the first drag, from the caret left
    // here, so a plain click selects nothing.
    anchor = -1;
    caret = CaretIndexAt(event.x, event.y);
    EnsureCaretVisible(false);
}

void TMyEditWindow::OnMouseDrag(const WindowMouseEvent& event)
{
    if (anchor == -1)
        anchor = caret;
    caret = CaretIndexAt(event.x, event.y);
    EnsureCaretVisible(false);
}

void TMyEditWindow::OnMouseUp(const WindowMouseEvent& event)
{
    TMyWindow::OnMouseUp(event);
    // A drag that came back to its start leaves no selection.
    if (anchor == caret)
        anchor = -1;
}

void TMyEditWindow::OnMouseEnter()
{
    TMyWindow::OnMouseEnter();
    TGameCursors::Instance()->SetCursor("text");
}

void TMyEditWindow::OnMouseLeave()
{
    TMyWindow::OnMouseLeave();
    TGameCursors::Instance()->SetDefault();
}

bool TMyEditWindow::OnKeyDown(const WindowKeyEvent& event)
{
    // Text input carries no control characters: Ctrl+Z comes as a key.
    if (event.key == SDLK_z && (event.mods & KMOD_CTRL) != 0) {
        // Undo is handled before the key filter, so FilterEditKey isn't asked about it;
        // OnEditChange still is.
        HandleInput(0, kUndoKeyCharacter);
        return true;
    }
    // A key the listener refuses is still reported as handled.
    if (!editListener || editListener->FilterEditKey(id, event.key))
        HandleInput(event.key, 0);
    return true;
}

void TMyEditWindow::OnTextInput(int character)
{
    // A character beyond the 16-bit range arrives as two units; the pair is
    // put together before it goes anywhere.
    if (character >= 0xD800 && character <= 0xDBFF) {
        pendingHighSurrogate = character;
        return;
    }
    if (character >= 0xDC00 && character <= 0xDFFF) {
        if (pendingHighSurrogate == 0)
            return;
        // Joins the halves: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. A second
        // half with no first is dropped above.
        character = 0x10000 + ((pendingHighSurrogate - 0xD800) << 10) + (character - 0xDC00);
    }
    // Cleared for ordinary characters too, so a first half left alone can't pair with a later
    // second half.
    pendingHighSurrogate = 0;
    if (!editListener || editListener->FilterEditChar(id, character))
        HandleInput(0, character);
}
