/*
 * Draws one texture and answers which design points it covers. SetImage finds the texture, the
 * setters only store placement values, and UpdateTransform turns those into the matrix, centre and
 * flags in params. Draw and HitTest both call UpdateTransform first, whatever dirty says, so they
 * work from the same placement. HitTest then runs that placement backwards from a point to a
 * texel.
 */
#include "engine/draw/StaticImage.h"

#include "engine/app/EngineGlobals.h"
#include "engine/images/TextureCache.h"

#include <algorithm>
#include <cmath>

namespace {
// While this is null, SetImage goes straight to loading.
PreloadedImageFinder gPreloadedFinder = nullptr;
}

void SetPreloadedImageFinder(PreloadedImageFinder finder)
{
    gPreloadedFinder = finder;
}

StaticImage::StaticImage() : params(DrawPoint{0.0f, 0.0f}, 1.0f, 1.0f, 0)
{
    params.matrix.SetIdentity();
    params.blendMode = kBlendAlpha;
    params.color = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
}

void StaticImage::SetPosition(float px, float py, bool positionIsCentre)
{
    baseX = x = px;
    baseY = y = py;
    posIsCenter = positionIsCentre;
    dirty = true;
}

void StaticImage::SetPosition(int px, int py, bool positionIsCentre)
{
    SetPosition(static_cast<float>(px), static_cast<float>(py), positionIsCentre);
}

float StaticImage::GetX() const
{
    if (posIsCenter && params.sourceW != 0.0f)
        return baseX + params.sourceW * 0.5f;
    return baseX;
}

float StaticImage::GetY() const
{
    if (posIsCenter && params.sourceH != 0.0f)
        return baseY + params.sourceH * 0.5f;
    return baseY;
}

void StaticImage::SetOffset(float dx, float dy)
{
    DrawObject::SetOffset(dx, dy);
    dirty = true;
}

void StaticImage::SetScaleXY(float sx, float sy)
{
    DrawObject::SetScaleXY(sx, sy);
    dirty = true;
}

// Size in texels before scaling, with the fraction cut off; a source width set earlier wins over
// the texture's, and without either the answer is 0.
int StaticImage::GetWidth() const
{
    if (params.sourceW > 0.0f)
        return static_cast<int>(params.sourceW);
    return texture ? texture->Width() : 0;
}

int StaticImage::GetHeight() const
{
    if (params.sourceH > 0.0f)
        return static_cast<int>(params.sourceH);
    return texture ? texture->Height() : 0;
}

void StaticImage::SetImage(const std::string& imageNameIn)
{
    FreeImage();
    if (imageNameIn.empty())
        return;
    imageName = imageNameIn;
    if (gPreloadedFinder) {
        if (const StaticImage* preloaded = gPreloadedFinder(imageName)) {
            texture = preloaded->texture;
            if (texture)
                texture->KeepRequestedMaps();
            // Replaces all draw parameters, so a source rectangle, centre, colour or blend mode
            // meant for this image must be set after SetImage. The loading path below leaves
            // params as they are.
            params = preloaded->params;
            customCentre = preloaded->customCentre;
            dirty = true;
            return;
        }
    }
    texture = LoadMaskedTextureCached(imageName, imageName, true);
    if (!texture)
        texture = LoadTextureCached(imageName);
}

void StaticImage::SetHitTestedImage(const std::string& name)
{
    // Has to live until SetImage returns, so that the load happens under the changed map setting.
    ScopedTextureMaps maps(true, KeepColorMap());
    SetImage(name);
}

void StaticImage::SetSourceRect(float sx, float sy, float sw, float sh)
{
    params.SetSource(sx, sy, sw, sh);
    dirty = true;
}

// Marks the centre as custom, which keeps UpdateTransform from putting the texture's middle in its
// place. With centre placement and a source rectangle, the rectangle's middle is used all the
// same.
void StaticImage::SetCentre(float cx, float cy)
{
    params.SetCentre(cx, cy);
    customCentre = true;
    dirty = true;
}

void StaticImage::UpdateTransform()
{
    dirty = false;
    params.matrix.SetIdentity();
    Matrix3::Scale(params.matrix, scaleX, scaleY);
    params.angle = angle;
    float tx = offsetX + baseX + static_cast<float>(Globals().offsetx);
    float ty = offsetY + baseY + static_cast<float>(Globals().offsety);
    // Moves the translation from the given centre to the top-left corner. A 100 x 50 texture
    // centred at (200, 100) with scale 2 and no offsets has its centre at texel (50, 25), so the
    // corner goes to (100, 50).
    if (posIsCenter) {
        if (params.flags & kDrawUseSource) {
            params.centreX = params.sourceW * 0.5f;
            params.centreY = params.sourceH * 0.5f;
        } else if (texture && !customCentre) {
            params.centreX = static_cast<float>(texture->Width()) * 0.5f;
            params.centreY = static_cast<float>(texture->Height()) * 0.5f;
        }
        params.flags |= kDrawUseCentre;
        tx -= params.centreX * scaleX;
        ty -= params.centreY * scaleY;
    } else if (!customCentre) {
        params.centreX = 0.0f;
        params.centreY = 0.0f;
        params.flags &= ~kDrawUseCentre;
    } else {
        // The position names the custom centre here, not the corner: with sourceX 0, centreX 30
        // and scale 2 the image starts 60 to the left of it.
        tx -= (params.centreX - params.sourceX) * scaleX;
        ty -= (params.centreY - params.sourceY) * scaleY;
    }
    params.matrix.SetTranslation(tx, ty);
}

void StaticImage::Draw(float parentAlpha)
{
    if (!texture || texture->Width() == 0 || !visible)
        return;
    UpdateTransform();
    // Computed afresh from alpha each time, so the parent's fade doesn't build up over frames.
    params.alpha = alpha * parentAlpha;
    texture->Draw(params);
}

bool StaticImage::IsOpaqueAt(int tx, int ty, int threshold) const
{
    if (!texture || tx < 0 || ty < 0 || tx >= texture->Width() || ty >= texture->Height())
        return false;
    return texture->AlphaAt(tx, ty) >= threshold;
}

// Undoes the placement step by step: offset from the rotation centre, rotation, scale, flips,
// source origin. Neither visible nor alpha is asked, so a hidden image can still be hit.
bool StaticImage::HitTest(int px, int py)
{
    if (!texture || texture->Width() == 0)
        return false;
    UpdateTransform();

    // The inverse of the draw: the same scale, source rectangle, centre,
    // rotation and flips as TTexture::Draw.
    const auto& m = params.matrix.m;
    const double sx = std::sqrt(double(m[0][0]) * m[0][0] + double(m[0][1]) * m[0][1]);
    const double sy = std::sqrt(double(m[1][0]) * m[1][0] + double(m[1][1]) * m[1][1]);
    double srcX = 0.0, srcY = 0.0;
    double srcW = texture->Width(), srcH = texture->Height();
    double texelsW = srcW, texelsH = srcH;
    if (params.flags & kDrawUseSource) {
        srcX = static_cast<int>(params.sourceX);
        srcY = static_cast<int>(params.sourceY);
        srcW = params.sourceW;
        srcH = params.sourceH;
        // The drawn size keeps the fraction while the texels are whole: a sourceW of 10.5 at scale
        // 2 covers 21 units, spread over 10 texels.
        texelsW = static_cast<int>(params.sourceW);
        texelsH = static_cast<int>(params.sourceH);
    }
    const double destW = srcW * sx;
    const double destH = srcH * sy;
    // Written as negated tests so that NaN fails too; a zero size would be divided by below.
    if (!(destW > 0.0) || !(destH > 0.0) || texelsW <= 0.0 || texelsH <= 0.0)
        return false;

    double cx = 0.0, cy = 0.0;
    if (params.flags & kDrawUseCentre) {
        cx = params.centreX * sx;
        cy = params.centreY * sy;
    }
    // Centre of the pixel, relative to the rotation centre.
    const double dx = px + 0.5 - (m[2][0] + cx);
    const double dy = py + 0.5 - (m[2][1] + cy);
    const double c = std::cos(static_cast<double>(params.angle));
    const double s = std::sin(static_cast<double>(params.angle));
    // Rotates by the opposite angle, then adds the centre back to measure from the unrotated
    // top-left corner.
    const double lx = dx * c + dy * s + cx;
    const double ly = -dx * s + dy * c + cy;
    if (lx < 0.0 || ly < 0.0 || lx >= destW || ly >= destH)
        return false;

    // With 100 texels drawn 200 wide, lx 50.5 gives u 25.25, texel 25; flipped it is 74.75, texel
    // 74.
    double u = lx / destW * texelsW;
    double v = ly / destH * texelsH;
    if (params.flags & kDrawFlipX)
        u = texelsW - u;
    if (params.flags & kDrawFlipY)
        v = texelsH - v;
    // A flip turns u 0 into texelsW, one past the last column; the minimum brings it back.
    const double column = std::min(std::floor(u), texelsW - 1.0);
    const double row = std::min(std::floor(v), texelsH - 1.0);
    // The source origin is added after the flip, so the mirroring stays within the source
    // rectangle.
    const int texelX = static_cast<int>(srcX + column);
    const int texelY = static_cast<int>(srcY + row);
    // A texture loaded without its alpha map answers by its rectangle.
    if (!texture->HasAlphaMap())
        return true;
    return IsOpaqueAt(texelX, texelY, kHitAlphaThreshold);
}
