/*
 * Loads font layer images and paints single glyphs from them, stretched to a target size and
 * shifted by the global drawing offset.
 */
#include "gui/fonts/FontImage.h"

#include "engine/app/EngineGlobals.h"
#include "engine/images/TextureCache.h"

FontImagePtr LoadFontImage(const std::string& path)
{
    ScopedTextureMaps maps(false, KeepColorMap());
    // An empty texture is turned into a null pointer, so DrawFontGlyph needs just one test.
    TexturePtr image = GetTexture(path, false);
    if (image && image->IsEmpty())
        image.Reset();
    return image;
}

void DrawFontGlyph(const FontImagePtr& image, const FontGlyphDraw& glyph)
{
    // Also keeps the divisions below from dividing by zero.
    if (!image || glyph.srcW <= 0 || glyph.srcH <= 0)
        return;
    DrawParams params;
    // A glyph 10 pixels wide drawn at 15 gets factor 1.5.
    params.matrix.Scale(glyph.dstW / static_cast<float>(glyph.srcW), glyph.dstH / static_cast<float>(glyph.srcH));
    params.matrix.SetTranslation(glyph.dstX + static_cast<float>(Globals().offsetx),
                                 glyph.dstY + static_cast<float>(Globals().offsety));
    params.SetSource(static_cast<float>(glyph.srcX), static_cast<float>(glyph.srcY), static_cast<float>(glyph.srcW),
                     static_cast<float>(glyph.srcH));
    params.color = {((glyph.argb >> 16) & 0xFF) / 255.0f, ((glyph.argb >> 8) & 0xFF) / 255.0f,
                    (glyph.argb & 0xFF) / 255.0f, 1.0f};
    params.alpha = ((glyph.argb >> 24) & 0xFF) / 255.0f;
    image->Draw(params);
}
