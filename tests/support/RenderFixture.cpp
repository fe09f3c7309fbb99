/*
 * Gives a test a renderer that draws into memory, a work folder of its own, and image files to
 * load from it. Drawing goes to mSurface; ReadBack copies it into mPixels, and Pixel, At, Bounds
 * and SavePng work from that copy, so they show the state at the last ReadBack. The writers that
 * take a name put files under assets/, relative to the current directory, which the constructor
 * changes for the whole process.
 */
#include "support/RenderFixture.h"

#include "engine/images/Renderer.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

RenderFixture::RenderFixture(int width, int height) : mWidth(width), mHeight(height)
{
    mHome = std::make_unique<TempDataHome>();
    // Taken before the change below, so that the destructor can go back.
    mOldCwd = fs::current_path().string();
    mWork = mHome->Path() + "/work";
    fs::create_directories(mWork + "/assets");
    fs::current_path(mWork);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    mSurface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    InstallRenderer(SDL_CreateSoftwareRenderer(mSurface));
    Clear(0, 0, 0);
}

// The renderer draws into mSurface, so it goes first. The current directory lies below mHome's
// path and is left before mHome is let go.
RenderFixture::~RenderFixture()
{
    DestroyRenderer();
    SDL_FreeSurface(mSurface);
    fs::current_path(mOldCwd);
    mHome.reset();
}

void RenderFixture::Clear(uint8_t r, uint8_t g, uint8_t b)
{
    SDL_Renderer* renderer = GetSDLRenderer();
    SDL_SetRenderDrawColor(renderer, r, g, b, 255);
    SDL_RenderClear(renderer);
}

// The copy has no padding between rows, hence a pitch of mWidth * 4. Call it again after further
// drawing.
void RenderFixture::ReadBack()
{
    mPixels.assign(static_cast<size_t>(mWidth) * mHeight, 0);
    ASSERT_EQ(SDL_RenderReadPixels(GetSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, mPixels.data(), mWidth * 4),
              0)
        << SDL_GetError();
}

// A pixel is 0xAARRGGBB. Places outside the image, and any place before the first ReadBack, read
// as 0, the same as transparent black.
uint32_t RenderFixture::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || mPixels.empty())
        return 0;
    return mPixels[static_cast<size_t>(x) + static_cast<size_t>(y) * mWidth];
}

Rgba RenderFixture::At(int x, int y) const
{
    return Unpack(Pixel(x, y));
}

// The smallest rectangle around the pixels whose colour differs from background; alpha is masked
// out. x1 stays -1 when none differs, which gives the empty rectangle. A single pixel at (5, 7)
// gives {5, 7, 1, 1}.
SDL_Rect RenderFixture::Bounds(uint32_t background) const
{
    int x0 = mWidth, y0 = mHeight, x1 = -1, y1 = -1;
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            if ((Pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

bool RenderFixture::SavePng(const std::string& path) const
{
    // The surface borrows mPixels without a copy, so freeing it leaves them in place.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(mPixels.data()), mWidth, mHeight, 32,
                                                        mWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

void RenderFixture::WritePng(const std::string& name, int w, int h, const std::function<Rgba(int, int)>& texel)
{
    WritePngFile("assets/" + name, w, h, texel);
}

void RenderFixture::WritePngFile(const std::string& path, int w, int h, const std::function<Rgba(int, int)>& texel)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y) {
        // pitch counts bytes and may be more than w * 4, so rows are found through it.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            const Rgba c = texel(x, y);
            // Widened before the shift, as an alpha of 128 or more would reach an int's sign bit.
            // Red 1, green 2, blue 3 and alpha 255 give 0xFF010203.
            row[x] = uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
        }
    }
    // The name may hold subfolders that don't exist yet.
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
}

// Stores three bytes a pixel, so the file has no alpha channel and the texel's alpha is dropped.
void RenderFixture::WriteRgbPng(const std::string& name, int w, int h, const std::function<Rgba(int, int)>& texel)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba c = texel(x, y);
            uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 3;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    const std::string path = "assets/" + name;
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
}

// One flat colour. JPEG is lossy, so decoded pixels may differ slightly from it even at quality
// 100.
void RenderFixture::WriteJpg(const std::string& name, int w, int h, Rgba color)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, color.r, color.g, color.b));
    const std::string path = "assets/" + name;
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_EQ(IMG_SaveJPG(s, path.c_str(), 100), 0) << SDL_GetError();
    SDL_FreeSurface(s);
}

void RenderFixture::WriteGreyPalettedPng(const std::string& name, int w, int h,
                                         const std::function<uint8_t(int, int)>& grey)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
    ASSERT_NE(s, nullptr);
    SDL_Color colors[256];
    // Entry i is grey level i, so the value grey returns serves directly as the pixel's index.
    for (int i = 0; i < 256; ++i)
        colors[i] = SDL_Color{uint8_t(i), uint8_t(i), uint8_t(i), 255};
    SDL_SetPaletteColors(s->format->palette, colors, 0, 256);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<uint8_t*>(s->pixels)[y * s->pitch + x] = grey(x, y);
    const std::string path = "assets/" + name;
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
}

// Pixels come out as 0xRRGGBBAA, unlike the fixture's own order, row after row without padding.
// The given surface is left as it is; a failed conversion gives an empty vector.
std::vector<uint32_t> RgbaPixelsOf(SDL_Surface* s)
{
    std::vector<uint32_t> pixels;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA8888, 0);
    if (!rgba)
        return pixels;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch);
        pixels.insert(pixels.end(), row, row + rgba->w);
    }
    SDL_FreeSurface(rgba);
    return pixels;
}
