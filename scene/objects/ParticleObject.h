#pragma once
// A particle system run by a scene object, emitting from the object's
// rectangle or from an outline polygon once the object has been started.
#include "engine/motion/ParticleSystem.h"
#include "engine/draw/Point.h"
#include "scene/Object.h"

#include <memory>
#include <string>
#include <vector>

class TParticleObject : public TObject
{
public:
    TParticleObject();
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    int GetKind() const override { return 47; }
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void Start(int step, int px, int py) override;
    void ResetKind() override { mActive = false; }

    const ParticleSystem* System() const { return mSystem.get(); }

    std::unique_ptr<ParticleSystem> mSystem;
    std::string mDescriptionName;
    int mSourceKind = 3;
    std::vector<Point> mOutline;

private:
    // Builds the system from the description; false (logged once) when the
    // description can't be read.
    bool MakeSystem();
    bool mLoggedMissing = false;
};
