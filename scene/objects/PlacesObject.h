#pragma once
// Places puzzles: pieces that each show a picture and must be brought into
// the right order by taking one with its tool and dropping it on another,
// which exchanges the two pictures. The handle around the pieces reports its
// after-event reactions once every piece shows its wanted picture. In the
// picture family (TPlacesObject) a piece's picture is its own image and the
// exchanged pictures glide home; in the item family (TPlacesItemsObject) the
// pictures are the piece's children, one shown at a time.
#include "engine/MoveTween.h"
#include "engine/StaticImage.h"
#include "scene/objects/PuzzleFrame.h"

#include <string>
#include <vector>

class TPlacesHandleObject;
class TPlacesItemsHandleObject;

class TPlacesObject : public TObject
{
public:
    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    int GetKind() const override { return 33; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    void LoadResources() override;
    void UnloadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void Start(int step, int px, int py) override;
    void Unlock() override;
    bool MarkToolUseDone(int index, std::vector<TToolUse>& list) override;
    bool IsMovable() const override { return true; }
    std::string GetWrongToolReaction(TTool* tool) override { (void)tool; return std::string(); }

    void SwapWith(TPlacesObject& other);
    void StartMoveHome();
    void SetInPlace();
    bool IsRight() const;
    bool IsMoving() const { return mMove.running; }

    bool mTaken = false;
    std::string mNeededPicture;
    MoveTween mMove;
    TPlacesHandleObject* mHandle = nullptr; // not owned
    bool mPlacedByStart = false;
    bool mInPlace = false;
    bool mLockAfterSet = false;
    StaticImage mSetImage;
    std::string mTakeSound;

private:
    void ShowSetImage();
};

class TPlacesHandleObject : public TPuzzleFrame
{
public:
    void Draw(float parentAlpha) override;
    int GetKind() const override { return 32; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse, bool& claimed) override;
    bool OnMouseUp(const TMouseRecord& mouse) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void OnFirstEnter() override { TObject::OnFirstEnter(); }
    void OnShow() override;
    void Unlock() override;
    void Lock() override;

    // Marks every right piece in place; true when all are right.
    bool AllPlaced();
    // Reports the completion once.
    void ReportSolved();

    float mMovingTime = 0.001f;
    bool mAlignToCenter = false;
    bool mSolvedReported = false;
};

class TPlacesItemsObject : public TObject
{
public:
    void Draw(float parentAlpha) override;
    int GetKind() const override { return 33; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    void LoadResources() override;
    void UnloadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void OnShow() override;
    void Start(int step, int px, int py) override;
    void Unlock() override;
    bool MarkToolUseDone(int index, std::vector<TToolUse>& list) override;
    bool IsMovable() const override { return true; }
    std::string GetWrongToolReaction(TTool* tool) override { (void)tool; return std::string(); }

    void SetIndex(int i);
    void SetInPlace();
    bool IsRight() const { return mPlacedByStart || mIndex == mCorrectIndex; }

    bool mTaken = false;
    TPlacesItemsHandleObject* mHandle = nullptr; // not owned
    bool mPlacedByStart = false;
    bool mInPlace = false;
    bool mLockAfterSet = false;
    StaticImage mSetImage;
    std::string mTakeSound;
    int mIndex = 0;
    int mCorrectIndex = 0;

private:
    void ShowSetImage();
};

class TPlacesItemsHandleObject : public TPuzzleFrame
{
public:
    void Draw(float parentAlpha) override { TObject::Draw(parentAlpha); }
    int GetKind() const override { return 32; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse, bool& claimed) override;
    bool OnMouseUp(const TMouseRecord& mouse) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void OnFirstEnter() override;
    void OnShow() override;
    void Unlock() override;
    void Lock() override;

    bool AllPlaced();
    void CheckSolved();

    float mMovingTime = 0.001f;
    bool mAlignToCenter = false;
    bool mSolvedReported = false;
};
