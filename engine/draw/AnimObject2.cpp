/*
 * Turns an INI section into the per-frame lists a sprite's owner plays from. LoadFromFile finds
 * the section and LoadSections fills the fields; lists shorter than the frame count are padded,
 * angles are converted to radians, and Reset then puts playback at the start frame. Frames must be
 * read first, because its length sizes the other lists.
 */
#include "engine/draw/AnimObject2.h"

#include "engine/files/IniReaders.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

// Pads a per-frame list to the frame count with fill.
template <class T>
void PadTo(std::vector<T>& list, size_t count, T fill)
{
    // Only lengthens: a list with more entries than frames keeps them.
    if (list.size() < count)
        list.resize(count, fill);
}
} // namespace

bool AnimObject2::LoadFromFile(const std::string& file)
{
    IniFile_t ini;
    if (!ini.Load(file, true))
        return false;
    IniSection& mainSection = ini.GetSection("Main");
    const std::string spriteName = mainSection.GetString("Sprite", "");
    LoadSections(mainSection, ini.GetSection(spriteName), file);
    return true;
}

void AnimObject2::LoadSections(const IniSection& mainSection, const IniSection& s, const std::string& file)
{
    (void)mainSection;
    fileName = file;
    x = IniGetFloat(s, "X", 0.0f);
    y = IniGetFloat(s, "Y", 0.0f);
    neverEnding = s.GetInt("NeverEnding", 1) == 1;
    stayOnLast = s.GetInt("StayOnLast", 0) == 1;

    frameIds = IniGetIntList(s, "Frames");
    const size_t count = frameIds.size();

    frameDelays = IniGetIntList(s, "FrameDelays");
    // FrameDelay counts only when the list is empty. With four frames, delays of 5 and 7 become 5,
    // 7, 0, 0.
    if (frameDelays.empty())
        frameDelays.assign(count, s.GetInt("FrameDelay", 0));
    PadTo(frameDelays, count, 0);

    frameScales = IniGetFloatList(s, "Scales");
    if (frameScales.empty())
        frameScales.assign(count, IniGetFloat(s, "Scale", 1.0f));
    PadTo(frameScales, count, 1.0f);

    angle = 0.0f;
    // The remainder is at most 32766, so the angle stays below 6.28. It is in radians already and
    // takes no part in the conversion at the end.
    if (s.HasKey("RandomAngle"))
        angle = static_cast<float>(std::rand() % 32767) / 32767.0f * 6.28f;

    if (s.HasKey("UseDeltaAngle")) {
        deltaAngle = static_cast<float>(s.GetInt("UseDeltaAngle", 1));
        // One entry exists even without frames, so the write to index 0 is valid; the resize after
        // the loop drops it again.
        frameAngles.assign(std::max<size_t>(count, 1), 0.0f);
        frameAngles[0] = IniGetFloat(s, "Angle", 0.0f);
        // Only the sign of UseDeltaAngle steers the steps, which share out a full turn: four
        // frames from 0 give 0, 90, 180, 270 for a positive value and 0, -90, -180, -270 for a
        // negative one.
        const float sign = deltaAngle > 0.0f ? 1.0f : (deltaAngle < 0.0f ? -1.0f : 0.0f);
        for (size_t i = 1; i < frameAngles.size(); ++i) {
            float a = frameAngles[i - 1] + sign * 360.0f / static_cast<float>(count);
            if (a > 360.0f)
                a -= 360.0f;
            frameAngles[i] = a;
        }
        frameAngles.resize(count);
    } else {
        frameAngles = IniGetFloatList(s, "Angles");
        if (frameAngles.empty())
            frameAngles.assign(count, IniGetFloat(s, "Angle", 0.0f));
        PadTo(frameAngles, count, 0.0f);
    }

    drawAdditive = s.GetInt("DrawAdditive", 0) == 1;

    frameColors.clear();
    colorDelay = 0;
    startColor = endColor = 0;
    if (s.HasKey("StartColor")) {
        startColor = s.GetHex("StartColor", 0);
        endColor = s.GetHex("EndColor", 0);
        // These are three stops of a colour cycle, there and back, not one colour per frame, so
        // the list's length is independent of the frame count.
        frameColors = {startColor, endColor, startColor};
        colorDelay = s.GetInt("ColorDelay", 0);
    } else {
        std::vector<std::string> items;
        SplitString(s.GetString("Colors", "").c_str(), ',', items);
        if (!items.empty()) {
            for (const std::string& item : items)
                frameColors.push_back(static_cast<int>(std::strtoul(item.c_str(), nullptr, 16)));
            PadTo(frameColors, count, 0);
        } else {
            const int colour = s.GetHex("Color", 0);
            if (colour != 0)
                frameColors.assign(count, colour);
        }
    }

    startFrame = s.GetInt("StartFrame", 0);
    if (startFrame < 0 || (count > 0 && startFrame >= static_cast<int>(count)))
        startFrame = 0;

    // Both branches above work in degrees, so the conversion waits until the list is complete.
    for (float& a : frameAngles)
        a *= kDegreesToRadians;
    deltaAngle *= kDegreesToRadians;
    Reset();
}

void AnimObject2::Reset()
{
    currentFrame = startFrame;
    finished = false;
    frameTimer = 0.0f;
    colorTimer = 0.0f;
}

void AnimObject2::SetPosition(float px, float py, bool positionIsCentre)
{
    (void)positionIsCentre;
    x = px;
    y = py;
}

// Takes over the other sprite's current frame too, but leaves finished and both timers alone;
// Reset clears those.
void AnimObject2::Assign(const AnimObject2& other)
{
    fileName = other.fileName;
    x = other.x;
    y = other.y;
    neverEnding = other.neverEnding;
    stayOnLast = other.stayOnLast;
    drawAdditive = other.drawAdditive;
    frameIds = other.frameIds;
    frameDelays = other.frameDelays;
    frameScales = other.frameScales;
    frameAngles = other.frameAngles;
    deltaAngle = other.deltaAngle;
    startColor = other.startColor;
    endColor = other.endColor;
    colorDelay = other.colorDelay;
    frameColors = other.frameColors;
    startFrame = other.startFrame;
    currentFrame = other.currentFrame;
    angle = other.angle;
    scale = other.scale;
}
