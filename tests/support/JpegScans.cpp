#include "support/JpegScans.h"

#include <algorithm>
#include <cstdint>

namespace {

// Entropy-coded bits, first bit highest, with a zero stuffed after every
// 0xFF byte and the last byte padded with ones.
class JpegBits
{
public:
    void Put(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            mByte = static_cast<uint8_t>(mByte << 1 | ((value >> i) & 1u));
            if (++mUsed == 8)
                Flush();
        }
    }
    std::string Finish()
    {
        if (mUsed > 0)
            Put((1u << (8 - mUsed)) - 1u, 8 - mUsed);
        return std::move(mBytes);
    }

private:
    void Flush()
    {
        mBytes += static_cast<char>(mByte);
        if (mByte == 0xFF)
            mBytes += '\0';
        mByte = 0;
        mUsed = 0;
    }
    std::string mBytes;
    uint8_t mByte = 0;
    int mUsed = 0;
};

std::string Segment(uint8_t marker, const std::string& data)
{
    const size_t length = data.size() + 2;
    return std::string{'\xff', static_cast<char>(marker), static_cast<char>(length >> 8),
                       static_cast<char>(length & 255u)} +
           data;
}

std::string Word(int value)
{
    return std::string{static_cast<char>((value >> 8) & 255), static_cast<char>(value & 255)};
}

// End-of-band runs over every block: the AC table's symbol r << 4 (a 4-bit
// code of value r) starts a run of 2^r to 2^(r+1) - 1 blocks.
void PutBlockRuns(JpegBits& bits, long blocks)
{
    while (blocks > 0) {
        int r = 0;
        while (r < 14 && (2L << r) <= blocks)
            ++r;
        const long run = std::min(blocks, (2L << r) - 1);
        bits.Put(static_cast<uint32_t>(r), 4);
        if (r > 0)
            bits.Put(static_cast<uint32_t>(run - (1L << r)), r);
        blocks -= run;
    }
}

} // namespace

std::string GreyJpeg(int w, int h, bool progressive, const std::vector<JpegScan>& scans)
{
    const long blocks = static_cast<long>((w + 7) / 8) * ((h + 7) / 8);
    std::string jpeg = "\xff\xd8";
    jpeg += Segment(0xDB, std::string(1, '\0') + std::string(64, '\x01'));
    // 8-bit samples, one component (id 1, no subsampling, table 0).
    jpeg += Segment(progressive ? 0xC2 : 0xC0,
                    std::string(1, '\x08') + Word(h) + Word(w) + std::string("\x01\x01\x11\x00", 4));
    // DC table 0: one code "0", difference category 0.
    jpeg += Segment(0xC4, std::string("\x00\x01", 2) + std::string(15, '\0') + std::string(1, '\0'));
    // AC table 0: symbols r << 4 for r 0..14 (end of block, end-of-band
    // runs), 4-bit codes.
    std::string ac = std::string("\x10\x00\x00\x00\x0f", 5) + std::string(12, '\0');
    for (int r = 0; r < 15; ++r)
        ac += static_cast<char>(r << 4);
    jpeg += Segment(0xC4, ac);
    for (const JpegScan& scan : scans) {
        const JpegScan s = progressive ? scan : JpegScan{0, 63, 0, 0};
        jpeg += Segment(0xDA, std::string("\x01\x01\x00", 3) + static_cast<char>(s.ss) + static_cast<char>(s.se) +
                                  static_cast<char>(s.ah << 4 | s.al));
        JpegBits bits;
        if (!progressive) {
            for (long b = 0; b < blocks; ++b)
                bits.Put(0, 1 + 4); // DC category 0, end of block
        } else if (s.ss == 0) {
            for (long b = 0; b < blocks; ++b)
                bits.Put(0, 1); // category 0, or a refinement bit 0
        } else {
            PutBlockRuns(bits, blocks);
        }
        jpeg += bits.Finish();
    }
    return jpeg + "\xff\xd9";
}

std::vector<JpegScan> ValidProgression()
{
    return {{0, 0, 0, 1}, {1, 63, 0, 1}, {1, 63, 1, 0}, {0, 0, 1, 0}};
}

std::vector<JpegScan> RepeatedAcScans(int acScans)
{
    std::vector<JpegScan> scans = {{0, 0, 0, 0}};
    for (int i = 0; i < acScans; ++i)
        scans.push_back({1, 63, 0, 0});
    return scans;
}
