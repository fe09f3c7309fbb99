#pragma once
// Builders of golden save streams for the scene tests.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace golden_bytes {

using Bytes = std::vector<uint8_t>;

// out followed by more. The bytes are copied into a new vector of the whole
// size rather than out grown in place: GCC 12 takes the move of a small
// vector's bytes into its grown storage for a copy past their end (and a copy
// of no bytes after a vector's first two for a write past it).
inline void Append(Bytes& out, const Bytes& more)
{
    Bytes joined(out.size() + more.size());
    std::copy(out.begin(), out.end(), joined.begin());
    std::copy(more.begin(), more.end(), joined.begin() + static_cast<std::ptrdiff_t>(out.size()));
    out.swap(joined);
}

// A string as the save buffer writes it: its 16-bit length, then its bytes.
inline Bytes Text(const std::string& s)
{
    Bytes out{static_cast<uint8_t>(s.size()), static_cast<uint8_t>(s.size() >> 8)};
    Append(out, Bytes(s.begin(), s.end()));
    return out;
}

} // namespace golden_bytes
