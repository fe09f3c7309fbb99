#pragma once
// Effector kinds that add little to the base: TCadrEffector sets up the
// frames of a frame-animated target, TParentSignalEffector reports its
// channels' ends to the target's parent.
#include "scene/Effector.h"

class TCadrImage;

class TCadrEffector : public TEffector
{
public:
    TCadrEffector() = default;

    void LoadFromXml(const TiXmlElement* element) override;
    // Stores the target and, when it shows a frame sheet, sets up its frames.
    void SetTarget(DrawObject* target) override;
    std::unique_ptr<TEffector> Clone() const override;

    // Tile size, then frames with this effector's speed, count and size,
    // then the image's uniform scale.
    void ConfigureFrames(TCadrImage& image, float scale) const;

    int mFrameWidth = -1;
    int mFrameHeight = -1;
    int mFrameCount = -1;
    int mTileWidth = 0;
    int mTileHeight = 0;
    float mSpeed = 0.0f;

protected:
    TCadrEffector(const TCadrEffector& other) = default;
};

class TParentSignalEffector : public TEffector
{
public:
    TParentSignalEffector() = default;

    // The target's parent object is told instead of the target.
    void OnChannelFinished(int channel) override;
    std::unique_ptr<TEffector> Clone() const override;

protected:
    TParentSignalEffector(const TParentSignalEffector& other) = default;
};
