/*
 * Serves random values and rectangle indices from one function-local static table, which the first
 * access fills.
 */
#include "engine/motion/ParticleRandom.h"

#include <array>
#include <cstdlib>

namespace {

struct RandomTable
{
    std::array<uint16_t, 65536> values{};
    // Sixteen bits match the 65536 entries: after 65535 the cursor becomes 0, so it needs no range
    // check.
    uint16_t cursor = 0;
    bool filled = false;
    int rectCounter = 0;

    void Fill()
    {
        for (uint16_t& v : values)
            v = static_cast<uint16_t>(std::rand() % 32768);
        cursor = 0;
        filled = true;
    }
};

RandomTable& Table()
{
    static RandomTable table;
    if (!table.filled)
        table.Fill();
    return table;
}

} // namespace

int ParticleRandomValue()
{
    RandomTable& t = Table();
    return t.values[t.cursor++];
}

float ParticleRandom(float lo, float hi)
{
    // Both ends can be reached: for 1 to 3, value 0 gives 1 and value 32767 gives about 3.
    return lo + (hi - lo) / 32767.0f * static_cast<float>(ParticleRandomValue());
}

void ReseedParticleRandom(unsigned seed)
{
    std::srand(seed);
    RandomTable& t = Table();
    t.Fill();
    t.rectCounter = 0;
}

int NextSequentialRect(int count)
{
    RandomTable& t = Table();
    if (count <= 0)
        return 0;
    ++t.rectCounter;
    // For a count of 3, a counter at 0 answers 1, 2, 0.
    if (t.rectCounter >= count || t.rectCounter < 0)
        t.rectCounter = 0;
    return t.rectCounter;
}
