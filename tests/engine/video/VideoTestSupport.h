#pragma once
// A headless renderer with helpers to write generated clips, make streaming
// textures for videos and read their texels back.
#include "support/RenderFixture.h"

#include "engine/images/Texture.h"
#include "support/TheoraClip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class VideoFixture : public ::testing::Test
{
protected:
    void SetUp() override { render = std::make_unique<RenderFixture>(64, 64); }
    void TearDown() override { render.reset(); }

    // Writes assets/<name> and answers the name to open it with.
    std::string WriteClip(const std::string& name, const std::string& bytes)
    {
        EXPECT_TRUE(WriteTextFile(render->WorkFolder() + "/assets/" + name, bytes));
        return name;
    }
    std::string WriteClip(const std::string& name, const TheoraClipSettings& clip)
    {
        const std::string bytes = EncodeTheoraClip(clip);
        EXPECT_FALSE(bytes.empty()) << "encoder refused " << name;
        return WriteClip(name, bytes);
    }

    // A streaming texture of the given SDL format, filled with one colour.
    static TexturePtr MakeTexture(int w, int h, Uint32 format = SDL_PIXELFORMAT_ARGB8888, uint32_t fill = 0x12345678u)
    {
        TexturePtr texture = TexturePtr::CreateEmpty();
        texture->Adopt(SDL_CreateTexture(GetSDLRendererForTests(), format, SDL_TEXTUREACCESS_STREAMING, w, h));
        void* pixels = nullptr;
        int pitch = 0;
        if (texture->Lock(&pixels, &pitch)) {
            for (int y = 0; y < h; ++y)
                std::fill_n(static_cast<uint32_t*>(pixels) + y * pitch, w, fill);
            texture->Unlock();
        }
        return texture;
    }

    // The texels of a texture as 0xAARRGGBB words (copied without blending).
    std::vector<uint32_t> ReadTexels(const TexturePtr& texture)
    {
        const int w = texture->Width();
        const int h = texture->Height();
        SDL_Renderer* renderer = GetSDLRendererForTests();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_RenderClear(renderer);
        SDL_SetTextureBlendMode(texture->Handle(), SDL_BLENDMODE_NONE);
        const SDL_Rect rect{0, 0, w, h};
        SDL_RenderCopy(renderer, texture->Handle(), nullptr, &rect);
        std::vector<uint32_t> texels(static_cast<size_t>(w * h));
        EXPECT_EQ(0, SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, texels.data(), w * 4));
        return texels;
    }

    static SDL_Renderer* GetSDLRendererForTests();

    std::unique_ptr<RenderFixture> render;
};

// Largest difference of red, green and blue between two texels.
int ColourDistance(uint32_t a, uint32_t b);
// A texel of an RGB colour with full alpha.
uint32_t Opaque(int r, int g, int b);
