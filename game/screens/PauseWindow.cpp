/*
 * Covers the paused game with a centred, fading backdrop and closes with result 0 on a space or
 * Escape, both of which end in OnTextInput.
 */
#include "game/screens/PauseWindow.h"

const char* const TPauseWindow::kFileName = "ui/pause.xml";

TPauseWindow::TPauseWindow() : TClassicWindow(kFileName, true)
{
    id = kWindowId;
    SetDisabledRecursive(true);
}

void TPauseWindow::DrawSelf()
{
    // Centres the backdrop: in a window 800 wide, a 600 wide image starts 100 from the left edge.
    background.SetPosition(static_cast<float>(x + (w - background.GetWidth()) / 2) + drawOffsetX,
                           static_cast<float>(y + (h - background.GetHeight()) / 2) + drawOffsetY, false);
    background.Draw(fade.current);
}

bool TPauseWindow::AddDrawState(DrawState& state) const
{
    return IsOwnClass<TPauseWindow>() && AddClassicState(state);
}

void TPauseWindow::OnTextInput(int character)
{
    if (character == 32 || character == 27)
        CloseWithResult(0);
}

bool TPauseWindow::OnKeyDown(const WindowKeyEvent& event)
{
    if (event.key == 27)
        OnTextInput(27);
    // Other keys are reported as handled too, though they do nothing.
    return true;
}
