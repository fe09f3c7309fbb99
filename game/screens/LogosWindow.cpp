/*
 * Plays the logo images as a small state machine that Update drives: fade in, show, fade out,
 * pause, then the next file. NextLogo both starts the sequence and moves it on, and when the list
 * runs out it marks the end in index and opens the main menu. Nothing runs before the first
 * DrawSelf, and a click only brings the fade-out forward.
 */
#include "game/screens/LogosWindow.h"

#include "engine/display/Display.h"
#include "engine/files/Files.h"
#include "engine/files/Log.h"
#include "engine/text/StringUtils.h"
#include "game/screens/Navigation.h"
#include "gui/WindowManager.h"

TLogosWindow::TLogosWindow()
    : TClassicWindow(std::string(), false)
{
    TLog::Instance()->Printf("LogosWindow start constructor");
    logos = FindLogos();
    x = 0;
    y = 0;
    w = GetDesignWidth();
    h = GetDesignHeight();
    zoom.SetValue(1.0f);
    TLog::Instance()->Printf("LogosWindow end constructor");
}

std::vector<TLogosWindow::Logo> TLogosWindow::FindLogos()
{
    // For one number a jpg wins over a png, and the first number with neither ends the search.
    std::vector<Logo> found;
    for (int n = 1;; ++n) {
        const std::string jpg = FormatString("branding/splash%d.jpg", n);
        const std::string png = FormatString("branding/splash%d.png", n);
        if (FileExists(jpg))
            found.push_back({jpg, 2.0f});
        else if (FileExists(png))
            found.push_back({png, 2.0f});
        else
            break;
    }
    return found;
}

bool TLogosWindow::Update(float dt)
{
    zoom.Update(dt);
    image.SetScale(zoom.current);
    // Time spent before the window is first drawn must not use up the first logo's fade.
    if (!wasDrawn)
        return false;
    if (state == kNotStarted)
        NextLogo();
    // NextLogo may just have set index to -2, which must not reach the lookup in logos below.
    if (index == kEnded)
        return false;

    image.Update(dt);
    if (image.fade.done) {
        if (state == kFadingIn) {
            state = kShowing;
            timer = 0.0f;
        } else if (state == kFadingOut) {
            state = kPause;
            timer = 0.0f;
        }
    }
    const float showTime = logos.empty() ? 2.0f : logos[static_cast<size_t>(index)].time;
    if (state == kShowing) {
        timer += dt;
        // With a time of 2 the zoom starts after 1 second and lasts 2, so it goes on through the
        // fade-out. The running test keeps later frames from restarting it.
        if (timer >= showTime * 0.5f && !zoom.running)
            zoom.Start(1.0f, 1.1f, showTime, true);
        if (timer >= showTime) {
            image.StartFade(1.0f, 0.0f, 1.0f);
            state = kFadingOut;
        }
    } else if (state == kPause) {
        timer += dt;
        // The half-second gap only separates logos; after the last one the menu comes at once.
        if (timer >= 0.5f || index + 1 >= static_cast<int>(logos.size()))
            NextLogo();
    }
    return false;
}

void TLogosWindow::DrawSelf()
{
    wasDrawn = true;
    if (index >= 0)
        image.Draw(1.0f);
}

void TLogosWindow::OnMouseDown(const WindowMouseEvent& event)
{
    (void)event;
    // Clicks during the fade-out or the pause are ignored, so a running fade is not started again.
    if (state == kFadingIn || state == kShowing) {
        image.StartFade(1.0f, 0.0f, 0.5f);
        state = kFadingOut;
    }
}

void TLogosWindow::NextLogo()
{
    // Keeps a further call from opening the main menu a second time.
    if (index == kEnded)
        return;
    TLog::Instance()->Printf("logos next %d", index);
    ++index;
    if (index < static_cast<int>(logos.size())) {
        image.SetImage(logos[static_cast<size_t>(index)].file);
        image.SetPosition(static_cast<float>(GetDesignWidth() / 2), static_cast<float>(GetDesignHeight() / 2), true);
        image.StartFade(0.0f, 1.0f, 1.0f);
        zoom.SetValue(1.0f);
        state = kFadingIn;
        return;
    }
    index = kEnded;
    image.FreeImage();
    TLog::Instance()->Printf("add mainmenu");
    ShowMainMenu();
}
