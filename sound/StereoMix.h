#pragma once
// A sound of 3 to 8 channels mixed down to stereo. Its channels come in the
// order Vorbis fixes for each count:
//   3: left, centre, right
//   4: front left, front right, rear left, rear right
//   5: front left, centre, front right, rear left, rear right
//   6: front left, centre, front right, rear left, rear right, LFE
//   7: front left, centre, front right, side left, side right, rear centre, LFE
//   8: front left, centre, front right, side left, side right, rear left,
//      rear right, LFE
// Each side takes its own front channel whole, the centre and its own
// surrounds (side and rear) at -3 dB, the rear centre at -6 dB; the LFE
// channel is left out. Each side's weights are then scaled to add up to 1,
// so that the mix never clips.
#include <array>
#include <cstdint>

class TStereoMix
{
public:
    static constexpr int kFewestChannels = 3;
    static constexpr int kMostChannels = 8;

    // channels from kFewestChannels to kMostChannels.
    explicit TStereoMix(int channels);

    int Channels() const { return mChannels; }
    // The share of the channel in the left (side 0) or right (side 1) of
    // the mix, before the scaling to 1.
    static double Level(int channels, int channel, int side);

    // Mixes frames of interleaved 16-bit signed little-endian samples, as
    // many channels a frame as the mix has, into frames of two such samples
    // (left, right); each rounded to the nearest. out may be in.
    void Mix(const char* in, long frames, char* out) const;

private:
    // A side's weights, in 24-bit fractions of 1, rounded down: they add up
    // to at most 1.
    static constexpr int kWeightBits = 24;

    int mChannels;
    std::array<std::array<int64_t, kMostChannels>, 2> mWeights{};
};
