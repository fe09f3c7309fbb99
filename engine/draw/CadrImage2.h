#pragma once
// TCadrImage2: cycles through separate images, each with its own offset, at
// a fixed time per frame.
#include "engine/draw/DrawObject.h"
#include "engine/draw/StaticImage.h"

#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

class TCadrImage2 : public DrawObject
{
public:
    struct Frame
    {
        std::string name;
        StaticImage image;
        int offsetX = 0;
        int offsetY = 0;
        int baseX = 0;
        int baseY = 0;
        bool posIsCenter = false;
        float angle = 0.0f;
    };

    TCadrImage2() = default;
    ~TCadrImage2() override = default;

    // Draws the current frame while playing.
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    void SetPosition(float px, float py, bool positionIsCentre) override;
    using DrawObject::SetScale;
    void SetScaleXY(float sx, float sy) override;
    // Plays again from the first frame.
    void Reset() override;
    void Play() override { Reset(); }

    void LoadFromXml(const TiXmlElement* element, bool loadImages);
    void ReloadImages();
    void FreeImages();
    void SetAdditive(bool additive);

    float alphaFactor = 1.0f;
    bool playing = false;
    float frameTime = 0.0f;
    float frameElapsed = 0.0f;
    int currentFrame = 0;
    int frameCount = 0;
    std::vector<std::unique_ptr<Frame>> frames;
    bool stayOnLast = false;
};
