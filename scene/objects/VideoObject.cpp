/*
 * Plays a video file inside a scene object by uploading decoded frames into a streaming texture
 * and drawing that as an image. Start opens the file if needed and posts the interface commands;
 * Update then advances the clock, fires timed sounds and monologues, and uploads new frames. When
 * playback ends, the file is closed and its listeners are told. The video window and the bytes it
 * takes from the room's budget must be released together. The wrapper object at the end listens to
 * a child video and turns the first finished pass after its own start into one event.
 */
#include "scene/objects/VideoObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "engine/images/Renderer.h"
#include "engine/files/SaveStream.h"
#include "engine/draw/StaticImage.h"
#include "engine/text/StringUtils.h"
#include "engine/files/Xml.h"
#include "scene/Executer.h"
#include "scene/GameSpace.h"
#include "scene/GameSpaceCommand.h"
#include "scene/ObjectListener.h"

#include <SDL.h>

namespace {

// The showing limit that allows any number of showings.
constexpr int kNoShowingLimit = -1;

void Post(const char* name, const std::string& text = std::string())
{
    PostGameSpaceCommand(GameSpaceCommand(name, 0, text));
}

} // namespace

// Returns an empty handle when there is no renderer, a size is zero or negative, or SDL refuses
// the texture, so callers must check IsEmpty. Blending lets the scene show through where a frame's
// alpha is low.
TexturePtr CreateAlphaStreamingTexture(int width, int height)
{
    SDL_Renderer* renderer = GetSDLRenderer();
    if (!renderer || width <= 0 || height <= 0)
        return TexturePtr();
    SDL_Texture* sdl =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!sdl)
        return TexturePtr();
    SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
    TexturePtr texture = TexturePtr::CreateEmpty();
    texture->Adopt(sdl);
    return texture;
}

// Splits at semicolons, then at the comma: "intro,1.5;bell,4" gives two entries. A piece without
// exactly one comma still adds an entry, left as constructed, so "a,1;;b,2" gives three and
// positions in the list are kept.
std::vector<TTimedEntry> ParseTimedList(const std::string& text)
{
    std::vector<TTimedEntry> list;
    if (text.empty())
        return list;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(';', start);
        const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        TTimedEntry entry;
        const std::size_t comma = piece.find(',');
        if (comma != std::string::npos && piece.find(',', comma + 1) == std::string::npos) {
            entry.id = piece.substr(0, comma);
            entry.time = XmlNumber(piece.substr(comma + 1));
        }
        list.push_back(entry);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return list;
}

// ---- TVideoObject ----------------------------------------------------------------------

TVideoObject::TVideoObject() = default;

TVideoObject::~TVideoObject()
{
    // The budget is shared with the room, so an object that goes away with its video open must
    // give its bytes back.
    ReleaseVideoBudget();
}

void TVideoObject::ReleaseVideoBudget()
{
    // A second call does nothing, because the pointer and the count are cleared below; OpenVideo,
    // CloseVideo and the destructor rely on that. The shared pointer keeps the budget alive until
    // the bytes are returned.
    if (mVideoBudget)
        mVideoBudget->Give(mBudgetBytes);
    mVideoBudget.reset();
    mBudgetBytes = 0;
}

int TVideoObject::FrameWidth() const
{
    return mFrameTexture.IsEmpty() ? 0 : mFrameTexture->Width();
}

int TVideoObject::FrameHeight() const
{
    return mFrameTexture.IsEmpty() ? 0 : mFrameTexture->Height();
}

void TVideoObject::LoadAttributes(TXmlAttributes& a, const std::string& folder)
{
    TObject::LoadAttributes(a, folder);
    // The base reading leaves an empty entry for a missing attribute.
    const bool testAlpha = !a.Get("testalpha").empty();
    // The readings here mostly pass the current value as the fallback, so a setting made before
    // loading survives a missing attribute.
    mShowingLimit = a.GetInt("maxcountactive", mShowingLimit);
    mPasses = a.GetInt("loop", mPasses);
    mWithAlpha = a.GetBool("withalpha", mWithAlpha);
    mStretch = a.GetBool("stretch", mStretch);
    mRateOverride = a.GetFloat("fps", mRateOverride);
    mFirstFrameOnLoad = a.GetBool("getfirstframeonload", mFirstFrameOnLoad);
    mHideInterface = a.GetBool("hideinterf", mHideInterface);
    mRestoreInterface = a.GetBool("restoreinterf", mRestoreInterface);
    // Must follow the reading of "hideinterf", whose value is the default here: a video that hides
    // the interface also shows the frame unless told otherwise.
    mShowFrame = a.GetBool("showframe", mHideInterface);
    mHideFrame = a.GetBool("hideframe", mHideFrame);
    mLoadIfPlayed = a.GetBool("loadifplayed", mLoadIfPlayed);
    mLockLocation = a.GetBool("locklocation", mLockLocation);
    mUnlockLocation = a.GetBool("unlocklocation", mUnlockLocation);
    mRepeatTime = a.GetFloat("repeattime", mRepeatTime);
    mRepeatSpread = a.GetFloat("repeatrand", mRepeatSpread);
    mCheckCoordinates = a.GetBool("checkcoords", mCheckCoordinates);
    mMonologues = ParseTimedList(a.Get("monologs"));
    mSounds = ParseTimedList(a.Get("sounds"));
    // Only the presence of "testalpha" counts, and it turns coordinate checking on even if
    // "checkcoords" said no. Without it, the zero threshold makes HitTest accept the whole
    // rectangle.
    if (testAlpha)
        mCheckCoordinates = true;
    else
        mAlphaThreshold = 0;
}

void TVideoObject::OpenVideo(const std::string& file, bool stretch, int passes, bool withAlpha)
{
    // Nothing named (a tool without its own video): nothing to open.
    if (!mFrameTexture.IsEmpty() || file.empty())
        return;
    // A window can remain from an attempt that got no texture. It goes first, along with its
    // bytes, so that nothing is counted twice.
    mWindow.reset();
    ReleaseVideoBudget();
    mWindow = std::make_unique<TVideoWindow>();
    mWindow->listener = this;
    mWithAlpha = withAlpha;
    mPasses = passes;
    mWindow->loops = passes;
    mClickDelayLeft = 0.0f;
    mSeenPasses = 0;
    // The open videos of a room share one budget; an object outside a room
    // may still hold no more than a room.
    const TGameSpace* room = TopSpace();
    std::shared_ptr<TVideoBudget> budget = room ? room->VideoBudget() : nullptr;
    TVideoBudget outside;
    float rate = 0.0f;
    const TVideoBudget::Opening opening =
        (budget ? *budget : outside).Open(*mWindow, file, room ? room->mFileName : std::string(), rate);
    if (opening == TVideoBudget::Opening::LeftOut || opening == TVideoBudget::Opening::FailedBefore) {
        // Said once for the room's load.
        mWindow.reset();
        return;
    }
    // The amount is remembered because the window is usually gone by the time ReleaseVideoBudget
    // must give back exactly what was taken.
    if (budget && mWindow->HeldBytes() > 0) {
        mBudgetBytes = mWindow->HeldBytes();
        budget->Take(mBudgetBytes);
        mVideoBudget = std::move(budget);
    }
    // "fps" replaces only a rate that the file really delivered: 25 with an override of 12 becomes
    // 12. A rate of 0 has to stay 0, so that the failure check below still catches it.
    if (rate != 0.0f && mRateOverride != 0.0f)
        rate = mRateOverride;
    if (rate <= 0.0f) {
        TLog::Instance()->Printf("Failed to initialize movie: %s", file.c_str());
        mWindow.reset();
        ReleaseVideoBudget();
        return;
    }
    mFrameInterval = 1.0f / rate;
    // With alpha, the decoded picture is twice as wide as the frame that is drawn: 1280 pixels
    // give a frame of 640. A width or height still at zero then takes the frame's size.
    const int frameWidth = withAlpha ? mWindow->PictureWidth() / 2 : mWindow->PictureWidth();
    const int frameHeight = mWindow->PictureHeight();
    if (width == 0.0f)
        width = static_cast<float>(frameWidth);
    if (height == 0.0f)
        height = static_cast<float>(frameHeight);
    mFrameTexture = CreateAlphaStreamingTexture(frameWidth, frameHeight);
    if (!mFrameTexture.IsEmpty()) {
        mStretch = stretch;
        mFinished = false;
    }
}

void TVideoObject::CloseVideo()
{
    mWindow.reset();
    ReleaseVideoBudget();
    mFrameTexture.Reset();
    // Draw gave this image the same texture, so it has to let go of it as well.
    if (mFrameImage)
        mFrameImage->FreeImage();
}

void TVideoObject::UploadFrame()
{
    if (!mWindow || mFrameTexture.IsEmpty())
        return;
    // These are the same two conditions under which HitTest gets as far as asking for a pixel's
    // alpha.
    const bool keepGrid = mCheckCoordinates && mAlphaThreshold != 0;
    if (mWithAlpha)
        mWindow->UploadFrameWithAlpha(mFrameTexture.Get(), keepGrid);
    else
        mWindow->UploadFrame(mFrameTexture.Get(), keepGrid);
}

void TVideoObject::LoadVideoResources()
{
    OpenVideo(mTextureName, mStretch, mPasses, mWithAlpha);
    // Advancing to time zero puts a first picture into the texture before Start makes the object
    // drawable.
    if (mFirstFrameOnLoad && mWindow && !mFrameTexture.IsEmpty() && mWindow->Advance(0.0f))
        UploadFrame();
}

void TVideoObject::LoadResources()
{
    // A video that has been played isn't opened again with the resources unless "loadifplayed" is
    // set.
    if (!mLoadIfPlayed && mPlayed)
        return;
    LoadVideoResources();
}

void TVideoObject::UnloadResources()
{
    CloseVideo();
}

void TVideoObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    // Tested after the base Start, which therefore runs even when the showing itself is refused.
    if (mShowingLimit != kNoShowingLimit && mShowings > mShowingLimit)
        return;
    OpenVideo(mTextureName, mStretch, mPasses, mWithAlpha);
    if (mHideInterface)
        Post("hideinterf");
    if (mLockLocation)
        Post("locklocation");
    if (mShowFrame)
        Post("showframe");
    mActive = true;
    mElapsed = 0.0f;
    mClickDelayLeft = 0.0f;
    mFrameAccumulator = 0.0f;
    ++mShowings;
    // Both lists start over with each showing, so their sounds and monologues are fired again.
    mMonologueIndex = 0;
    mSoundIndex = 0;
}

void TVideoObject::OnVideoDataEnd(int passes)
{
    if (mVideoListener)
        mVideoListener->OnPassDone(passes);
}

bool TVideoObject::Update(float dt)
{
    TObject::Update(dt);
    // A hidden video pauses: its clock, its lists and its repeat timer stand still, though the
    // base update has run.
    if (!visible)
        return false;
    if (mActive) {
        if (mFrameTexture.IsEmpty() || !mWindow)
            return false;
        mElapsed += dt;
        // At most one sound is posted per call, in list order. With times 1.0 and 1.1 and a clock
        // that jumps from 0.9 to 1.2, the second waits for the next call. A late entry also holds
        // up those after it, so lists should be sorted by time.
        if (mSoundIndex < static_cast<int>(mSounds.size()) && mSounds[static_cast<size_t>(mSoundIndex)].time <= mElapsed)
            Post("play_sound", mSounds[static_cast<size_t>(mSoundIndex++)].id);
        if (mMonologueIndex < static_cast<int>(mMonologues.size()) &&
            mMonologues[static_cast<size_t>(mMonologueIndex)].time <= mElapsed)
            Post("videomonolog", mMonologues[static_cast<size_t>(mMonologueIndex++)].id);
        mFrameAccumulator += dt;
        // Frames are stepped no faster than the rate allows. At 25 per second the interval is
        // 0.04, so with steps of 0.016 the third call, at 0.048, gets through. The excess 0.008 is
        // dropped here, but Advance receives mElapsed, which loses nothing.
        if (mFrameInterval > mFrameAccumulator)
            return false;
        mFrameAccumulator = 0.0f;
        const bool advanced = mWindow->Advance(mElapsed);
        if (mLockLocation)
            Post("locklocation");
        // No new picture while playing means nothing to upload. A window that has stopped must go
        // on, so that the end is handled below.
        if (!advanced && mWindow->IsPlaying())
            return false;
        if (mWindow->Passes() != mSeenPasses) {
            // The decoder started the file again for another pass.
            mSeenPasses = mWindow->Passes();
            // The clock follows the file back to zero for the new pass. The list positions stay,
            // so sounds and monologues fire once per showing, not once per pass.
            if (mWindow->IsPlaying())
                mElapsed = 0.0f;
        }
        if (!mWindow->IsPlaying()) {
            // Closed before the end is reported, so that a listener that starts this object again
            // gets a freshly opened file.
            CloseVideo();
            mFinished = true;
            OnVideoEnd();
            return false;
        }
        UploadFrame();
    } else if (mRepeatTime > 0.0f && !mRepeatTimer.running && mPlayed) {
        // Once played and idle, the video waits for a randomly varied time: a "repeattime" of 10
        // with a "repeatrand" of 3 gives about 7 to 13.
        mRepeatTimer.Start(0.0f, 1.0f, mRepeatTime + RandomFloat(-mRepeatSpread, mRepeatSpread), true);
    }
    if (mRepeatTimer.running) {
        if (mRepeatTimer.Update(dt)) {
            mRepeatTimer.running = false;
            Start(0, 0, 0);
        }
    }
    return false;
}

void TVideoObject::OnVideoEnd()
{
    if (mHideInterface && mRestoreInterface)
        Post("showinterf");
    if (mLockLocation && mUnlockLocation)
        Post("unlocklocation");
    if (mHideFrame)
        Post("hideframe");
    // Told before the click limit is tested, so the listener also hears of an ending that no
    // longer counts as a click.
    if (mVideoListener)
        mVideoListener->OnVideoFinished();
    if (mClickCounter >= mMaxClicks - 1)
        return;
    // One showing counts as one click, so that the after-event tool uses
    // are marked done one by one, every index in turn.
    ++mClickCounter;
    mPlayed = true;
    mElapsed = 0.0f;
    mClickDelayLeft = 0.0f;
    mFrameAccumulator = 0.0f;
    // Cleared before the reports below, since one of them may start the video again and a later
    // reset would undo that.
    mActive = false;
    MarkToolUseDone(mClickCounter, mToolUsesAfterEvent);
    ReportEventReactions(0);
    if (mExecuter)
        mExecuter->OnClick(this, TMouseRecord());
    if (mListener)
        mListener->OnObjectClicked(this);
}

bool TVideoObject::HitTest(int px, int py)
{
    if (!mCheckCoordinates || !visible || alpha <= 0.0f)
        return false;
    // The frame is drawn at the drawn position: test against the same.
    const float left = GetX();
    const float top = GetY();
    // The right and bottom edges are outside: with left at 100 and a width of 50, 149 hits and 150
    // misses.
    if (px < left || px >= left + width || py < top || py >= top + height)
        return false;
    if (mAlphaThreshold == 0)
        return true;
    float fx = static_cast<float>(px) - left;
    float fy = static_cast<float>(py) - top;
    // Draw scales a stretched frame, so the point is scaled back to frame pixels: 300 into a width
    // of 800 is pixel 150 of a frame 400 wide.
    if (mStretch && width > 0.0f && height > 0.0f) {
        fx *= static_cast<float>(FrameWidth()) / width;
        fy *= static_cast<float>(FrameHeight()) / height;
    }
    return mWindow && mWindow->GetAlphaAt(static_cast<int>(fx), static_cast<int>(fy)) > mAlphaThreshold;
}

// Created on first use. The object keeps ownership, and callers get a plain pointer.
StaticImage* TVideoObject::FrameImage()
{
    if (!mFrameImage)
        mFrameImage = std::make_unique<StaticImage>();
    return mFrameImage.get();
}

void TVideoObject::Draw(float parentAlpha)
{
    (void)parentAlpha;
    if (!visible || !mActive || mFrameTexture.IsEmpty() || !mWindow || !mWindow->IsFrameReady())
        return;
    StaticImage& image = *FrameImage();
    image.SetTexture(mFrameTexture);
    const float frameW = static_cast<float>(FrameWidth());
    const float frameH = static_cast<float>(FrameHeight());
    // A frame 400 wide drawn at a width of 800 gets a scale of 2. Without stretching the frame
    // keeps its own size, and the object's width matters only to HitTest.
    const float sx = mStretch && frameW > 0.0f ? width / frameW : 1.0f;
    const float sy = mStretch && frameH > 0.0f ? height / frameH : 1.0f;
    image.SetScaleXY(sx, sy);
    image.SetAlpha(alpha);
    image.SetPosition(GetX(), GetY(), false);
    image.Draw(1.0f);
}

// The values carry no names, so LoadState must read the same ones in the same order and with
// matching types.
void TVideoObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveBool(buffer, mSpare);
    SaveBool(buffer, mFinished);
    SaveBool(buffer, mPlayed);
    SaveInt16(buffer, mShowings);
    SaveInt16(buffer, mMonologueIndex);
    SaveInt16(buffer, mSoundIndex);
    SaveScaled(buffer, mElapsed);
    SaveScaled(buffer, mFrameAccumulator);
    SaveScaled(buffer, mFrameInterval);
    mRepeatTimer.Save(buffer);
}

void TVideoObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mSpare = LoadBool(buffer);
    mFinished = LoadBool(buffer);
    mPlayed = LoadBool(buffer);
    mShowings = LoadInt16(buffer);
    // Indexes past the lists simply fire nothing more.
    mMonologueIndex = std::max(0, LoadInt16(buffer));
    mSoundIndex = std::max(0, LoadInt16(buffer));
    mElapsed = LoadScaled(buffer);
    mFrameAccumulator = LoadScaled(buffer);
    // Used only until a video is opened, when OpenVideo sets the interval from the rate.
    mFrameInterval = LoadScaled(buffer);
    mRepeatTimer.Load(buffer);
}

// ---- TFinishVideoWrapperObject ---------------------------------------------------------

void TFinishVideoWrapperObject::OnLoaded()
{
    // Only the first child is considered. If it isn't a video, no listener is set and no pass is
    // reported to the wrapper.
    if (Children().empty())
        return;
    if (auto* video = dynamic_cast<TVideoObject*>(Children().front().get()))
        video->mVideoListener = this;
}

void TFinishVideoWrapperObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    mArmed = true;
}

void TFinishVideoWrapperObject::OnPassDone(int passes)
{
    (void)passes;
    if (!mArmed)
        return;
    // Disarmed by the first pass, so a looping video counts once per Start. Only a flag is set
    // here and Update makes the report, which keeps reactions from running inside the video's
    // callback.
    mArmed = false;
    mPassDone = true;
}

bool TFinishVideoWrapperObject::Update(float dt)
{
    TObject::Update(dt);
    if (mPassDone) {
        // Cleared before the report, so one pass gives one event even if a reaction comes back
        // into this object.
        mPassDone = false;
        ReportEventReactions(0);
    }
    return false;
}

void TFinishVideoWrapperObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    // Both flags are kept, so a pass that ended just before saving is still reported after
    // loading.
    SaveBool(buffer, mArmed);
    SaveBool(buffer, mPassDone);
}

void TFinishVideoWrapperObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mArmed = LoadBool(buffer);
    mPassDone = LoadBool(buffer);
}
