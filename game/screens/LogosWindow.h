#pragma once
// The maker's logo images, one after another: each fades in, shows for a
// while (zooming slowly) and fades out; a click skips the one showing. Then
// the main menu takes the window's place.
#include "engine/draw/AlphaStaticImage.h"
#include "engine/motion/Tween.h"
#include "gui/ClassicWindow.h"

#include <string>
#include <vector>

class TLogosWindow : public TClassicWindow
{
public:
    enum State : int
    {
        kFadingIn = 0,
        kShowing = 1,
        kFadingOut = 2,
        kPause = 3,
        kNotStarted = 4,
    };
    static constexpr int kEnded = -2;

    struct Logo
    {
        std::string file;
        float time = 2.0f;
    };

    TLogosWindow();

    bool Update(float dt) override;
    void DrawSelf() override;
    void OnMouseDown(const WindowMouseEvent& event) override;
    void NextLogo();

    // The logo images present, "branding/splash1" on, up to the first gap.
    static std::vector<Logo> FindLogos();

    std::vector<Logo> logos;
    int state = kNotStarted;
    int index = -1;
    float timer = 0.0f;
    bool wasDrawn = false;
    AlphaStaticImage image;
    Tween zoom;
};
