#pragma once
// The image of a font layer and the one drawing primitive the fonts use.
#include <memory>
#include <string>

struct SDL_Texture;
struct SDL_Surface;

class FontImage
{
public:
    ~FontImage();
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    SDL_Texture* Texture();

    // Loads an image through the file layer; null when it does not load.
    static std::shared_ptr<FontImage> Load(const std::string& path);

private:
    SDL_Surface* mSurface = nullptr;
    SDL_Texture* mTexture = nullptr;
    int mWidth = 0, mHeight = 0;
};

using FontImagePtr = std::shared_ptr<FontImage>;

struct FontGlyphDraw
{
    int srcX, srcY, srcW, srcH;
    float dstX, dstY, dstW, dstH;
    unsigned int argb;
};

// Draws one glyph of the image with the colour's red, green, blue and alpha.
void DrawFontGlyph(const FontImagePtr& image, const FontGlyphDraw& glyph);
