/*
 * Turns path settings into a follower that walks one path in a set time. LoadFromXml builds the
 * path set and a time for each path, Start makes a follower from the chosen pair, and Update
 * advances it until it reports the end. The getters read the follower, which stays after the run
 * ends, so the last position can still be read until DropMover or the next Start.
 */
#include "scene/TrajectoryMover.h"

#include "engine/files/Log.h"
#include "engine/text/StringUtils.h"
#include "engine/files/Xml.h"
#include "scene/SceneCoordinate.h"

TTrajectoryMover::TTrajectoryMover()
    : mSet(std::make_shared<TrajectoryLibrary>())
{
}

TTrajectoryMover::~TTrajectoryMover() = default;

// The follower and the moving flag are left out, so a copy needs its own Start.
TTrajectoryMover::TTrajectoryMover(const TTrajectoryMover& other)
    : mSet(other.mSet)
    , mIndex(other.mIndex)
    , mFileName(other.mFileName)
    , mTimes(other.mTimes)
    , mCalcAngle(other.mCalcAngle)
{
}

void TTrajectoryMover::LoadFromXml(const TiXmlElement* element, const std::string& owner)
{
    if (!element)
        return;
    mFileName = XmlGetString(element, "trajfile");
    mCalcAngle = XmlGetBool(element, "calc_angle", true);
    mIndex = XmlGetInt(element, "trajindex", 0);

    // A fresh set: clones loaded earlier keep the one they share.
    mSet = std::make_shared<TrajectoryLibrary>();
    if (mFileName != kEllipse) {
        if (!mFileName.empty())
            mSet->Load(mFileName);
    } else {
        // The curve's box lies within the scene's range.
        const int x1 = ScenePixel(XmlGetInt(element, "elipsex1", 0));
        const int y1 = ScenePixel(XmlGetInt(element, "elipsey1", 0));
        const int w = ScenePixel(XmlGetInt(element, "elipsew", 0));
        const int h = ScenePixel(XmlGetInt(element, "elipseh", 0));
        const int bend = ScenePixel(XmlGetInt(element, "amplituda", 0));
        // The box is given as corner and size but passed as two corners: x 100 with width 50 makes
        // 100 and 150.
        mSet->MakeCurve(x1, y1, x1 + w, y1 + h, static_cast<float>(bend));
    }

    if (XmlGetBool(element, "normalize", false)) {
        const int x = ScenePixel(XmlGetInt(element, "x", 0));
        const int y = ScenePixel(XmlGetInt(element, "y", 0));
        // Moving the paths changes the set itself, which is harmless to clones because this one
        // was made above and isn't shared yet.
        for (int i = 0; i < mSet->Count(); ++i)
            mSet->At(i)->MoveTo(x, y);
    }

    std::vector<std::string> items;
    XmlGetList(element, "time", ';', items);
    // One time per path, so an index valid for the set is valid here too. Surplus items are
    // ignored and missing ones stay 0.
    mTimes.assign(static_cast<size_t>(mSet->Count()), 0.0f);
    for (size_t i = 0; i < mTimes.size() && i < items.size(); ++i)
        mTimes[i] = XmlNumber(items[i]);
    // A time of 0 takes the first path's time: with three paths, "2;0;5" gives 2, 2, 5 and "2"
    // gives 2, 2, 2.
    for (size_t i = 1; i < mTimes.size(); ++i)
        if (mTimes[i] == 0.0f)
            mTimes[i] = mTimes[0];

    // The same conditions, in the same order, as RunnablePath, so the log names the reason Start
    // will do nothing.
    if (mSet->Count() == 0)
        TLog::Instance()->Printf("effector %s: no trajectory in \"%s\", nothing moves", owner.c_str(),
                                 mFileName.c_str());
    else if (mIndex < 0 || mIndex >= mSet->Count())
        TLog::Instance()->Printf("effector %s: trajindex %d is not one of the %d trajectories, nothing moves",
                                 owner.c_str(), mIndex, mSet->Count());
    else if (!(mTimes[static_cast<size_t>(mIndex)] > 0.0f))
        TLog::Instance()->Printf("effector %s: trajectory %d has no time, nothing moves", owner.c_str(), mIndex);
}

Trajectory* TTrajectoryMover::RunnablePath() const
{
    if (!mSet || mIndex < 0 || mIndex >= mSet->Count())
        return nullptr;
    // Written as a negated comparison so that a NaN time is refused as well; Start divides by this
    // value.
    if (!(mTimes[static_cast<size_t>(mIndex)] > 0.0f))
        return nullptr;
    return mSet->At(mIndex);
}

void TTrajectoryMover::Start()
{
    // A Start during a run changes nothing; DropMover must come first to begin again.
    if (mMoving)
        return;
    Trajectory* path = RunnablePath();
    if (!path)
        return;
    // Constant speed that covers the path in its time: a length of 300 in 2 seconds gives 150 per
    // second.
    const float speed = path->TotalLength() / mTimes[static_cast<size_t>(mIndex)];
    mFollower = std::make_unique<MoveObj_t>(speed, path);
    mFollower->fixedAngle = !mCalcAngle;
    mFollower->Play();
    mMoving = true;
}

void TTrajectoryMover::Update(float dt)
{
    if (!mMoving || !mFollower)
        return;
    if (mFollower->Update(dt))
        mMoving = false;
}

float TTrajectoryMover::GetX() const
{
    return mFollower ? mFollower->x : 0.0f;
}

float TTrajectoryMover::GetY() const
{
    return mFollower ? mFollower->y : 0.0f;
}

float TTrajectoryMover::GetAngle() const
{
    return mFollower ? -mFollower->GetAngle() : 0.0f;
}

void TTrajectoryMover::DropMover()
{
    mFollower.reset();
    mMoving = false;
}

void TTrajectoryMover::Clear()
{
    // The follower was made on a path from the set, so it goes before the set is replaced.
    DropMover();
    mSet = std::make_shared<TrajectoryLibrary>();
    mTimes.clear();
}
