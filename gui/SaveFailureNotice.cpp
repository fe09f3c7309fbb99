#include "gui/SaveFailureNotice.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Platform.h"
#include "engine/text/Terms.h"
#include "gui/MessageBox.h"
#include "gui/SaveFaultText.h"
#include "gui/WindowManager.h"

#include <memory>

namespace {

// The box for a failed save: the cause of this failure when the player can
// be told it, else the general message.
TMessageBoxOkWindow* NewFailureBox(const SaveFailure& failure)
{
    const FolderFault cause = WriteErrorFault(failure.error);
    if (cause != FolderFault::None && !failure.folder.empty())
        return NewSaveFaultBox(nullptr, "savefailed_caption", SaveFaultText("savefailed_cause", cause, failure.folder),
                               -1);
    return new TMessageBoxOkWindow(nullptr, "", "savefailed", -1);
}

// What the player has been told of failing saves this session.
class SaveNotice : public TFlyWindowListener
{
public:
    void Start(bool nothingSavedTold)
    {
        mNothingSavedTold = nothingSavedTold;
        mBox = TWindowRef();
        mToldAt.reset();
    }

    void OnFailure(const SaveFailure& failure)
    {
        if (mNothingSavedTold || !TMyWindowManager::Exists() || BoxOpen())
            return;
        // Told of this run of failures already: quiet until saves work again.
        if (mToldAt && *mToldAt == SaveRecoveryCount())
            return;
        Raise(NewFailureBox(failure));
    }

    void Raise(TMessageBoxOkWindow* box)
    {
        if (!box)
            return;
        // One box at a time: a new one says more than the one still up
        // (the result of a picture rather than saves in general).
        TMyWindowManager* manager = TMyWindowManager::Instance();
        if (TMyWindow* open = mBox.Get())
            delete manager->RemoveWindow(open);
        box->keepUntilClosed = true;
        box->SetFlyListener(this);
        mBox = TWindowRef(box);
        mRaisedAt = SaveRecoveryCount();
        manager->AddPopup(box, 0.0f);
    }

    // The player closed the box: told of the failures up to its raising.
    void OnFlyWindowClosed(TFlyWindow* window, int id, int result) override
    {
        (void)window, (void)id, (void)result;
        mToldAt = mRaisedAt;
    }

private:
    bool BoxOpen() const { return mBox.Get() != nullptr; }

    bool mNothingSavedTold = false;
    TWindowRef mBox;
    int mRaisedAt = 0;
    // The count of recoveries when the player last closed a box.
    std::optional<int> mToldAt;
};

// Outlives every box it listens to (boxes may be deleted at shutdown after
// the listener is removed).
SaveNotice& Notice()
{
    static SaveNotice* notice = new SaveNotice;
    return *notice;
}

} // namespace

std::u16string SaveFailureText(const SaveFailure& failure, const std::string& leadKey,
                               const std::string& fallbackKey)
{
    const FolderFault cause = WriteErrorFault(failure.error);
    if (cause != FolderFault::None && !failure.folder.empty())
        return SaveFaultText(leadKey, cause, failure.folder);
    return TTerms::Instance()->GetWText(fallbackKey);
}

void InstallSaveFailureNotice()
{
    // A copy of the game started beside a running one saves nothing, and so
    // does one whose user folder can't be used; the main menu told the
    // player so at the start: no failed save of theirs is a surprise.
    Notice().Start(NothingSavedWasTold());
    SetSaveFailureListener([](const SaveFailure& failure) { Notice().OnFailure(failure); });
}

void RemoveSaveFailureNotice()
{
    SetSaveFailureListener(nullptr);
}

bool NothingSavedWasTold()
{
    const TPlatform* platform = TPlatform::Instance();
    return platform->UserFolderInUse() || platform->SaveFault().IsFault();
}

void RaiseSaveFailureBox(TMessageBoxOkWindow* box)
{
    if (TMyWindowManager::Exists())
        Notice().Raise(box);
    else
        delete box;
}
