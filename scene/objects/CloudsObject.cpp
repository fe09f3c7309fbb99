#include "scene/objects/CloudsObject.h"

#include "engine/files/Log.h"
#include "engine/images/Renderer.h"
#include "engine/images/Texture.h"
#include "engine/work/WorkerWait.h"
#include "engine/files/Xml.h"
#include "scene/SceneCoordinate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Most tiles one layer draws in a frame (a long thin picture over a wide
// area would otherwise ask for millions).
constexpr int kMaxTiles = 4096;

std::string Prefixed(const std::string& name, const std::string& folder, bool useFolder)
{
    if (name.empty())
        return name;
    return (useFolder && !folder.empty() ? folder : std::string("textures/")) + name;
}

void LoadPicture(StaticImage& picture, const std::string& textureName, const std::string& owner)
{
    picture.SetImage(textureName);
    if (!textureName.empty() && !picture.GetTexture() && !QuitGaveUpLoads())
        TLog::Instance()->Printf("cloud object \"%s\": image \"%s\" not found, layer left out", owner.c_str(),
                                 textureName.c_str());
}

} // namespace

void TCloudsObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    const std::string rect = XmlGetString(element, "rect");
    if (!rect.empty()) {
        std::sscanf(rect.c_str(), "%d,%d,%d,%d", &mRect[0], &mRect[1], &mRect[2], &mRect[3]);
        if (HoldSceneRect(mRect))
            TLog::Instance()->Printf("cloud %s: rect held within %d pixels of the origin", name.c_str(),
                                     kMaxScenePixel);
    }
    mBackName = Prefixed(XmlGetString(element, "imgback"), folder, true);
    const bool useFolder = XmlGetBool(element, "udf", true);
    mCloudNames[0] = Prefixed(XmlGetString(element, "imgclouds"), folder, useFolder);
    mSpeeds[0] = XmlGetFloat(element, "speed", mSpeeds[0]);
    mCloudNames[1] = Prefixed(XmlGetString(element, "imgclouds2"), folder, useFolder);
    mSpeeds[1] = XmlGetFloat(element, "speed2", mSpeeds[1]);
    mVertical = XmlGetBool(element, "up", mVertical);
    mFilter = XmlGetBool(element, "canusefilter", mFilter);
    mClip = XmlGetBool(element, "setcliprect", mClip);
    for (int i = 0; i < 4; ++i)
        mWorkRect[i] = mRect[i];
    for (int i = 0; i < kLayers; ++i)
        mWorkSpeeds[i] = mSpeeds[i];
    mWorkVertical = mVertical;
}

void TCloudsObject::LoadResources()
{
    LoadPicture(mBack, mBackName, name);
    mBack.SetPosition(static_cast<float>(mRect[0]), static_cast<float>(mRect[1]), false);
    ScopedTextureMaps maps(!mBoundsOnly, false);
    for (int i = 0; i < kLayers; ++i)
        LoadPicture(mClouds[i], mCloudNames[i], name);
}

void TCloudsObject::UnloadResources()
{
    mBack.FreeImage();
    for (StaticImage& cloud : mClouds)
        cloud.FreeImage();
}

int TCloudsObject::TileLength(int layer) const
{
    const StaticImage& cloud = mClouds[layer];
    if (!cloud.GetTexture())
        return 0;
    return mWorkVertical ? cloud.GetTexture()->Height() : cloud.GetTexture()->Width();
}

bool TCloudsObject::Update(float dt)
{
    if (!visible)
        return false;
    for (int i = 0; i < kLayers; ++i) {
        const int tile = TileLength(i);
        if (tile <= 0)
            continue;
        mOffsets[i] = WrappedOffset(mOffsets[i] + mWorkSpeeds[i] * dt, mWorkSpeeds[i] > 0.0f, tile);
    }
    return false;
}

float TCloudsObject::WrappedOffset(float offset, bool forward, int tile) const
{
    const float length = static_cast<float>(tile);
    if (!std::isfinite(offset))
        return 0.0f;
    if (forward) {
        // Forward, the offset steps back a tile once it passes the area's
        // width (a vertical layer: its own tile's height).
        const float limit = mWorkVertical ? length : static_cast<float>(mWorkRect[2]);
        if (offset > limit)
            offset -= length;
        // A layer moving more than a tile in one update is folded back all
        // the way, or it would run away.
        if (offset > limit) {
            const float over = std::fmod(offset - limit, length);
            offset = over > 0.0f ? limit - length + over : limit;
        }
        return offset;
    }
    // Still or backward, it steps on a tile once it falls below 0, both ways
    // round (a vertical layer too: stepping on whenever the offset is below
    // the tile's height would add a tile at every update).
    if (offset < 0.0f)
        offset += length;
    if (offset < 0.0f) {
        offset = std::fmod(offset, length);
        if (offset < 0.0f)
            offset += length;
    }
    return offset;
}

void TCloudsObject::Draw(float parentAlpha)
{
    if (!visible)
        return;
    const IntRect area{mWorkRect[0], mWorkRect[1], mWorkRect[2], mWorkRect[3]};
    std::unique_ptr<ScopedClipRect> clip;
    if (mClip)
        clip = std::make_unique<ScopedClipRect>(area);
    if (mBack.GetTexture())
        mBack.Draw(1.0f);
    for (int i = 0; i < kLayers; ++i) {
        const int tile = TileLength(i);
        if (tile <= 0)
            continue;
        StaticImage& cloud = mClouds[i];
        cloud.alpha = alpha;
        cloud.params.blendMode = mBlendMode;
        // Tiles from the first one that reaches the area's start edge (or,
        // unclipped, the screen's) on to the area's far edge: the layer
        // covers the whole area, and unclipped everything before it too.
        const float origin = static_cast<float>(mWorkVertical ? area.y : area.x);
        const float end = origin + static_cast<float>(std::max(mWorkVertical ? area.h : area.w, 1));
        const float length = static_cast<float>(tile);
        const float start = mClip ? origin : std::min(origin, 0.0f);
        float c = origin + mOffsets[i];
        if (c > start)
            c -= std::ceil((c - start) / length) * length;
        // Unclipped, tiles wholly before the screen's edge are left out.
        if (!mClip && c + length <= 0.0f)
            c += std::floor(-c / length) * length;
        for (int drawn = 0; c < end && drawn < kMaxTiles; c += length, ++drawn) {
            if (mWorkVertical)
                cloud.SetPosition(static_cast<float>(area.x), c, false);
            else
                cloud.SetPosition(c, static_cast<float>(area.y), false);
            cloud.Draw(parentAlpha);
        }
    }
}
