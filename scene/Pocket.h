#pragma once
// TPocket: a close-up sub-scene of a room, read from a "pocket" element. It
// opens over its owner (zooming in from the point that opened it, with the
// owner darkened behind it), takes the input and drawing first while open,
// and zooms out towards that point when closed. Pockets nest.
#include "engine/draw/StaticImage.h"
#include "scene/Room.h"

#include <cfloat>
#include <string>

class TShowPocketEffector;

class TPocket : public TRoom
{
public:
    TPocket();
    ~TPocket() override;

    int GetKindMask() const override { return 8; }
    void LoadAttributes(const TiXmlElement* element) override;
    void Show() override;
    int Hide() override;
    void OnCompleted() override;
    void DrawLayer0() override;
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse) override;
    bool OnMouseUp(const TMouseRecord& mouse) override;
    void Activate(int arg) override;
    void Deactivate() override;
    void MoveBy(int dx, int dy) override;
    TPocket* FindPocket(const std::string& name) override;

    // The show effector, when the pocket has one.
    TShowPocketEffector* ShowEffector() const;
    // The pocket is zooming in or out.
    bool IsZooming() const;
    // The point it zooms from has been set (by the file or the first opening).
    bool HasStartPoint() const { return mStartX != FLT_MAX && mStartY != FLT_MAX; }

    static constexpr float kUnset = FLT_MAX;
    int mBackImageX = 0;
    int mBackImageY = 0;
    std::string mBoxObject;
    TRoom* mOwner = nullptr; // not owned
    float mStartX = kUnset;
    float mStartY = kUnset;
    bool mActivateShadow = true;
    StaticImage mFrame;
    std::string mFrameName;
    bool mLoadTexturesOnLoadOwner = false;
    float mAppearTime = 0.3f;
    float mDisappearTime = 0.3f;
    // The rectangle given by the file (or its box object), restored on
    // every activation before empty sides are filled.
    int mSavedRect[4] = {0, 0, 0, 0};

private:
    void StartZoom(bool closing);
};
