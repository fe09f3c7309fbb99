#pragma once
// What the window shows, for tests that compare frames of the real loop: its
// pixels as the last frame left them, the frame drawn again as the loop
// draws it (through the kept frame, or with every window drawn), and where
// two of them differ.
#include "engine/app/AppHost.h"
#include "engine/app/MainLoop.h"
#include "engine/images/Renderer.h"
#include "gui/WindowManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The renderer's output, alpha dropped (the window has none).
inline std::vector<uint32_t> ReadFramePixels()
{
    int w = 0, h = 0;
    EXPECT_EQ(SDL_GetRendererOutputSize(GetSDLRenderer(), &w, &h), 0);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    EXPECT_EQ(SDL_RenderReadPixels(GetSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4), 0);
    for (uint32_t& p : pixels)
        p &= 0xFFFFFFu;
    return pixels;
}

// The frame drawn again as the loop draws it, with nothing updated.
inline std::vector<uint32_t> RedrawFrame()
{
    if (!GetAppHost()->ClearsOutput())
        SDL_RenderClear(GetSDLRenderer());
    DrawFrame();
    return ReadFramePixels();
}

// The same with every window drawn instead of the kept frame (which the
// next frame makes anew).
inline std::vector<uint32_t> RedrawEveryWindow()
{
    GetWindowManager()->SetFrameCache(false);
    std::vector<uint32_t> pixels = RedrawFrame();
    GetWindowManager()->SetFrameCache(true);
    return pixels;
}

// Empty when the frames agree; else how many pixels differ and the first.
inline std::string FrameDifference(const std::vector<uint32_t>& kept, const std::vector<uint32_t>& drawn)
{
    if (kept.size() != drawn.size())
        return "frames of different sizes";
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(GetSDLRenderer(), &w, &h);
    const size_t width = w > 0 ? static_cast<size_t>(w) : 1;
    int count = 0;
    std::string first;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] == drawn[i])
            continue;
        if (count++ == 0) {
            char text[96];
            std::snprintf(text, sizeof text, "; first at %zu,%zu: %06x kept, %06x drawn", i % width, i / width,
                          kept[i], drawn[i]);
            first = text;
        }
    }
    return count == 0 ? std::string() : std::to_string(count) + " pixels differ" + first;
}
