#pragma once
// TEffector: animates one scene object over time through seven keyframe
// channels (x, y, angle, alpha, uniform scale, scale x, scale y). Each frame
// the bound object's update runs the effector, which writes the values of
// its running channels into the object.
#include "engine/motion/ValueTrack.h"
#include "scene/Repeater.h"

#include <memory>
#include <string>

class DrawObject;
class TBaseBuffer;
class TEffectorListener;
class TiXmlElement;

// Channel indexes, in the order the channels are kept, run and saved.
enum EffectorChannelIndex
{
    kChannelX = 0,
    kChannelY,
    kChannelAngle,
    kChannelAlpha,
    kChannelScale,
    kChannelScaleX,
    kChannelScaleY,
    kChannelCount
};

// The channel of an id ("x", "y", "a", "o", "s", "sx", "sy"), or -1.
int EffectorChannelFromId(const std::string& id);

struct EffectorChannel
{
    // A segment between two equal values is a hold of its full length.
    EffectorChannel() { track.segment.snapEqual = false; }

    // Writes its value into the target each update.
    bool running = false;
    // Has at least one key; only keyed channels advance and restart.
    bool keyed = false;
    ValueTrack track;
};

class TEffector
{
public:
    // Keys a channel takes from a room file; more are logged and dropped.
    static constexpr size_t kMaxFileKeysPerChannel = 256;
    // Keys a channel holds (a random effector makes up to 1,001).
    static constexpr size_t kMaxKeysPerChannel = 1024;

    TEffector() = default;
    virtual ~TEffector();
    TEffector& operator=(const TEffector&) = delete;

    // Runs the channels and the repeater; nothing unless playing and bound.
    virtual void Update(float dt);
    virtual void SetTarget(DrawObject* target);
    virtual void LoadState(TBaseBuffer& buffer);
    virtual void LoadFromXml(const TiXmlElement* element);
    // Every keyed channel restarts at its first key with the loop count.
    virtual void Start();
    // Every channel holds its value and stops.
    virtual void Stop();
    virtual void OnChannelFinished(int channel);
    // Drops every key; the channels hold their values.
    virtual void Reset();
    // A new effector of the same kind with this one's settings and state;
    // a repeater is copied for the new effector, which it then restarts.
    virtual std::unique_ptr<TEffector> Clone() const;
    virtual void SaveState(TBaseBuffer& buffer) const;

    // Appends a key to a channel and marks it keyed; false (nothing added)
    // for a channel index out of range or a channel that is full.
    bool AddKey(int channel, float time, float value);
    // Gives the effector its repeater (none for null), dropping the old one.
    void SetRepeater(std::unique_ptr<TRepeater> repeater);
    TRepeater* GetRepeater() const { return mRepeater.get(); }
    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }
    DrawObject* GetTarget() const { return mTarget; }
    bool IsPlaying() const { return mPlaying; }
    const EffectorChannel& Channel(int index) const { return mChannels[index]; }
    // Keys of all channels together.
    size_t KeyCount() const;

    std::string mName;
    TEffectorListener* mListener = nullptr; // not owned
    int mLoopCount = -1;

protected:
    // Copies settings and state; the repeater is copied for the new effector.
    TEffector(const TEffector& other);

    // The target's value of a channel, as the channel writes it.
    float ReadChannel(int channel) const;
    void WriteChannel(int channel, float value);
    // Reads name, play, loop, keys and repeater, without starting.
    void LoadBaseXml(const TiXmlElement* element);

    DrawObject* mTarget = nullptr; // not owned
    bool mPlaying = true;
    EffectorChannel mChannels[kChannelCount];
    std::unique_ptr<TRepeater> mRepeater;
};
