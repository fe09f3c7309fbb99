#pragma once
// A map from packed colours to small values (palette entries, region
// indexes, id-map codes) whose look-ups cost about the same whatever the
// colours are. A picture file chooses its colours, so the table can't place
// them by their own bits: colours equal in their low bits, or equal modulo
// some table size, would all crowd one place and every look-up would walk
// past all of them. Each colour is placed by a hash made from random tables
// drawn once per run (simple tabulation: one random word per byte of the
// colour), which no file can know in advance; the table stays at most half
// full, so a look-up looks at one or two slots on average.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The hash of a packed colour in this run.
uint32_t PackedColorHash(uint32_t color);

// Slots the colour maps of the calling thread have looked at since it began:
// the work their look-ups did, for tests.
uint64_t PackedColorProbes();
// Adds slots looked at (the maps call it once per look-up).
void CountPackedColorProbes(uint64_t probes);

template <typename Value>
class PackedColorMap
{
public:
    size_t Size() const { return mSize; }
    bool Empty() const { return mSize == 0; }

    // Forgets every colour.
    void Clear()
    {
        mSlots.clear();
        mSize = 0;
    }

    // Room for count colours without growing.
    void Reserve(size_t count)
    {
        if (SlotsFor(count) > mSlots.size())
            Rehash(SlotsFor(count));
    }

    // The value of the colour, or null when it is not in the map.
    const Value* Find(uint32_t color) const
    {
        if (mSlots.empty())
            return nullptr;
        const size_t at = SlotOf(color);
        return mSlots[at].used ? &mSlots[at].value : nullptr;
    }
    Value* Find(uint32_t color) { return const_cast<Value*>(static_cast<const PackedColorMap&>(*this).Find(color)); }

    // Adds the colour with the value unless it is in the map; answers the
    // colour's value (the one it had when it was there already) and whether
    // it was added.
    std::pair<Value*, bool> Emplace(uint32_t color, const Value& value)
    {
        if ((mSize + 1) * 2 > mSlots.size())
            Rehash(mSlots.empty() ? SlotsFor(1) : mSlots.size() * 2);
        const size_t at = SlotOf(color);
        Slot& slot = mSlots[at];
        if (slot.used)
            return {&slot.value, false};
        slot.used = true;
        slot.color = color;
        slot.value = value;
        ++mSize;
        return {&slot.value, true};
    }

private:
    struct Slot
    {
        uint32_t color = 0;
        bool used = false;
        Value value{};
    };

    // A power of two at least twice the count (at least 16).
    static size_t SlotsFor(size_t count)
    {
        size_t slots = 16;
        while (slots < count * 2)
            slots *= 2;
        return slots;
    }

    // The colour's slot, or the free slot where it would go (there is always
    // one: the table is at most half full).
    size_t SlotOf(uint32_t color) const
    {
        const size_t mask = mSlots.size() - 1;
        size_t at = PackedColorHash(color) & mask;
        uint64_t probes = 1;
        while (mSlots[at].used && mSlots[at].color != color) {
            at = (at + 1) & mask;
            ++probes;
        }
        CountPackedColorProbes(probes);
        return at;
    }

    void Rehash(size_t slots)
    {
        std::vector<Slot> old(slots);
        old.swap(mSlots);
        for (const Slot& slot : old) {
            if (slot.used)
                mSlots[SlotOf(slot.color)] = slot;
        }
    }

    std::vector<Slot> mSlots;
    size_t mSize = 0;
};
