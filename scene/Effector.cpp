/*
 * Drives a draw object's position, angle, alpha and scale from keyframe tracks, one per channel.
 * Keys come from XML or AddKey, Start rewinds the keyed channels, and Update advances the running
 * ones and writes their values to the target. A channel that ends is reported to the target and
 * the listener. The effector holds plain pointers to both of these, while it owns its repeater and
 * updates it after the channels.
 */
#include "scene/Effector.h"

#include "engine/files/BufferBin.h"
#include "engine/draw/DrawObject.h"
#include "engine/files/Log.h"
#include "engine/files/Xml.h"
#include "scene/EffectorListener.h"
#include "scene/EffectorTarget.h"
#include "scene/Repeater.h"

#include <tinyxml.h>

namespace {

// A position in this table is the channel number, so the order has to match the kChannel
// constants.
const char* const kChannelIds[kChannelCount] = {"x", "y", "a", "o", "s", "sx", "sy"};

// The track keeps its current value and counts as ended.
void HoldTrack(ValueTrack& track)
{
    track.segment.SetValue(track.segment.current);
    track.finished = true;
}

} // namespace

int EffectorChannelFromId(const std::string& id)
{
    for (int i = 0; i < kChannelCount; ++i)
        if (id == kChannelIds[i])
            return i;
    return -1;
}

TEffector::~TEffector() = default;

// A copy shares the target and listener with the original but gets its own channels, playback
// state included.
TEffector::TEffector(const TEffector& other)
    : mName(other.mName)
    , mListener(other.mListener)
    , mLoopCount(other.mLoopCount)
    , mTarget(other.mTarget)
    , mPlaying(other.mPlaying)
{
    for (int i = 0; i < kChannelCount; ++i)
        mChannels[i] = other.mChannels[i];
    // The clone is made for this copy, not for the original. While a derived class is being copied
    // its own part does not exist yet, so virtual calls from CloneFor would reach the TEffector
    // versions.
    if (other.mRepeater)
        mRepeater = other.mRepeater->CloneFor(*this);
}

std::unique_ptr<TEffector> TEffector::Clone() const
{
    return std::unique_ptr<TEffector>(new TEffector(*this));
}

size_t TEffector::KeyCount() const
{
    size_t keys = 0;
    for (const EffectorChannel& c : mChannels)
        keys += c.track.values.size();
    return keys;
}

void TEffector::SetTarget(DrawObject* target)
{
    mTarget = target;
}

void TEffector::SetRepeater(std::unique_ptr<TRepeater> repeater)
{
    mRepeater = std::move(repeater);
}

// Keys are stored in the order given, without sorting by time. A bad channel number or a full
// channel returns false and changes nothing.
bool TEffector::AddKey(int channel, float time, float value)
{
    if (channel < 0 || channel >= kChannelCount)
        return false;
    EffectorChannel& c = mChannels[channel];
    if (c.track.values.size() >= kMaxKeysPerChannel)
        return false;
    c.track.times.push_back(time);
    c.track.values.push_back(value);
    c.keyed = true;
    return true;
}

void TEffector::LoadBaseXml(const TiXmlElement* element)
{
    if (!element)
        return;
    mName = XmlGetString(element, "name");
    mPlaying = XmlGetBool(element, "play", mPlaying);
    mLoopCount = XmlGetInt(element, "loop", mLoopCount);
    bool dropped = false;
    // Keys join those already present, so a second load extends the tracks unless Reset runs in
    // between.
    for (const TiXmlElement* key = element->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
        const int channel = EffectorChannelFromId(XmlGetString(key, "id"));
        // An unknown id is skipped without counting as dropped.
        if (channel < 0)
            continue;
        // The file limit is tested before AddKey applies its own, and either failure leads to the
        // single message below.
        if (mChannels[channel].track.values.size() >= kMaxFileKeysPerChannel ||
            !AddKey(channel, XmlGetFloat(key, "time", 0.0f), XmlGetFloat(key, "value", 0.0f)))
            dropped = true;
    }
    if (dropped)
        TLog::Instance()->Printf("effector %s: more than %d keys on a channel, the rest are ignored",
                                 mName.c_str(), static_cast<int>(kMaxFileKeysPerChannel));
    // Comes after the keys, so the repeater is created for an effector whose tracks are already
    // filled.
    if (const TiXmlElement* repeater = element->FirstChildElement("repeater"))
        SetRepeater(CreateRepeater(repeater, *this));
}

void TEffector::LoadFromXml(const TiXmlElement* element)
{
    LoadBaseXml(element);
    // With a repeater the effector is not started here, even though mPlaying may already be true.
    if (mPlaying && !mRepeater)
        Start();
}

// Channels without keys are left as they are. The listener is told last, when mPlaying and the
// channels already show the new state.
void TEffector::Start()
{
    for (EffectorChannel& c : mChannels) {
        if (!c.keyed)
            continue;
        ValueTrack& track = c.track;
        // Refilled at each start, so a restart gets the full loop setting again.
        track.loops = mLoopCount;
        track.segmentIndex = 0;
        track.finished = false;
        if (track.values.size() >= 2 && track.times.size() >= 2)
            track.SetSegment(0);
        else if (!track.values.empty())
            track.segment.SetValue(track.values.front()); // a single key holds its value
        c.running = true;
    }
    mPlaying = true;
    if (mListener)
        mListener->OnEffectorStarted(this);
}

// Keys and keyed flags survive, so Start can play again from the first key. The target keeps the
// last value written.
void TEffector::Stop()
{
    for (EffectorChannel& c : mChannels) {
        HoldTrack(c.track);
        c.running = false;
    }
    mPlaying = false;
    if (mListener)
        mListener->OnEffectorStopped(this);
}

// Leaves mPlaying, the repeater and the target alone and does not tell the listener. A later Start
// skips the channels until AddKey gives them keys again.
void TEffector::Reset()
{
    for (EffectorChannel& c : mChannels) {
        c.track.values.clear();
        c.track.times.clear();
        HoldTrack(c.track);
        c.running = false;
        c.keyed = false;
    }
}

void TEffector::OnChannelFinished(int channel)
{
    TellEffectorDone(mTarget, channel, false);
    if (mListener)
        mListener->OnEffectorChannelFinished(this, channel);
}

float TEffector::ReadChannel(int channel) const
{
    if (!mTarget)
        return 0.0f;
    switch (channel) {
    case kChannelX:
        return TargetRawX(*mTarget);
    case kChannelY:
        return TargetRawY(*mTarget);
    case kChannelAngle:
        return mTarget->angle;
    case kChannelAlpha:
        return mTarget->alpha;
    case kChannelScale:
    // The uniform scale is a single number, so the horizontal one is returned for it.
    case kChannelScaleX:
        return mTarget->GetScaleX();
    case kChannelScaleY:
        return mTarget->GetScaleY();
    default:
        return 0.0f;
    }
}

// Needs a target, which Update checks before calling. A position channel passes the other
// coordinate's raw value back in, so that moving one axis keeps the other.
void TEffector::WriteChannel(int channel, float value)
{
    switch (channel) {
    case kChannelX:
        mTarget->SetPosition(value, TargetRawY(*mTarget), true);
        break;
    case kChannelY:
        mTarget->SetPosition(TargetRawX(*mTarget), value, true);
        break;
    case kChannelAngle:
        mTarget->angle = value;
        break;
    case kChannelAlpha:
        mTarget->alpha = value;
        break;
    case kChannelScale:
        mTarget->SetScale(value);
        break;
    case kChannelScaleX:
        mTarget->SetScaleXY(value, mTarget->GetScaleY());
        break;
    case kChannelScaleY:
        mTarget->SetScaleXY(mTarget->GetScaleX(), value);
        break;
    default:
        break;
    }
}

void TEffector::Update(float dt)
{
    if (!mPlaying || !mTarget)
        return;
    // The order matters for scale: s sets both axes, then sx and sy replace one each. With s at 2
    // and sx at 3, the target ends with 3 horizontally and 2 vertically.
    for (int i = 0; i < kChannelCount; ++i) {
        EffectorChannel& c = mChannels[i];
        if (!c.running)
            continue;
        bool ended = false;
        // A running channel without keys just rewrites its held value and does not end here.
        if (c.keyed) {
            ended = c.track.Update(dt);
            // Cleared before OnChannelFinished, so a handler that calls Start is not undone.
            c.running = !ended;
        }
        // Written before the end is reported, so handlers find the final value on the target.
        WriteChannel(i, c.track.Value());
        if (ended)
            OnChannelFinished(i);
    }
    // mPlaying stays true when the channels run out, so the repeater goes on receiving updates.
    if (mRepeater)
        mRepeater->Update(dt);
}

void TEffector::SaveState(TBaseBuffer& buffer) const
{
    // The stream has no mark for the repeater, so loading needs an effector that has one exactly
    // when the saved one had. Name, loop setting and target are not written here.
    buffer.WriteBool(mPlaying);
    for (const EffectorChannel& c : mChannels) {
        buffer.WriteBool(c.running);
        buffer.WriteBool(c.keyed);
        c.track.Save(buffer);
    }
    if (mRepeater)
        mRepeater->SaveState(buffer);
}

void TEffector::LoadState(TBaseBuffer& buffer)
{
    // The reads follow the order of SaveState. Neither Start nor the listener is called, so the
    // tracks go on from what was loaded instead of rewinding.
    mPlaying = buffer.ReadBool();
    for (EffectorChannel& c : mChannels) {
        c.running = buffer.ReadBool();
        c.keyed = buffer.ReadBool();
        c.track.Load(buffer);
        // Only keyed channels run.
        c.running = c.running && c.keyed;
    }
    if (mRepeater)
        mRepeater->LoadState(buffer);
}
