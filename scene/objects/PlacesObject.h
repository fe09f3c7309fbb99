#pragma once
// Places puzzles: pieces that each show a picture and must be brought into
// the right order by taking one with its tool and dropping it on another,
// which exchanges the two pictures. The handle around the pieces reports its
// after-event reactions once every piece shows its wanted picture. In the
// picture family (TPlacesObject) a piece's picture is its own image and the
// exchanged pictures glide home; in the item family (TPlacesItemsObject) the
// pictures are the piece's children, one shown at a time.
#include "engine/motion/MoveTween.h"
#include "engine/draw/StaticImage.h"
#include "scene/ToolSource.h"
#include "scene/objects/ContainerObjects.h"

#include <memory>
#include <string>
#include <vector>

template <class Piece> class TPlacesHandle;

// What the pieces of both families share: taken with a tool (which puts
// down the piece that tool carried before; pieces carried by other tools
// stay taken), set in place once they show their wanted picture, then, when
// asked to, locked with a mark shown over them.
template <class Piece> class TPlacesPiece : public TObject
{
public:
    void Draw(float parentAlpha) override;
    int GetKind() const override { return 33; }
    void LoadResources() override;
    void UnloadResources() override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void Start(int step, int px, int py) override;
    void Unlock() override;
    bool MarkToolUseDone(int index, std::vector<TToolUse>& list) override;
    void OnToolSuccess(const TMouseRecord& mouse) override;
    bool IsMovable() const override { return true; }
    std::string GetWrongToolReaction(TTool* tool) override { (void)tool; return std::string(); }

    void SetInPlace();
    // The piece of the same handle that the held tool carries, when it is
    // not this one; null when none.
    Piece* CarriedByTool(const TMouseRecord& mouse) const;
    // No tool carries the piece any more, whichever took it: its picture was
    // exchanged, or the room was restored with an empty hand.
    void PutDown();

    // A tool carries the piece's picture. A tool carries one piece: it
    // lets go of it when it is used, wherever, or takes another piece.
    bool mTaken = false;
    TPlacesHandle<Piece>* mHandle = nullptr; // not owned
    bool mPlacedByStart = false;
    bool mInPlace = false;
    bool mLockAfterSet = false;
    StaticImage mSetImage;
    std::string mTakeSound;

protected:
    // The press counted by the object as any press is. A drop is a use of
    // the tool but starts nothing: only the picture the piece then shows says
    // whether it is right. A drop that would exchange pictures (`exchange`)
    // counts however often the piece was dropped on before, so that the tool
    // in hand is used up by every exchange. Sets mDropCounted.
    bool CountPress(const TMouseRecord& mouse, bool exchange);
    // The last counted press was a use of the tool in hand.
    bool mDropCounted = false;
    // Shows the mark where the piece's picture is.
    void ShowSetImage();
    // The texture name of the picture the piece shows now.
    virtual std::string ShownPicture() const;
    // Whether the mark's position is its centre.
    virtual bool CentresSetImage() const { return false; }

private:
    // The piece as what its tools carry: let go of by one tool, it stays
    // taken while another still carries it.
    class Carried : public TToolSource
    {
    public:
        explicit Carried(TPlacesPiece& piece) : mPiece(piece) {}
        void PutDown() override { mPiece.mTaken = IsToolSourceCarried(*this); }
        TPlacesPiece& mPiece;
    };

    // A tool is being used on the piece.
    bool mApplyingTool = false;
    // What the tools that took the piece carry; made anew when the piece is
    // put down, so that no tool carries it from then on.
    std::shared_ptr<Carried> mCarried = std::make_shared<Carried>(*this);
};

// What the handles of both families share: they pass the mouse to their
// pieces, spread their lock to them and report their after-event reactions
// once every piece is set in place.
template <class Piece> class TPlacesHandle : public TTransparentObject
{
public:
    int GetKind() const override { return 32; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse, bool& claimed) override;
    bool OnMouseUp(const TMouseRecord& mouse) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void OnShow() override;
    void Unlock() override;
    void Lock() override;

    // Marks every right piece in place; true when all are right.
    bool AllPlaced();
    // Reports the completion once.
    void ReportSolved();
    // Reports the completion once every piece is right.
    void CheckSolved();

    float mMovingTime = 0.001f;
    bool mAlignToCenter = false;
    bool mSolvedReported = false;
};

class TPlacesObject : public TPlacesPiece<TPlacesObject>
{
public:
    bool Update(float dt) override;
    bool OnMouseDown(const TMouseRecord& mouse) override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;

    void SwapWith(TPlacesObject& other);
    void StartMoveHome();
    bool IsRight() const;
    bool IsMoving() const { return mMove.running; }

    std::string mNeededPicture;
    MoveTween mMove;

private:
    // Restored right but not yet set in place: the glide whose end would
    // have found it was not saved, so the handle looks on the next update.
    bool mCheckAfterLoad = false;
};

class TPlacesHandleObject : public TPlacesHandle<TPlacesObject>
{
public:
    void Draw(float parentAlpha) override;
    void OnFirstEnter() override { TObject::OnFirstEnter(); }
};

class TPlacesItemsObject : public TPlacesPiece<TPlacesItemsObject>
{
public:
    bool OnMouseDown(const TMouseRecord& mouse) override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void OnShow() override;

    void SetIndex(int i);
    bool IsRight() const { return mPlacedByStart || mIndex == mCorrectIndex; }

    int mIndex = 0;
    int mCorrectIndex = 0;

protected:
    bool CentresSetImage() const override { return mDrawType == 1; }
    std::string ShownPicture() const override;
};

class TPlacesItemsHandleObject : public TPlacesHandle<TPlacesItemsObject>
{
public:
    void Draw(float parentAlpha) override { TObject::Draw(parentAlpha); }
    void OnFirstEnter() override;
};

extern template class TPlacesPiece<TPlacesObject>;
extern template class TPlacesPiece<TPlacesItemsObject>;
extern template class TPlacesHandle<TPlacesObject>;
extern template class TPlacesHandle<TPlacesItemsObject>;
