#pragma once
// Short Ogg Vorbis files made with libvorbisenc, as an encoder writes them.
#include <cstddef>
#include <cstdint>
#include <vector>

// frames samples per channel of a few mixed tones with a little noise,
// encoded at the quality (-0.1 to 1.0), as the stream of that serial number,
// with a comment of commentBytes letters; the first quietFrames of them at a
// hundredth of the level; the audio on pages of about pageBytes.
std::vector<uint8_t> EncodeVorbis(int channels, long rate, float quality, long frames, int serial = 1234,
                                  size_t commentBytes = 0, long quietFrames = 0, int pageBytes = 4096);
