#pragma once
// What a drawing depends on, folded into one number: two frames whose states
// fold to the same number draw the same pixels. Windows fold their fields in
// so the frame of a still screen can be kept instead of drawn again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

class DrawObject;
class StaticImage;
class Tween;

class DrawState
{
public:
    void AddBytes(const void* data, size_t size);
    template <class T> void Add(const T& value)
    {
        static_assert(std::is_arithmetic<T>::value || std::is_enum<T>::value || std::is_pointer<T>::value,
                      "plain values only");
        AddBytes(&value, sizeof value);
    }
    void Add(const std::string& value);
    void Add(const std::u16string& value);
    uint64_t Value() const { return mValue; }

    // A rectangle (design units) where something is drawn that changes from
    // frame to frame while everything else folded in keeps still: a frame
    // whose state holds one may keep the rest and draw only there. Areas
    // added add up to the rectangle around them all; each is folded into
    // the value too, so a frame kept with one area never stands for a frame
    // with another. An empty rectangle adds nothing. Covered: whoever adds
    // it draws every pixel of the area opaquely, whatever lay there, so
    // what the frame showed there before needs no copying.
    void AddLiveArea(int x, int y, int w, int h, bool covered = false);
    bool HasLiveArea() const { return mLive; }
    // The rectangle around every area added (x, y, w, h).
    const int* LiveArea() const { return mLiveArea; }
    // One area was added, and it is covered.
    bool LiveAreaCovered() const { return mLive && mLiveCovered; }

private:
    uint64_t mValue = 14695981039346656037ull;
    bool mLive = false;
    bool mLiveCovered = false;
    int mLiveArea[4] = {0, 0, 0, 0};
};

// The fields of a draw object every subclass draws by: place, size, scale,
// angle, alpha, visibility.
void AddObjectState(DrawState& state, const DrawObject& object);
// An image: the object's fields, its texture and every draw parameter.
void AddImageState(DrawState& state, const StaticImage& image);
// A tween's value; false while it moves (neither done nor paused).
bool AddTweenState(DrawState& state, const Tween& tween);

// Counts every change of a texture's pixels made through the engine's
// textures (made, adopted, unlocked after writing): a frame kept from before
// such a change may show old pixels.
uint64_t TextureContentGeneration();
void NoteTextureContentChanged();
