/*
 * Plays a sheet of frames as a scene object: the sheet does the frame timing and drawing, while
 * the object passes on its position, angle, alpha, loading and saved state, and starts and stops
 * the sound with the animation. The limited-time variant puts a countdown on top. Start fills it,
 * Update runs it down, and at zero both updating and drawing of the sheet cease. The ticking sound
 * is tied to that countdown and is stopped when the time is up, on Stop and on destruction.
 */
#include "scene/objects/CadrObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"
#include "engine/images/Texture.h"
#include "engine/draw/TimeCadrImage.h"
#include "engine/files/Xml.h"
#include "sound/SoundManager.h"

#include <tinyxml.h>

TCadrObject::TCadrObject()
{
    mActive = true;
}

TCadrObject::~TCadrObject() = default;

void TCadrObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    // With "udf" false the file name is taken as written, without the element's folder in front.
    const std::string prefix = XmlGetBool(element, "udf", true) ? folder : std::string();
    const std::string file = prefix + XmlGetString(element, "anim", "");
    const int frames = XmlGetInt(element, "frames", -1);
    const int sheetW = XmlGetInt(element, "tw", 0);
    const int sheetH = XmlGetInt(element, "th", 0);
    const float speed = XmlGetFloat(element, "speed", 0.0f);
    mFrameSound = XmlGetString(element, "anim_sound", mFrameSound);
    if (XmlGetBool(element, "timed", false)) {
        auto timed = std::make_unique<TTimeCadrImage>();
        timed->LoadTimes(element);
        mSheet = std::move(timed);
    } else {
        mSheet = std::make_unique<TCadrImage>();
    }
    mSheet->stayOnLast = XmlGetBool(element, "stayonlastcadr", false);
    // An element without "loop" gets -1 here, not the 1 the field starts with.
    mLoopCount = XmlGetInt(element, "loop", -1);
    mSheet->sheetWidth = sheetW;
    mSheet->sheetHeight = sheetH;
    mSheet->fileName = file;
    mSheet->SetupFrames(speed, frames, GetWidth(), GetHeight());
    PlaceSheet();
    mSheet->SetScale(scaleX);
}

void TCadrObject::PlaceSheet()
{
    // The casts cut the position to whole pixels, towards zero: 10.7 becomes 10.
    if (mSheet)
        mSheet->image.SetPosition(static_cast<float>(static_cast<int>(GetX())),
                                  static_cast<float>(static_cast<int>(GetY())), false);
}

void TCadrObject::DrawSheet(float parentAlpha)
{
    TObject::Draw(parentAlpha);
    if (mSheet)
        mSheet->Draw(alpha * parentAlpha);
}

void TCadrObject::Draw(float parentAlpha)
{
    if (visible)
        DrawSheet(parentAlpha);
}

bool TCadrObject::Update(float dt)
{
    TObject::Update(dt);
    if (mSheet) {
        PlaceSheet();
        mSheet->Update(dt);
        // Turning pivots the sheet about its frame's middle: an upright
        // sheet keeps its top-left corner on the object's.
        if (angle != mSheet->GetAngle())
            mSheet->SetAngle(angle);
    }
    return false;
}

void TCadrObject::SetPosition(float px, float py, bool moveChildren)
{
    // The sheet is given the new coordinates directly, because the base has not taken them yet and
    // PlaceSheet would still read the old ones.
    if (mSheet)
        mSheet->image.SetPosition(static_cast<float>(static_cast<int>(px)), static_cast<float>(static_cast<int>(py)),
                                  false);
    TObject::SetPosition(px, py, moveChildren);
}

void TCadrObject::LoadResources()
{
    TObject::LoadResources();
    if (mSheet) {
        ScopedTextureMaps maps(!mBoundsOnly, KeepColorMap());
        mSheet->LoadImage();
    }
}

void TCadrObject::UnloadResources()
{
    TObject::UnloadResources();
    if (mSheet)
        mSheet->image.FreeImage();
}

void TCadrObject::OnFirstEnter()
{
    if (IsActive())
        Start(0, 0, 0);
}

void TCadrObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    mActive = true;
    if (mSheet)
        mSheet->Play(mLoopCount);
    PlayGameSoundIfSet(mFrameSound);
}

void TCadrObject::Stop(int step, int px, int py)
{
    TObject::Stop(step, px, py);
    mActive = false;
    if (mSheet)
        mSheet->Stop();
    if (!mFrameSound.empty())
        TSoundManager::Instance()->StopSound(mFrameSound);
}

void TCadrObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    if (mSheet)
        mSheet->Save(buffer);
}

void TCadrObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    if (mSheet)
        mSheet->Load(buffer);
}

// ---- TDoubleHOCadrObject -------------------------------------------------------

TDoubleHOCadrObject::~TDoubleHOCadrObject()
{
    StopTicking();
}

void TDoubleHOCadrObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TCadrObject::LoadFromXml(element, folder);
    mRunningTime = XmlGetFloat(element, "time", mRunningTime);
}

void TDoubleHOCadrObject::StopTicking()
{
    // Only a sound this object started is stopped: when Update finds the clock already playing,
    // mTicking stays false and the sound is left to whoever started it. The instance check below
    // matters for the destructor, which may run when there is no sound manager.
    if (!mTicking)
        return;
    mTicking = false;
    if (TSoundManager::HasInstance())
        TSoundManager::Instance()->StopSound(kTickingSound);
}

void TDoubleHOCadrObject::Start(int step, int px, int py)
{
    TCadrObject::Start(step, px, py);
    mRemaining = mRunningTime;
}

void TDoubleHOCadrObject::Stop(int step, int px, int py)
{
    TCadrObject::Stop(step, px, py);
    mRemaining = 0.0f;
    StopTicking();
}

bool TDoubleHOCadrObject::Update(float dt)
{
    // Zero marks "no time left", and neither the base nor the sheet is updated then. The exact
    // comparison works because the countdown below is held at zero: 0.010 s left less a step of
    // 0.016 s would be -0.006 and becomes 0.
    if (mRemaining == 0.0f)
        return false;
    TCadrObject::Update(dt);
    if (mRemaining >= 0.0f) {
        mRemaining -= dt;
        if (mRemaining < 0.0f)
            mRemaining = 0.0f;
    }
    if (mRemaining == 0.0f) {
        // The time is up: the clock stops ticking with it.
        StopTicking();
        return false;
    }
    TSoundManager* sounds = TSoundManager::Instance();
    // Asked on each update while time remains, so the clock starts again when its sound has played
    // out, and also after loading, since LoadState starts no sound.
    if (!sounds->IsSoundPlaying(kTickingSound)) {
        sounds->PlaySound(kTickingSound);
        mTicking = true;
    }
    return false;
}

void TDoubleHOCadrObject::Draw(float parentAlpha)
{
    if (mRemaining != 0.0f && visible)
        DrawSheet(parentAlpha);
}

void TDoubleHOCadrObject::SaveState(TBaseBuffer& buffer)
{
    TCadrObject::SaveState(buffer);
    SaveScaled(buffer, mRemaining);
}

void TDoubleHOCadrObject::LoadState(TBaseBuffer& buffer)
{
    TCadrObject::LoadState(buffer);
    mRemaining = LoadScaled(buffer);
    // Negated so that a NaN, like a negative time, ends up as no time left.
    if (!(mRemaining >= 0.0f))
        mRemaining = 0.0f;
}
