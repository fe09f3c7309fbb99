#pragma once
// A textured draw object: one texture (optionally a part of it) placed by its
// top-left corner or its centre, scaled, rotated, tinted, faded and blended,
// with pixel-exact hit tests from the texture's alpha map.
#include "engine/draw/DrawObject.h"
#include "engine/draw/DrawParams.h"
#include "engine/images/Texture.h"

#include <string>

class StaticImage : public DrawObject
{
public:
    StaticImage();
    // Shares the texture; copies name, flags and draw parameters.
    StaticImage(const StaticImage& other) = default;
    StaticImage& operator=(const StaticImage& other) = default;
    ~StaticImage() override = default;

    void Draw(float parentAlpha) override;
    void SetPosition(float px, float py, bool positionIsCentre) override;
    void SetPosition(int px, int py, bool positionIsCentre);
    float GetX() const override;
    float GetY() const override;
    void SetOffset(float dx, float dy) override;
    using DrawObject::SetScale;
    void SetScaleXY(float sx, float sy) override;
    int GetWidth() const override;
    int GetHeight() const override;
    virtual void SetAlpha(float value) { alpha = value; }

    // Loads by name: the preloaded images first, then a colour and mask
    // pair, then a single image file. An empty name only frees the texture.
    void SetImage(const std::string& name);
    // SetImage keeping the texture's alpha map, for an image that HitTest or
    // IsOpaqueAt asks (the colour-map switch is left as it is).
    void SetHitTestedImage(const std::string& name);
    // Drops the texture; imageName is kept so SetImage can reload it.
    void FreeImage() { texture.Release(); }
    void SetTexture(const TexturePtr& handle) { texture = handle; }
    void ShareImage(const StaticImage& other) { texture = other.texture; }
    TexturePtr GetTexture() const { return texture; }

    // Shows only this part of the texture (texels).
    void SetSourceRect(float sx, float sy, float sw, float sh);
    void ClearSourceRect() { params.flags &= ~kDrawUseSource; }
    // Rotation and placement centre in texels.
    void SetCentre(float cx, float cy);

    void UpdateTransform();
    // True when the drawn image covers the design point (x, y) with a texel
    // of alpha 63 or more. Uses the same placement, scale, rotation, flips
    // and source rectangle as drawing.
    bool HitTest(int px, int py);
    // The texel lies inside the texture and its alpha is at least threshold.
    bool IsOpaqueAt(int tx, int ty, int threshold) const;

    bool posIsCenter = false;
    std::string imageName;
    TexturePtr texture;
    DrawParams params;
    bool dirty = true;
    bool customCentre = false;
};

// The preloaded image list consulted first by StaticImage::SetImage. The
// finder answers the preloaded image of a name, or null.
using PreloadedImageFinder = const StaticImage* (*)(const std::string& name);
void SetPreloadedImageFinder(PreloadedImageFinder finder);

// Alpha threshold of StaticImage::HitTest.
constexpr int kHitAlphaThreshold = 63;
