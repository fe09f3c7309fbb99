#include "gui/fonts/FontImage.h"

#include "engine/EngineGlobals.h"
#include "engine/Files.h"

#include <SDL.h>
#include <SDL_image.h>

FontImage::~FontImage()
{
    if (mTexture)
        SDL_DestroyTexture(mTexture);
    if (mSurface)
        SDL_FreeSurface(mSurface);
}

std::shared_ptr<FontImage> FontImage::Load(const std::string& path)
{
    const std::string resolved = ResolvePath(path);
    if (resolved.empty())
        return nullptr;
    SDL_Surface* surface = IMG_Load(resolved.c_str());
    if (!surface)
        return nullptr;
    auto image = std::make_shared<FontImage>();
    image->mSurface = surface;
    image->mWidth = surface->w;
    image->mHeight = surface->h;
    return image;
}

SDL_Texture* FontImage::Texture()
{
    if (!mTexture && mSurface && Globals().mWindow) {
        if (SDL_Renderer* renderer = SDL_GetRenderer(Globals().mWindow)) {
            mTexture = SDL_CreateTextureFromSurface(renderer, mSurface);
            if (mTexture)
                SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_BLEND);
        }
    }
    return mTexture;
}

void DrawFontGlyph(const FontImagePtr& image, const FontGlyphDraw& glyph)
{
    if (!image || !Globals().mWindow)
        return;
    SDL_Renderer* renderer = SDL_GetRenderer(Globals().mWindow);
    SDL_Texture* texture = image->Texture();
    if (!renderer || !texture)
        return;
    SDL_SetTextureColorMod(texture, (glyph.argb >> 16) & 0xFF, (glyph.argb >> 8) & 0xFF, glyph.argb & 0xFF);
    SDL_SetTextureAlphaMod(texture, (glyph.argb >> 24) & 0xFF);
    const SDL_Rect src{glyph.srcX, glyph.srcY, glyph.srcW, glyph.srcH};
    const SDL_FRect dst{glyph.dstX, glyph.dstY, glyph.dstW, glyph.dstH};
    SDL_RenderCopyF(renderer, texture, &src, &dst);
}
