// The edit box: typing, limits, undo, caret placement, scrolling and drawing.
#include "gui/EditBox.h"
#include "gui/UiSound.h"
#include "gui/support/GuiTestEnv.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds an edit box with characters, keys and mouse presses as a window would and checks its text,
// caret, scroll and drawn outline. The listener keeps every reported text and the one confirmed
// with Return, to be compared with what the box holds. Drawing tests read single pixels of the
// headless canvas at the edges of the box.
class RecordingEditListener : public TMyEditListener
{
public:
    bool OnEditChange(int, const std::u16string& text) override
    {
        changes.push_back(text);
        return true;
    }
    void OnEditEnter(int, const std::u16string& text) override { entered = text; }
    std::vector<std::u16string> changes;
    std::u16string entered;
};

// The box is declared last and so destroyed first, while the listener and the environment it uses
// still exist.
class EditBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        edit = std::make_unique<TMyEditWindow>();
        edit->x = 100;
        edit->y = 100;
        edit->w = 300;
        edit->h = 50;
        // No limit; the tests of the maximum length set their own.
        edit->maxLength = -1;
        edit->SetEditListener(&listener);
    }
    // Sends one UTF-16 unit per call, so a character beyond 16 bits arrives in two calls: U+1F600
    // comes as D83D, then DE00.
    void TypeText(const std::u16string& text)
    {
        for (char16_t c : text)
            edit->OnTextInput(c);
    }
    void Press(int key, int mods = 0) { edit->OnKeyDown(WindowKeyEvent{key, mods}); }

    GuiTestEnv env;
    RecordingEditListener listener;
    std::unique_ptr<TMyEditWindow> edit;
};

TEST_F(EditBoxTest, TypedTextOfAnyScriptArrivesWhole)
{
    TypeText(u"Ab\u0416");
    EXPECT_EQ(edit->GetText(), u"Ab\u0416");
    // A character beyond 16 bits comes as two units: never half of it, and a
    // stray second half is dropped.
    TypeText(u"\U0001F600");
    // A second half with no first half before it.
    edit->OnTextInput(0xDC00);
    for (char16_t c : edit->GetText())
        EXPECT_FALSE(c >= 0xD800 && c <= 0xDFFF) << "half a character in the text";
    ASSERT_FALSE(listener.changes.empty());
    EXPECT_EQ(listener.changes.back(), edit->GetText());
}

TEST_F(EditBoxTest, AtTheMaximumLengthTheTypedCharacterIsDropped)
{
    edit->maxLength = 5;
    TypeText(u"abcde");
    // Home and two steps right put the caret at 2, inside the full text. Inserting there and
    // cutting the end would give "abXcd", so unchanged text shows that the new character is the
    // one dropped.
    Press(SDLK_HOME);
    Press(SDLK_RIGHT);
    Press(SDLK_RIGHT);
    TypeText(u"X");
    EXPECT_EQ(edit->GetText(), u"abcde");
    EXPECT_EQ(edit->caret, 2);
    // Replacing a selection keeps the length.
    edit->SetWideText(u"abcde", true);
    // The whole text is selected, so its five characters leave before Z is counted and the limit
    // does not refuse it.
    TypeText(u"Z");
    EXPECT_EQ(edit->GetText(), u"Z");
}

TEST_F(EditBoxTest, ACharacterRefusedAtTheLimitShakesTheBoxAndSounds)
{
    std::vector<std::string> sounds;
    // The sink refers to a local vector, so it has to be removed before the test returns.
    SetUiSoundSink([&sounds](const std::string& id) { sounds.push_back(id); });
    const ColorRGBA red(1.0f, 0.0f, 0.0f, 1.0f);
    edit->colors[TMyEditWindow::kOutlineColor] = red;
    edit->maxLength = 5;
    edit->refusedSound = "full";
    TypeText(u"abcde");
    edit->caretVisible = false;
    // Redraws and samples one pixel at half the height of the box, so the outline's left edge is
    // found only at its exact x.
    auto leftEdgeAt = [this](int x) {
        env.Canvas().Clear();
        edit->Draw();
        const uint32_t pixel = env.Canvas().At(x, 125);
        return HeadlessCanvas::Red(pixel) == 255 && HeadlessCanvas::Green(pixel) == 0;
    };
    EXPECT_TRUE(leftEdgeAt(100));
    // Five characters just fill the limit, so nothing has been refused yet.
    EXPECT_TRUE(sounds.empty());

    TypeText(u"f");
    EXPECT_EQ(edit->GetText(), u"abcde");
    EXPECT_EQ(edit->caret, 5);
    EXPECT_EQ(sounds, std::vector<std::string>{"full"});
    // Drawn beside its place at first, swinging back and forth...
    const int offset = edit->ShakeOffset();
    // The checks below need a real offset: with 0 the edge would still be at 100 and there would
    // be no side to swing back from.
    ASSERT_NE(offset, 0);
    EXPECT_TRUE(leftEdgeAt(100 + offset));
    EXPECT_FALSE(leftEdgeAt(100));
    bool swungBack = false;
    for (int i = 0; i < 30; ++i) {
        edit->Update(0.01f);
        // Counts only a non-zero offset of the opposite sign; passing through 0 is not a swing.
        swungBack = swungBack || (edit->ShakeOffset() != 0 && (edit->ShakeOffset() > 0) != (offset > 0));
    }
    EXPECT_TRUE(swungBack);
    // ...and back in place once it settles.
    edit->Update(0.5f);
    EXPECT_EQ(edit->ShakeOffset(), 0);
    // Hidden again because Update has run since.
    edit->caretVisible = false;
    EXPECT_TRUE(leftEdgeAt(100));
    SetUiSoundSink(nullptr);
}

TEST_F(EditBoxTest, CtrlZUndoesAndRedoes)
{
    // Typing in a row is one step.
    TypeText(u"ab");
    Press(SDLK_z, KMOD_LCTRL);
    EXPECT_EQ(edit->GetText(), u"");
    // There is one level of undo, so the second Ctrl+Z undoes the first and brings the text back.
    Press(SDLK_z, KMOD_LCTRL);
    EXPECT_EQ(edit->GetText(), u"ab");
    // A change elsewhere starts a new step.
    Press(SDLK_HOME);
    Press(SDLK_DELETE);
    EXPECT_EQ(edit->GetText(), u"b");
    Press(SDLK_z, KMOD_RCTRL);
    // Only the deletion is undone. Had it joined the typing as one step, the text would be empty.
    EXPECT_EQ(edit->GetText(), u"ab");
    Press(SDLK_RETURN);
    EXPECT_EQ(listener.entered, u"ab");
}

TEST_F(EditBoxTest, ClickLeftOfAScrolledFieldPutsTheCaretAtTheFirstShownCharacter)
{
    // Too narrow for the 26 letters, so showing the caret at the end forces the field to scroll.
    edit->w = 60;
    edit->SetWideText(u"abcdefghijklmnopqrstuvwxyz", false);
    ASSERT_GT(edit->scroll, 0);
    const int firstShown = edit->scroll;
    WindowMouseEvent down;
    down.button = 1;
    down.x = 0;
    edit->OnMouseDown(down);
    EXPECT_EQ(edit->caret, firstShown);
    EXPECT_EQ(edit->anchor, -1);
}

TEST_F(EditBoxTest, KeepingTheCaretVisibleEndsInANarrowField)
{
    edit->w = 9; // narrower than any character
    edit->SetWideText(u"WWWW", false);
    // No character fits, so the caret at 4 can never be in view. Scrolling has to stop at the last
    // character, index 3, instead of going on until the caret fits.
    EXPECT_EQ(edit->scroll, 3);
    edit->caret = 4;
    edit->EnsureCaretVisible(false);
    EXPECT_EQ(edit->scroll, 3);
}

TEST_F(EditBoxTest, OutlineIsDrawnWhenAskedFor)
{
    const ColorRGBA red(1.0f, 0.0f, 0.0f, 1.0f);
    edit->colors[TMyEditWindow::kOutlineColor] = red;
    edit->caretVisible = false;
    // The pass without the outline shows that the red comes from it and from nothing else drawn at
    // the edge.
    for (bool outline : {true, false}) {
        edit->outline = outline;
        env.Canvas().Clear();
        edit->Draw();
        const uint32_t left = env.Canvas().At(100, 125);
        const uint32_t top = env.Canvas().At(250, 100);
        EXPECT_EQ(HeadlessCanvas::Red(left) == 255 && HeadlessCanvas::Green(left) == 0, outline);
        EXPECT_EQ(HeadlessCanvas::Red(top) == 255 && HeadlessCanvas::Green(top) == 0, outline);
    }
}

} // namespace
