#pragma once
// An animated image (a frame sheet or keyframed images) that travels along a
// path, optionally turning with it, carries particle emitters behind and in
// front of it, and starts its journey again after a pause.
#include "engine/draw/CadrImage.h"
#include "engine/draw/CadrImage2.h"
#include "engine/draw/DrawObject.h"
#include "engine/motion/MoveTween.h"
#include "engine/motion/ParticleSystem.h"
#include "engine/motion/PathMover.h"
#include "engine/motion/Tween.h"
#include "scene/Object.h"

#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

// One particle emitter carried by a moving image.
class TParticleItem : public DrawObject
{
public:
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    void SetPosition(float px, float py, bool positionIsCentre) override;
    void Play() override;
    void LoadFromXml(const TiXmlElement* element);

    int mOffsetX = 0;
    int mOffsetY = 0;
    int mZ = 0;
    float mAnchorX = 0.0f;
    float mAnchorY = 0.0f;
    std::unique_ptr<ParticleSystem> mSystem;
};

class TParticleVectors : public DrawObject
{
public:
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    void SetPosition(float px, float py, bool positionIsCentre) override;
    void Play() override;
    void DrawLayer(int z, float parentAlpha);
    void LoadFromXml(const TiXmlElement* element);

    std::vector<std::unique_ptr<TParticleItem>> mItems;
};

class TrajectoryMoverCadrImage2 : public DrawObject,
                                  public IncValueListener,
                                  public TMoveObjListener,
                                  public TLineMoverListener
{
public:
    TrajectoryMoverCadrImage2();
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    void SetPosition(float px, float py, bool positionIsCentre) override;
    void Play() override;
    virtual void LoadResources();
    virtual void UnloadResources();
    // Fills the image from an element; owner names it in log lines.
    void LoadTrajectoryImages(const TiXmlElement* element, float referenceW, float referenceH,
                              const std::string& owner);

    void OnTweenFinished(Tween& tween) override;
    void OnMoverArrived(MoveObj_t& mover) override;
    void OnMoveFinished(MoveTween& move) override;

    // Where the image in use stands.
    float ImageX() const;
    float ImageY() const;

    TCadrImage2 mKeyframes;
    TCadrImage mFrames;
    MoveObj_t mPathMover;
    MoveTween mSegments;
    int mPathType = 0;
    int mOffsetX = 0;
    int mOffsetY = 0;
    float mAddAngle = 0.0f;
    float mRestartTime = 0.0f;
    Tween mRestart;
    bool mFrameMode = true;
    float mScale = 1.0f;
    TParticleVectors mEmitters;
    int mId = 0;
    // A path of type 0 or 2 could be made.
    bool mHasPath = false;
};

// The scene object that carries a trajectory-moved image.
class TrajectoryMoverCadrImage2Object : public TObject
{
public:
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void LoadResources() override;
    void UnloadResources() override;

    TrajectoryMoverCadrImage2 mMover;
};

// The trajectory of the library with exactly this name, or null.
Trajectory* FindTrajectory(const std::string& name);
