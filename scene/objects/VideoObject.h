#pragma once
// TVideoObject: a scene object that plays an Ogg Theora file through the
// engine's decoder. A showing starts with Start, steps the decoder at the
// video's frame rate, fires timed sound and monologue commands, and at its end
// posts commands, counts like a click and may schedule a repeat.
// TFinishVideoWrapperObject reports its event reactions after a pass of the
// video object it contains.
#include "engine/motion/Tween.h"
#include "engine/video/VideoWindow.h"
#include "scene/Object.h"
#include "scene/VideoBudget.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class TVideoObjectListener
{
public:
    virtual ~TVideoObjectListener() = default;
    virtual void OnVideoFinished() {}
    // `passes` passes of the current showing are complete.
    virtual void OnPassDone(int passes) { (void)passes; }
};

// One entry of a timed command list: its id falls due `time` seconds into a
// showing.
struct TTimedEntry
{
    std::string id;
    float time = 0.0f;
};

// "id,seconds;id,seconds": one entry per ';' piece; a piece that does not
// split into exactly two parts keeps an empty id and time 0.
std::vector<TTimedEntry> ParseTimedList(const std::string& text);

// A streaming texture with an alpha channel (0xAARRGGBB texels), blended when
// drawn; empty without a renderer.
TexturePtr CreateAlphaStreamingTexture(int width, int height);

class TVideoObject : public TObject, public TVideoWindowDataListener
{
public:
    static constexpr int kKind = 10;

    TVideoObject();
    ~TVideoObject() override;

    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    int GetKind() const override { return kKind; }
    void LoadResources() override;
    void UnloadResources() override;
    void OnRoomLeave() override {}
    void LoadState(TBaseBuffer& buffer) override;
    void LoadAttributes(TXmlAttributes& attributes, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void Start(int step, int px, int py) override;
    bool HitTest(int px, int py) override;

    // The decoder reports a completed pass.
    void OnVideoDataEnd(int passes) override;

    // Opens the decoder unless a frame texture already exists.
    void OpenVideo(const std::string& file, bool stretch, int passes, bool withAlpha);
    // The end of a showing.
    void OnVideoEnd();
    // Closes the decoder and drops the frame texture.
    void CloseVideo();

    TVideoWindow* Window() const { return mWindow.get(); }
    const TexturePtr& FrameTexture() const { return mFrameTexture; }
    int FrameWidth() const;
    int FrameHeight() const;

    std::unique_ptr<TVideoWindow> mWindow;
    bool mSpare = false;
    float mElapsed = 0.0f;
    float mFrameAccumulator = 0.0f;
    int mShowings = 0;
    // -1: no limit; n allows n + 1 showings.
    int mShowingLimit = -1;
    bool mStretch = false;
    bool mFinished = true;
    TexturePtr mFrameTexture;
    float mRateOverride = 0.0f;
    float mFrameInterval = 0.0f;
    int mPasses = 1;
    bool mWithAlpha = false;
    float mRepeatTime = 0.0f;
    float mRepeatSpread = 0.0f;
    Tween mRepeatTimer;
    bool mPlayed = false;
    bool mFirstFrameOnLoad = true;
    bool mHideInterface = false;
    bool mRestoreInterface = true;
    bool mLockLocation = false;
    bool mUnlockLocation = true;
    TVideoObjectListener* mVideoListener = nullptr; // not owned
    bool mCheckCoordinates = false;
    bool mLoadIfPlayed = true;
    int mMonologueIndex = 0;
    int mSoundIndex = 0;
    std::vector<TTimedEntry> mMonologues;
    std::vector<TTimedEntry> mSounds;
    bool mShowFrame = false;
    bool mHideFrame = true;

protected:
    // Converts the decoded frame into the frame texture.
    void UploadFrame();
    // Opens the video and shows its first frame, as loading does.
    void LoadVideoResources();

private:
    // Gives the bytes the open video held back to its room's budget.
    void ReleaseVideoBudget();

    // Passes the decoder had completed at the last frame step.
    int mSeenPasses = 0;
    // The budget the open video's bytes were taken from, and how many.
    std::shared_ptr<TVideoBudget> mVideoBudget;
    std::size_t mBudgetBytes = 0;
    StaticImage* FrameImage();
    std::unique_ptr<StaticImage> mFrameImage;
};

class TFinishVideoWrapperObject : public TObject, public TVideoObjectListener
{
public:
    static constexpr int kKind = 78;

    bool Update(float dt) override;
    int GetKind() const override { return kKind; }
    void LoadState(TBaseBuffer& buffer) override;
    void OnLoaded() override;
    void SaveState(TBaseBuffer& buffer) override;
    void Start(int step, int px, int py) override;
    void OnPassDone(int passes) override;

    bool mArmed = false;
    bool mPassDone = false;
};
