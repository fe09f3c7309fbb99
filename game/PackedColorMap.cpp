/*
 * Hashes a packed colour by XORing one random word for each of its four bytes, and counts per
 * thread the slots that look-ups visit. The tables are filled at the first hash and then stay as
 * they are, so a colour keeps its hash for the whole run.
 */
#include "game/PackedColorMap.h"

#include <array>
#include <random>

namespace {

// One random word for each value of each byte of a colour.
using HashTables = std::array<std::array<uint32_t, 256>, 4>;

HashTables MakeHashTables()
{
    std::random_device device;
    // Seeded from the system, stretched by splitmix64.
    uint64_t state = static_cast<uint64_t>(device()) << 32 | device();
    auto next = [&state] {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    HashTables tables{};
    for (auto& table : tables)
        for (uint32_t& word : table)
            word = static_cast<uint32_t>(next() >> 32);
    return tables;
}

const HashTables& Tables()
{
    // Initialised once even if several threads hash first together; afterwards only read, so no
    // lock is needed.
    static const HashTables tables = MakeHashTables();
    return tables;
}

thread_local uint64_t tProbes = 0;

} // namespace

uint32_t PackedColorHash(uint32_t color)
{
    const HashTables& t = Tables();
    return t[0][color & 255u] ^ t[1][(color >> 8) & 255u] ^ t[2][(color >> 16) & 255u] ^ t[3][color >> 24];
}

uint64_t PackedColorProbes()
{
    return tProbes;
}

void CountPackedColorProbes(uint64_t probes)
{
    tProbes += probes;
}
