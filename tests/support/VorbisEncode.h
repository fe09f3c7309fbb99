#pragma once
// Short Ogg Vorbis files made with libvorbisenc, as an encoder writes them.
#include <cstdint>
#include <vector>

// frames samples per channel of a few mixed tones with a little noise,
// encoded at the quality (-0.1 to 1.0).
std::vector<uint8_t> EncodeVorbis(int channels, long rate, float quality, long frames);
