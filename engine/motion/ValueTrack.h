#pragma once
// A float following keyframes (values at key times), optionally looping.
// Set-up: Clear, append to times and values, set loops, segmentIndex = 0,
// finished = false, SetSegment(0).
#include "engine/motion/Tween.h"

#include <cstddef>
#include <vector>

class ValueTrack
{
public:
    ValueTrack();

    void Clear();
    // Starts the tween from key i to key i + 1; nothing past the last pair.
    void SetSegment(int i);
    // Advances by dt; answers finished.
    bool Update(float dt);
    float Value() const { return segment.current; }

    template <class Buffer> void Save(Buffer& buffer) const;
    template <class Buffer> void Load(Buffer& buffer);

    std::vector<float> values;
    std::vector<float> times;
    bool finished = true;
    Tween segment;
    int segmentIndex = 0;
    // Passes to play; -1 repeats for ever.
    int loops = 1;
};

namespace detail {
template <class Buffer>
void SaveFloatList(Buffer& buffer, const std::vector<float>& list)
{
    SaveInt32(buffer, static_cast<int32_t>(list.size()));
    for (float v : list)
        SaveScaled(buffer, v);
}

template <class Buffer>
void LoadFloatList(Buffer& buffer, std::vector<float>& list)
{
    list.clear();
    const int32_t count = LoadInt32(buffer);
    if (count <= 0 || count > kMaxSavedListItems)
        return;
    list.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        list.push_back(LoadScaled(buffer));
}
} // namespace detail

template <class Buffer>
void ValueTrack::Save(Buffer& buffer) const
{
    detail::SaveFloatList(buffer, values);
    detail::SaveFloatList(buffer, times);
    SaveBool(buffer, finished);
    SaveInt32(buffer, segmentIndex);
    SaveInt32(buffer, loops);
    segment.Save(buffer);
}

template <class Buffer>
void ValueTrack::Load(Buffer& buffer)
{
    detail::LoadFloatList(buffer, values);
    detail::LoadFloatList(buffer, times);
    finished = LoadBool(buffer);
    segmentIndex = LoadInt32(buffer);
    loops = LoadInt32(buffer);
    segment.Load(buffer);
}
