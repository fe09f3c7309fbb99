#pragma once
// Kinds that animate themselves: a frame-sheet animation with a script of
// timed pauses and moves (the line-moving form carries the frames along
// straight lines), a plain object that passes the mouse to its children in
// order, a focuser that fades in and out on each start, and an image that
// stretches up and down from its bottom edge.
#include "engine/draw/CadrImage.h"
#include "engine/motion/MoveTween.h"
#include "engine/motion/Tween.h"
#include "scene/Object.h"

#include <memory>
#include <string>
#include <vector>

struct TAnimMoveRecord
{
    float pause = 0.0f;
    float diff = 0.0f;
    int startX = 0, startY = 0;
    int endX = 0, endY = 0;
    float time = 0.0f;
    bool dontMove = true;
};

class TAnimObject : public TObject
{
public:
    void Draw(float parentAlpha) override { (void)parentAlpha; DrawAnim(); }
    bool Update(float dt) override;
    void SetVisible(bool value) override;
    void Play() override;
    int GetKind() const override { return 11; }
    void LoadResources() override;
    void UnloadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void Start(int step, int px, int py) override;
    bool IsActive() const override { return mActive; }

    virtual void DrawAnim();
    virtual void Reinit(const std::string& file, float speed, int count, int frameW, int frameH);
    virtual void StopAnim();
    virtual void SetAnimPosition(int px, int py);
    virtual void LoadMoveData(const TiXmlElement* element);
    virtual void StartLineMove(float sx, float sy, float ex, float ey, float time)
    {
        (void)sx, (void)sy, (void)ex, (void)ey, (void)time;
    }
    virtual void StartMoves();
    virtual void NextMove();
    virtual void ClearMoveFlags() { mMoving = mPausing = false; }
    virtual void StopMoves();
    virtual bool MoveStep(float dt) { (void)dt; return false; }

    TCadrImage mSheet;
    bool mPlay = false;
    std::vector<TAnimMoveRecord> mMoves;
    int mMoveIndex = -1;
    bool mMoving = false;
    bool mPausing = false;
    Tween mPauseTween;
};

class TLineMovingAnimObject : public TAnimObject
{
public:
    int GetKind() const override { return 12; }
    void LoadState(TBaseBuffer& buffer) override;
    void SaveState(TBaseBuffer& buffer) override;
    bool IsMovable() const override { return true; }
    void StartLineMove(float sx, float sy, float ex, float ey, float time) override;
    bool MoveStep(float dt) override;

    MoveTween mLineMove;
};

class TAnimFileObject : public TObject
{
public:
    int GetKind() const override { return 39; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse, bool& claimed) override;
    bool OnMouseUp(const TMouseRecord& mouse) override;
    bool AcceptsDrop(int arg) override;
};

class TFocuserObject : public TObject
{
public:
    bool Update(float dt) override;
    int GetKind() const override { return 60; }
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void Start(int step, int px, int py) override;
    bool HitTest(int px, int py) override { (void)px; (void)py; return alpha > 0.0f; }

    Tween mFade;
    float mShownAlpha = 0.0f;
    bool mToggle = true;
    float mTime = 1.0f;
};

class TFlexibleObject : public TObject
{
public:
    bool Update(float dt) override;
    // value: the vertical factor to reach; time: seconds, or the "time"
    // attribute when negative.
    void SetScaleXY(float value, float time) override;
    int GetKind() const override { return 24; }
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void OnShow() override;
    bool IsMovable() const override { return true; }

    virtual void ApplyFlex(float factor) = 0;
    virtual float FactorFor(int h) const = 0;
    virtual int HeightFor(float factor) const = 0;

    int mBase[4] = {0, 0, 0, 0};
    int mCurrentRect[4] = {0, 0, 0, 0};
    float mFlex = 1.0f;
    float mTime = 0.1f;
    Tween mFlexTween;

protected:
    // The rectangle at rest is taken on the first show only.
    bool mBaseTaken = false;
};

class TUDFlexibleObject : public TFlexibleObject
{
public:
    int GetKind() const override { return 25; }
    void ApplyFlex(float factor) override;
    float FactorFor(int h) const override;
    int HeightFor(float factor) const override;
};
