/*
 * Moves a picture, either a frame sheet or keyframed images, along a path and carries particle
 * emitters with it. Loading picks the kind of picture and the type of path from the element. After
 * that, Update asks the path mover or the segment tween for a position, adds the configured offset
 * and hands the sum to the emitters and the picture. When a path ends, its callback starts a pause
 * timer, and the timer's callback calls Play to begin the journey again. The scene object at the
 * end forwards loading, updating, drawing and resource calls to the mover it holds.
 */
#include "scene/objects/TrajectoryImageObject.h"

#include "engine/draw/Angles.h"
#include "engine/files/Log.h"
#include "engine/motion/TrajectoryLibrary.h"
#include "engine/work/WorkerWait.h"
#include "engine/files/Xml.h"
#include "scene/SceneCoordinate.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Further "object" elements past the 64th are ignored, which bounds what one description can
// create.
constexpr size_t kMaxEmitters = 64;

// Restarts a system through its stop flag and age alone; particles that already exist are not
// touched. A lifetime of exactly -1 gives an age of -1, while a lifetime of 2.5 starts counting
// from 0.
void FireSystem(ParticleSystem& system)
{
    system.stopped = false;
    system.age = system.desc.lifetime == -1.0f ? -1.0f : 0.0f;
}

} // namespace

Trajectory* FindTrajectory(const std::string& name)
{
    return GetTrajectoryLibrary()->Find(name);
}

// ---- TParticleItem ---------------------------------------------------------

void TParticleItem::LoadFromXml(const TiXmlElement* element)
{
    // Dropped first, so that an item whose description can't be read ends up with no system.
    // Update, Draw and Play all check for that.
    mSystem.reset();
    const std::string description = XmlGetString(element, "particle");
    mOffsetX = ScenePixel(XmlGetInt(element, "x", 0));
    mOffsetY = ScenePixel(XmlGetInt(element, "y", 0));
    mZ = XmlGetInt(element, "z", 0);
    auto system = std::make_unique<ParticleSystem>();
    if (description.empty() || !system->Load(description, TexturePtr())) {
        TLog::Instance()->Printf("trajectory image emitter: description \"%s\" can't be read, left out",
                                 description.c_str());
        return;
    }
    // The member is filled only after a successful load, so a half-read system is never kept.
    mSystem = std::move(system);
    if (XmlGetBool(element, "active", false))
        Play();
}

// True means that the system has stopped and its last particle is gone. A dt of zero skips the
// simulation but still gives this answer.
bool TParticleItem::Update(float dt)
{
    if (!mSystem)
        return false;
    if (dt != 0.0f) {
        mSystem->Update(dt);
        mSystem->MoveParticles(dt);
    }
    return mSystem->IsStopped() && mSystem->ParticleCount() == 0;
}

void TParticleItem::Draw(float parentAlpha)
{
    if (visible && mSystem)
        mSystem->Render(parentAlpha, static_cast<float>(mOffsetX) + mAnchorX,
                        static_cast<float>(mOffsetY) + mAnchorY);
}

// Stores the anchor apart from the item's own offset; Draw adds the two. Calling this every frame
// therefore doesn't accumulate: an offset of 10 with an anchor of 200 renders at 210 each time.
void TParticleItem::SetPosition(float px, float py, bool positionIsCentre)
{
    (void)positionIsCentre;
    mAnchorX = px;
    mAnchorY = py;
}

void TParticleItem::Play()
{
    if (mSystem)
        FireSystem(*mSystem);
}

// ---- TParticleVectors ------------------------------------------------------

void TParticleVectors::LoadFromXml(const TiXmlElement* element)
{
    mItems.clear();
    for (const TiXmlElement* child = element ? element->FirstChildElement("object") : nullptr;
         child && mItems.size() < kMaxEmitters; child = child->NextSiblingElement("object")) {
        mItems.push_back(std::make_unique<TParticleItem>());
        mItems.back()->LoadFromXml(child);
    }
}

bool TParticleVectors::Update(float dt)
{
    bool allFinished = true;
    // Update stands before the && so that each item advances. With the operands swapped, the items
    // after the first unfinished one would be skipped.
    for (const auto& item : mItems)
        allFinished = item->Update(dt) && allFinished;
    return allFinished;
}

void TParticleVectors::Draw(float parentAlpha)
{
    for (const auto& item : mItems)
        item->Draw(parentAlpha);
}

// The layer is chosen by an exact match of z, not by a range.
void TParticleVectors::DrawLayer(int z, float parentAlpha)
{
    for (const auto& item : mItems)
        if (item->mZ == z)
            item->Draw(parentAlpha);
}

void TParticleVectors::Play()
{
    for (const auto& item : mItems)
        item->Play();
}

void TParticleVectors::SetPosition(float px, float py, bool positionIsCentre)
{
    for (const auto& item : mItems)
        item->SetPosition(px, py, positionIsCentre);
}

// ---- TrajectoryMoverCadrImage2 ---------------------------------------------

TrajectoryMoverCadrImage2::TrajectoryMoverCadrImage2()
{
    mRestart.done = true;
    // The members report back to this object's address, so the object must stay where it was built
    // while they are in use.
    mRestart.listener = this;
    mPathMover.listener = this;
    mSegments.listener = this;
}

void TrajectoryMoverCadrImage2::LoadTrajectoryImages(const TiXmlElement* element, float referenceW, float referenceH,
                                                     const std::string& owner)
{
    XmlGetBool(element, "loadtex", true);
    // A single "item" child is enough to select keyframed images; without one, the element itself
    // describes a frame sheet. Update, Draw, Play and the resource calls all branch on this flag.
    mFrameMode = element->FirstChildElement("item") == nullptr;
    if (mFrameMode)
        mFrames.LoadFromXml(element, true, "");
    else
        mKeyframes.LoadFromXml(element, true);
    if (mFrameMode && !mFrames.fileName.empty() && !mFrames.image.GetTexture() &&
        !QuitGaveUpLoads())
        TLog::Instance()->Printf("trajectory image \"%s\": sheet \"%s\" not found", owner.c_str(),
                                 mFrames.fileName.c_str());

    mOffsetY = ScenePixel(XmlGetInt(element, "offy", 0));
    mOffsetX = ScenePixel(XmlGetInt(element, "offx", 0));
    mScale = XmlGetFloat(element, "scale", 1.0f);
    const float w = XmlGetFloat(element, "w", 0.0f);
    const float h = XmlGetFloat(element, "h", 0.0f);
    // Fits the larger described side to the larger reference side: a reference of 800 by 600 and a
    // described size of 400 by 300 give 800 / 400 = 2, which doubles mScale. If either size is
    // missing the factor stays 1, as it does for the scene object, which passes zero references.
    float f = 1.0f;
    if ((w > 0.0f || h > 0.0f) && (referenceW > 0.0f || referenceH > 0.0f))
        f = std::max(referenceW, referenceH) / std::max(w, h);
    mScale *= f;

    mId = XmlGetInt(element, "id", 0);
    // Read as one number for the path mover; type 1 reads the same attribute again below as a list
    // with a time for each segment.
    const float moveTime = XmlGetFloat(element, "movetime", 0.0f);
    // Degrees in the element, radians from here on: 90 becomes about 1.571.
    mAddAngle = XmlGetFloat(element, "addangle", 0.0f) * kDegToRad;
    mRestartTime = XmlGetFloat(element, "startagaintime", 0.0f);
    mPathType = XmlGetInt(element, "trtype", 0);
    const bool turn = XmlGetBool(element, "enablerotate", true);

    std::vector<Point> points;
    if (mPathType == 1 || mPathType == 2)
        XmlGetIntPointList(element, "points", points);
    // Scaled, the points still lie within the scene's range.
    const int64_t pointFactor = static_cast<int64_t>(std::clamp(f, -1024.0f, 1024.0f));
    // A product such as 3000000 * 1024 is past the range of a 32-bit int, so it is formed in 64
    // bits and clamped before it is narrowed.
    const auto scaled = [pointFactor](int v) {
        return static_cast<int>(std::clamp(v * pointFactor, int64_t{-kMaxScenePixel}, int64_t{kMaxScenePixel}));
    };
    for (Point& p : points) {
        p.x = scaled(p.x);
        p.y = scaled(p.y);
    }

    mHasPath = false;
    // Type 0 borrows a named path from the library, type 2 builds one from the points and hands it
    // over to the mover, and type 1 fills a list of straight segments without setting mHasPath.
    // With another type the image stays at its offset.
    if (mPathType == 0) {
        const std::string name = XmlGetString(element, "tr");
        if (Trajectory* path = FindTrajectory(name)) {
            if (f != 1.0f)
                path->Scale(f);
            mPathMover.SetTrajectory(path);
            mHasPath = true;
        } else {
            TLog::Instance()->Printf("trajectory image \"%s\": no trajectory \"%s\", the image stays put",
                                     owner.c_str(), name.c_str());
        }
    } else if (mPathType == 2) {
        if (!points.empty()) {
            auto path = std::make_unique<Trajectory>();
            for (const Point& p : points)
                path->AddPoint(p.x, p.y);
            if (f != 1.0f)
                path->Scale(f);
            mPathMover.SetOwnedTrajectory(std::move(path));
            mHasPath = true;
        } else {
            TLog::Instance()->Printf("trajectory image \"%s\": no points, the image stays put", owner.c_str());
        }
    } else if (mPathType == 1) {
        std::vector<float> times, holds;
        XmlGetFloatList(element, "movetime", times);
        XmlGetFloatList(element, "delayafter", holds);
        mSegments.segments.clear();
        // Points are used in pairs, the start and end of one segment, and an unpaired last point
        // is dropped: five points give the segments 0-1 and 2-3. Times and holds are matched by
        // segment index, and a missing entry counts as 0.
        for (size_t i = 0; 2 * i + 1 < points.size(); ++i) {
            const Point& a = points[2 * i];
            const Point& b = points[2 * i + 1];
            mSegments.segments.push_back(MoveTween::Segment{
                static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x), static_cast<float>(b.y),
                i < times.size() ? times[i] : 0.0f, i < holds.size() ? holds[i] : 0.0f});
        }
        mSegments.segmentIndex = 0;
        mSegments.startDelay = 0.0f;
        if (!mSegments.segments.empty()) {
            const MoveTween::Segment s = mSegments.segments.front();
            mSegments.Start(s.fromX, s.fromY, s.toX, s.toY, s.duration, s.hold, 0, false);
        }
    }
    if (mHasPath) {
        mPathMover.timeMode = true;
        mPathMover.speed = moveTime;
        mPathMover.fixedAngle = !turn;
    }
    mEmitters.LoadFromXml(element);
    // Comes last because Play needs the picture, the path and the segments in place. The image
    // starts by default, whereas each emitter waits for an "active" of its own.
    if (XmlGetBool(element, "active", true))
        Play();
}

// Returns the answer of the path in use, or true when there is none to follow. The results of the
// emitters and the picture are not passed on.
bool TrajectoryMoverCadrImage2::Update(float dt)
{
    float px = static_cast<float>(mOffsetX);
    float py = static_cast<float>(mOffsetY);
    float turn = 0.0f;
    bool result = true;
    if ((mPathType == 0 || mPathType == 2) && mHasPath) {
        result = mPathMover.Update(dt);
        px += mPathMover.x;
        py += mPathMover.y;
        turn = mPathMover.GetAngle();
    } else if (mPathType == 1) {
        result = mSegments.Update(dt);
        px += mSegments.currentX;
        py += mSegments.currentY;
    }
    mEmitters.Update(dt);
    mEmitters.SetPosition(px, py, false);
    if (mFrameMode) {
        mFrames.Update(dt);
        // A frame sheet is placed on whole pixels, so 10.7 becomes 10 and -0.5 becomes 0.
        // Keyframed images and the emitters keep the fraction.
        mFrames.image.SetPosition(static_cast<float>(static_cast<int>(px)), static_cast<float>(static_cast<int>(py)),
                                  false);
        mFrames.SetScale(mScale);
        mFrames.SetAngle(mAddAngle - turn);
    } else {
        mKeyframes.Update(dt);
        mKeyframes.SetPosition(px, py, false);
        mKeyframes.SetScaleXY(mScale, mScale);
        mKeyframes.SetAngle(mAddAngle - turn);
    }
    // Ticked after the picture has been placed, so a restart shows in its position from the next
    // Update on.
    if (mRestart.running)
        mRestart.Update(dt);
    return result;
}

// Leaves the emitters alone, so a new journey doesn't fire them again.
void TrajectoryMoverCadrImage2::Play()
{
    if (mFrameMode)
        mFrames.Play(-1);
    else
        mKeyframes.Play();
    if ((mPathType == 0 || mPathType == 2) && mHasPath)
        mPathMover.Reset();
    else if (mPathType == 1 && !mSegments.segments.empty())
        mSegments.Restart();
}

// Begins the pause before the next journey; with a restart time of zero or less the image isn't
// sent off again. The running check keeps a repeated arrival from starting the pause over.
void TrajectoryMoverCadrImage2::OnMoverArrived(MoveObj_t& mover)
{
    (void)mover;
    if (mRestartTime > 0.0f && !mRestart.running)
        mRestart.Start(0.0f, 1.0f, std::fabs(mRestartTime), true);
}

void TrajectoryMoverCadrImage2::OnMoveFinished(MoveTween& move)
{
    (void)move;
    // Segment moves share the pause logic of the path mover. The argument only satisfies the
    // signature, since OnMoverArrived ignores it.
    OnMoverArrived(mPathMover);
}

void TrajectoryMoverCadrImage2::OnTweenFinished(Tween& tween)
{
    (void)tween;
    mRestart.SetValue(0.0f);
    Play();
}

void TrajectoryMoverCadrImage2::Draw(float parentAlpha)
{
    // Layer -1 lies behind the picture and layer 0 in front of it, so this order of calls decides
    // what covers what.
    mEmitters.DrawLayer(-1, parentAlpha);
    if (mFrameMode)
        mFrames.Draw(parentAlpha);
    else
        mKeyframes.Draw(parentAlpha);
    mEmitters.DrawLayer(0, parentAlpha);
}

// Holds only until the next Update, which places the picture from the offset and the path again.
void TrajectoryMoverCadrImage2::SetPosition(float px, float py, bool positionIsCentre)
{
    (void)positionIsCentre;
    if (mFrameMode)
        mFrames.image.SetPosition(static_cast<float>(static_cast<int>(px)), static_cast<float>(static_cast<int>(py)),
                                  false);
    else
        mKeyframes.SetPosition(px, py, false);
}

void TrajectoryMoverCadrImage2::LoadResources()
{
    if (mFrameMode)
        mFrames.LoadImage();
    else
        mKeyframes.ReloadImages();
}

void TrajectoryMoverCadrImage2::UnloadResources()
{
    if (mFrameMode)
        mFrames.image.FreeImage();
    else
        mKeyframes.FreeImages();
}

float TrajectoryMoverCadrImage2::ImageX() const
{
    return mFrameMode ? mFrames.image.x : mKeyframes.x;
}

float TrajectoryMoverCadrImage2::ImageY() const
{
    return mFrameMode ? mFrames.image.y : mKeyframes.y;
}

// ---- TrajectoryMoverCadrImage2Object ---------------------------------------

void TrajectoryMoverCadrImage2Object::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    (void)folder;
    if (!element)
        return;
    // The same attribute serves twice: as text for the object's name, and as an integer for mId
    // inside the mover.
    name = XmlGetString(element, "id");
    mMover.LoadTrajectoryImages(element, 0.0f, 0.0f, name);
}

bool TrajectoryMoverCadrImage2Object::Update(float dt)
{
    // The mover's answer is dropped, so reaching the end of a path doesn't change what the object
    // reports.
    mMover.Update(dt);
    return TObject::Update(dt);
}

void TrajectoryMoverCadrImage2Object::Draw(float parentAlpha)
{
    mMover.Draw(parentAlpha);
}

void TrajectoryMoverCadrImage2Object::LoadResources()
{
    TObject::LoadResources();
    mMover.LoadResources();
}

void TrajectoryMoverCadrImage2Object::UnloadResources()
{
    TObject::UnloadResources();
    mMover.UnloadResources();
}
