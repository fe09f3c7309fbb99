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

private:
    uint64_t mValue = 14695981039346656037ull;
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
