#pragma once
// AnimObject2: a sprite description read from an INI file. It holds the
// frame ids, per-frame delays, scales, angles and colours that its owner
// plays; it neither updates nor draws by itself.
#include "engine/draw/DrawObject.h"
#include "engine/draw/StaticImage.h"

#include <string>
#include <vector>

class IniSection;

class AnimObject2 : public DrawObject
{
public:
    AnimObject2() = default;
    ~AnimObject2() override = default;

    // Reads the file; its section "Main" names (key "Sprite") the section
    // describing the sprite. False when the file can't be read.
    bool LoadFromFile(const std::string& file);
    void LoadSections(const IniSection& mainSection, const IniSection& sprite, const std::string& file);

    // Back to the start frame, not finished, counters cleared.
    void Reset() override;
    bool IsActive() const { return !finished; }
    void Finish() { finished = true; }
    void SetPosition(float px, float py, bool positionIsCentre) override;
    void SetPosition(int px, int py) { SetPosition(static_cast<float>(px), static_cast<float>(py), false); }
    using DrawObject::SetScale;
    void SetScale(float s) override { scale = s; }
    void SetAngle(float radians) override { angle = radians; }
    float GetAngle() const override { return angle; }
    // Copies the description (not the image) from another sprite.
    void Assign(const AnimObject2& other);

    int FrameCount() const { return static_cast<int>(frameIds.size()); }

    std::string fileName;
    bool neverEnding = true;
    bool stayOnLast = false;
    bool drawAdditive = false;
    std::vector<int> frameIds;
    std::vector<int> frameDelays;
    std::vector<float> frameScales;
    std::vector<float> frameAngles; // radians
    float deltaAngle = 0.0f;       // radians
    int startColor = 0;
    int endColor = 0;
    int colorDelay = 0;
    std::vector<int> frameColors;
    int startFrame = 0;
    int currentFrame = 0;
    float scale = 1.0f;
    // Time spent on the current frame and in the colour fade, for the owner.
    float frameTimer = 0.0f;
    float colorTimer = 0.0f;
    StaticImage image;
};
