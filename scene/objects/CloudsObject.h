#pragma once
// A back picture and two tiled cloud layers that scroll endlessly inside a
// rectangle, horizontally or vertically.
#include "engine/draw/StaticImage.h"
#include "scene/Object.h"

#include <string>

class TCloudsObject : public TObject
{
public:
    static constexpr int kLayers = 2;

    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    void LoadResources() override;
    void UnloadResources() override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;

    // Scroll offset of a layer: forward within a tile below the area's width
    // (vertical: above 0, up to the tile's height), still or backward within
    // [0, tile size).
    float Offset(int layer) const { return mOffsets[layer]; }

    std::string mBackName;
    std::string mCloudNames[kLayers];
    float mSpeeds[kLayers] = {0.0f, 0.0f};
    bool mVertical = false;
    bool mFilter = false;
    int mRect[4] = {0, 0, 0, 0};
    StaticImage mBack;
    StaticImage mClouds[kLayers];
    int mWorkRect[4] = {0, 0, 0, 0};
    float mWorkSpeeds[kLayers] = {0.0f, 0.0f};
    bool mWorkVertical = false;
    float mOffsets[kLayers] = {0.0f, 0.0f};
    bool mClip = true;

private:
    // The layer's tile length along the scroll axis; 0 without a texture.
    int TileLength(int layer) const;
    // The offset after a step, wrapped by a tile where it passes its bound.
    float WrappedOffset(float offset, bool forward, int tile) const;
};
