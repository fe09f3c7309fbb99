/*
 * Animates a set of channels through randomly chosen values by writing key frames ahead of time.
 * Loading fills the settings, setting a target takes the start values and generates a programme,
 * and Start arms a timer with its length. When that timer runs out, Update generates a new
 * programme and starts it again. Tracks, ranges and start values are parallel lists matched by
 * index. The OwnSV variant differs in drawing its start values from ranges of its own.
 */
#include "scene/RandomEffector.h"

#include "engine/draw/DrawObject.h"
#include "engine/files/Log.h"
#include "engine/text/StringUtils.h"
#include "engine/files/Xml.h"

namespace {

// Surplus pairs pass silently; a shortage is just logged, since the code that uses the pairs
// checks the index.
void LogMissingPairs(const std::string& name, const char* attribute, size_t tracks, size_t pairs)
{
    if (pairs < tracks)
        TLog::Instance()->Printf("effector %s: %d channels in \"tracks\" but %d pairs in \"%s\"; the others hold",
                                 name.c_str(), static_cast<int>(tracks), static_cast<int>(pairs), attribute);
}

} // namespace

std::unique_ptr<TEffector> TRandomEffector::Clone() const
{
    return std::unique_ptr<TEffector>(new TRandomEffector(*this));
}

// Kept apart from LoadFromXml so that the OwnSV variant can read its extra ranges before anything
// starts.
void TRandomEffector::LoadRandomXml(const TiXmlElement* element)
{
    LoadBaseXml(element);
    if (!element)
        return;
    std::vector<std::string> ids;
    XmlGetList(element, "tracks", ',', ids);
    mTracks.clear();
    for (const std::string& id : ids) {
        const int channel = EffectorChannelFromId(id);
        if (channel >= 0)
            mTracks.push_back(channel);
    }
    mRanges.clear();
    XmlGetFloatPointList(element, "minmax", mRanges);
    mChanges = XmlGetInt(element, "changes", mChanges);
    // Each change adds two keys per channel, so this cap bounds the size of a programme. Zero or
    // negative counts pass through and simply skip the loop in Generate.
    if (mChanges > kMaxChanges) {
        TLog::Instance()->Printf("effector %s: \"changes\" %d cut to %d", mName.c_str(), mChanges, kMaxChanges);
        mChanges = kMaxChanges;
    }
    mRegenerate = XmlGetBool(element, "regen", true);
    mReturnToStart = XmlGetBool(element, "rts", false);
    mRelative = XmlGetBool(element, "relative", mRelative);
    mRestFirst = XmlGetBool(element, "rst", mRestFirst);
    mTransitionTime = XmlGetFloat(element, "dt", 0.0f);
    mTransitionSpread = XmlGetFloat(element, "dtd", 0.0f);
    mHoldTime = XmlGetFloat(element, "tbc", 0.0f);
    mHoldSpread = XmlGetFloat(element, "tbcd", 0.0f);
    // The last hold falls back to the ordinary one, so "tbc" must be read first: "tbc" 2 without
    // "tbr" gives a last hold of 2.
    mLastHoldTime = XmlGetFloat(element, "tbr", mHoldTime);
    mLastHoldSpread = XmlGetFloat(element, "tbrd", mHoldSpread);
    LogMissingPairs(mName, "minmax", mTracks.size(), mRanges.size());
}

void TRandomEffector::LoadFromXml(const TiXmlElement* element)
{
    LoadRandomXml(element);
    if (mPlaying && !mRepeater)
        Start();
}

void TRandomEffector::SetTarget(DrawObject* target)
{
    TEffector::SetTarget(target);
    if (!mTarget)
        return;
    // Start values must be taken before Generate, which writes them as the first key of every
    // channel.
    TakeStartValues();
    Generate();
    if (mPlaying)
        Start();
}

void TRandomEffector::TakeStartValues()
{
    mStartValues.clear();
    for (int channel : mTracks)
        mStartValues.push_back(ReadChannel(channel));
}

void TRandomEffector::Generate()
{
    // Both holds are drawn once per programme, while the transition time is drawn anew for every
    // change. With no spreads or initial rest, two changes, "dt" 1, "tbc" 2 and "tbr" 3, keys fall
    // at 0, 1, 3, 4 and 7, and mLength becomes 7.
    const float hold = RandomFloat(mHoldTime, mHoldTime + mHoldSpread);
    const float lastHold = RandomFloat(mLastHoldTime, mLastHoldTime + mLastHoldSpread);
    float t = mRestFirst ? lastHold : 0.0f;
    // Guards the indexing below if tracks outnumber the start values; added entries are 0.
    mStartValues.resize(mTracks.size(), 0.0f);
    for (size_t j = 0; j < mTracks.size(); ++j)
        AddKey(mTracks[j], t, mStartValues[j]);
    for (int i = 0; i < mChanges; ++i) {
        const bool last = i == mChanges - 1;
        const float h = last ? lastHold : hold;
        t += RandomFloat(mTransitionTime, mTransitionTime + mTransitionSpread);
        for (size_t j = 0; j < mTracks.size(); ++j) {
            float v = mStartValues[j];
            if (last && mReturnToStart) {
                // back where the programme started
            } else if (j >= mRanges.size()) {
                // no range: the channel holds its start value
            } else if (!mRelative) {
                v = RandomFloat(mRanges[j].x, mRanges[j].y);
            } else {
                // Offsets apply to the channel's value at generation time, not to the previous
                // key, so successive changes do not add up.
                const float c = ReadChannel(mTracks[j]);
                v = RandomFloat(c + mRanges[j].x, c + mRanges[j].y);
            }
            AddKey(mTracks[j], t, v);
            // A second key with the same value makes the hold flat until the next transition.
            AddKey(mTracks[j], t + h, v);
        }
        t += h;
    }
    mLength = t;
}

void TRandomEffector::Start()
{
    TEffector::Start();
    // A programme of zero length arms no timer, so it is not regenerated.
    if (mRegenerate && mLength > 0.0f) {
        mTimer.mDuration = mLength;
        mTimer.mElapsed = 0.0f;
        mTimer.mActive = true;
    }
}

void TRandomEffector::Update(float dt)
{
    TEffector::Update(dt);
    // A stopped effector keeps its programme until it is started again.
    if (!mPlaying || !mTimer.mActive || !mTimer.Update(dt))
        return;
    BeforeRegenerate();
    Stop();
    Reset();
    // Must precede Start, which copies the new mLength into the timer.
    Generate();
    Start();
}

void TRandomEffectorOwnSV::LoadFromXml(const TiXmlElement* element)
{
    LoadRandomXml(element);
    mStartRanges.clear();
    // Read before the Start below so that the ranges are in place when playback begins.
    XmlGetFloatPointList(element, "sminmax", mStartRanges);
    LogMissingPairs(mName, "sminmax", mTracks.size(), mStartRanges.size());
    if (mPlaying && !mRepeater)
        Start();
}

std::unique_ptr<TEffector> TRandomEffectorOwnSV::Clone() const
{
    return std::unique_ptr<TEffector>(new TRandomEffectorOwnSV(*this));
}

void TRandomEffectorOwnSV::TakeStartValues()
{
    mStartValues.clear();
    for (size_t j = 0; j < mTracks.size(); ++j) {
        // With two tracks and the single pair 5 to 10, the first channel starts at a random value
        // in that range and the second at its current value. Either branch adds one entry, keeping
        // the list in step with mTracks.
        if (j < mStartRanges.size())
            mStartValues.push_back(RandomFloat(mStartRanges[j].x, mStartRanges[j].y));
        else
            mStartValues.push_back(ReadChannel(mTracks[j]));
    }
}
