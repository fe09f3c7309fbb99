#pragma once
// One location of a travel map drawn as a scene. Its id names a room of the
// space registry; its pictures tell whether that room is still unavailable
// (new), open, or visited, and a click on an open location leads there.
#include "engine/draw/AlphaStaticImage.h"
#include "engine/motion/MoveTween.h"
#include "engine/draw/StaticImage.h"
#include "scene/Object.h"

#include <memory>

class TRoom;
class TSimpleTextImage;

class TMapObject : public TObject
{
public:
    TMapObject();
    ~TMapObject() override;

    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    int GetKind() const override { return 53; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    void LoadResources() override;
    void UnloadResources() override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void OnShow() override;
    void OnHide() override;
    void DrawOverlay() override;
    void SetAlpha(float a) override;

    // Id of the window a click on an open location closes.
    static constexpr int kMapWindowId = 6;

    bool mVisited = false;
    bool mHasTasks = false;
    bool mNewRoom = true;
    bool mHidden = false;
    StaticImage mCurrentPicture;
    StaticImage mTaskPicture;
    StaticImage mUnavailablePicture;
    AlphaStaticImage mOutPicture;
    AlphaStaticImage mPreviewPicture;
    int mTextOffsetX = 15;
    int mTextOffsetY = 115;
    float mOutTime = 0.3f;
    float mPreviewTime = 0.3f;
    int mPreviewOffset = 10;
    int mPreviewX = 0;
    int mPreviewY = 0;
    MoveTween mPreviewMove;
    std::unique_ptr<TSimpleTextImage> mNameText;
    TRoom* mRoomFound = nullptr; // not owned

private:
    void ClearFades();
    static void DrawOpaque(StaticImage& picture);
    StaticImage* Pictures(int index);
};
