/*
 * Mixes interleaved 16-bit samples down to stereo in fixed-point arithmetic. The constructor works
 * out each side's weights once, from a table of the speaker each channel feeds and the share Level
 * gives that speaker; Mix then only multiplies, adds and shifts integers. Samples are read and
 * written byte by byte, so neither the buffers' alignment nor the machine's byte order matters.
 */
#include "sound/StereoMix.h"

#include <algorithm>
#include <cmath>

namespace {

// Where a channel's speaker stands.
enum Speaker { kLeft, kRight, kCentre, kLeftSurround, kRightSurround, kRearCentre, kLfe };

// The speakers of each channel count, in the order of its channels.
const Speaker* SpeakersOf(int channels)
{
    static const Speaker kThree[] = {kLeft, kCentre, kRight};
    static const Speaker kFour[] = {kLeft, kRight, kLeftSurround, kRightSurround};
    static const Speaker kFive[] = {kLeft, kCentre, kRight, kLeftSurround, kRightSurround};
    static const Speaker kSix[] = {kLeft, kCentre, kRight, kLeftSurround, kRightSurround, kLfe};
    static const Speaker kSeven[] = {kLeft, kCentre, kRight, kLeftSurround, kRightSurround, kRearCentre, kLfe};
    static const Speaker kEight[] = {kLeft,          kCentre,       kRight,        kLeftSurround,
                                     kRightSurround, kLeftSurround, kRightSurround, kLfe};
    static const Speaker* const kAll[] = {kThree, kFour, kFive, kSix, kSeven, kEight};
    // Entry 0 is for 3 channels and entry 5 for 8, so the count must already be in that range; the
    // constructor clamps it.
    return kAll[channels - TStereoMix::kFewestChannels];
}

int16_t SampleAt(const char* in, long index)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(in) + 2 * index;
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
}

void PutSample(char* out, long index, int16_t sample)
{
    const auto value = static_cast<uint16_t>(sample);
    out[2 * index] = static_cast<char>(value & 0xFF);
    out[2 * index + 1] = static_cast<char>(value >> 8);
}

} // namespace

double TStereoMix::Level(int channels, int channel, int side)
{
    const double minus3dB = std::sqrt(0.5);
    switch (SpeakersOf(channels)[channel]) {
    case kLeft:
        return side == 0 ? 1.0 : 0.0;
    case kRight:
        return side == 1 ? 1.0 : 0.0;
    case kCentre:
        return minus3dB;
    case kLeftSurround:
        return side == 0 ? minus3dB : 0.0;
    case kRightSurround:
        return side == 1 ? minus3dB : 0.0;
    case kRearCentre:
        return 0.5;
    case kLfe:
        break;
    }
    return 0.0;
}

TStereoMix::TStereoMix(int channels)
    : mChannels(std::clamp(channels, kFewestChannels, kMostChannels))
{
    for (int side = 0; side < 2; ++side) {
        // Ends above 0, as each layout has a front left and a front right.
        double total = 0.0;
        for (int c = 0; c < mChannels; ++c)
            total += Level(mChannels, c, side);
        // For 3 channels a side's total is 1 + 0.7071, so its front channel weighs about 0.586 and
        // the centre 0.414.
        for (int c = 0; c < mChannels; ++c)
            mWeights[side][c] = static_cast<int64_t>(std::floor(Level(mChannels, c, side) / total *
                                                                static_cast<double>(int64_t{1} << kWeightBits)));
    }
}

void TStereoMix::Mix(const char* in, long frames, char* out) const
{
    // Half a unit of the result: 2.5 comes out as 3, -2.5 as -2.
    const int64_t half = int64_t{1} << (kWeightBits - 1);
    int64_t sides[2];
    // Going forward lets out be in: frame n is written to bytes 4n to 4n + 3, and the next frame
    // read begins at byte 6n + 6 or later.
    for (long frame = 0; frame < frames; ++frame) {
        // The whole frame is read before its mix is written over it.
        sides[0] = half;
        sides[1] = half;
        for (int c = 0; c < mChannels; ++c) {
            const int64_t sample = SampleAt(in, frame * mChannels + c);
            sides[0] += mWeights[0][c] * sample;
            sides[1] += mWeights[1][c] * sample;
        }
        for (int side = 0; side < 2; ++side) {
            // Rounded down from half up: to the nearest.
            const int64_t mixed = sides[side] >> kWeightBits;
            PutSample(out, 2 * frame + side, static_cast<int16_t>(std::clamp<int64_t>(mixed, -32768, 32767)));
        }
    }
}
