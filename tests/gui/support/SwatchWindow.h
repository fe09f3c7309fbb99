#pragma once
// A window that fills its rectangle with its colour and answers for itself:
// it keeps still unless told it animates, and it may wait for a time of its
// own (a countdown its update would run).
#include "engine/draw/Color.h"
#include "engine/draw/DrawState.h"
#include "engine/images/Renderer.h"
#include "engine/app/Timer.h"
#include "gui/Window.h"

#include <algorithm>

class SwatchWindow : public TMyWindow
{
public:
    SwatchWindow(TMyWindow* parentWindow, int rx, int ry, int rw, int rh) : TMyWindow(parentWindow)
    {
        SetRect(rx, ry, rw, rh);
    }
    void DrawSelf() override
    {
        ++draws;
        if (Renderer* renderer = GetRenderer())
            renderer->FillRect({x + static_cast<int>(drawOffsetX), y + static_cast<int>(drawOffsetY), w, h}, colour);
    }
    bool AddDrawState(DrawState& state) const override
    {
        if (!IsOwnClass<SwatchWindow>())
            return false;
        for (float v : {colour.r, colour.g, colour.b, colour.a})
            state.Add(v);
        return !animating;
    }
    float SecondsUntilDue() const override { return std::min(due, TMyWindow::SecondsUntilDue()); }

    ColorRGBA colour{0.2f, 0.6f, 0.9f, 1.0f};
    bool animating = false;
    float due = kNothingDue;
    int draws = 0;
};
