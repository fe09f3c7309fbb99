#pragma once
// Short Ogg Vorbis files made with libvorbisenc, as an encoder writes them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// frames samples per channel of a few mixed tones with a little noise,
// encoded at the quality (-0.1 to 1.0), as the stream of that serial number,
// with a comment of commentBytes letters; the first quietFrames of them at a
// hundredth of the level; the audio on pages of about pageBytes.
std::vector<uint8_t> EncodeVorbis(int channels, long rate, float quality, long frames, int serial = 1234,
                                  size_t commentBytes = 0, long quietFrames = 0, int pageBytes = 4096);

// frames samples per channel, each sample(channel, frame) from -1 to 1,
// encoded at the quality as the stream of that serial number, the audio on
// pages of about 4 kB. sample is called frame by frame, each frame channel
// by channel.
std::vector<uint8_t> EncodeVorbisSamples(int channels, long rate, float quality, long frames,
                                         const std::function<float(int channel, long frame)>& sample,
                                         int serial = 1234, size_t commentBytes = 0, int pageBytes = 4096);

// A 440 Hz tone in every channel, each channel at its own level (one per
// channel; 0.3 is loud), at quality 0.3.
std::vector<uint8_t> EncodeVorbisTone(long rate, long frames, const std::vector<float>& levels, int serial = 1234);
