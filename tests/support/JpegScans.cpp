/*
 * Writes JPEG files whose coefficients are all zero, so that only the frame, the scan script and
 * the block counts matter. ZeroJpeg takes JpegStart's tables and frame header, adds what
 * JpegScanOf returns for each scan and closes with the end marker. JpegScanOf gets the number of
 * blocks from ScanBlocks and writes their codes through JpegBits. Those codes fit only the two
 * Huffman tables JpegStart defines, so a change to the tables has to be matched in JpegScanOf and
 * PutBlockRuns.
 */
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
    // count zero bits.
    void Zeros(long count)
    {
        // Single bits go in only until the current byte is full; whole zero bytes can then be
        // appended directly, as a zero byte needs no stuffing. With 3 bits used and 20 zeros asked
        // for, 5 fill the byte, 1 whole byte follows and 7 bits stay pending.
        while (count > 0 && mUsed > 0) {
            Put(0, 1);
            --count;
        }
        mBytes.append(static_cast<size_t>(count / 8), '\0');
        Put(0, static_cast<int>(count % 8));
    }
    std::string Finish()
    {
        // Put flushes the padded byte itself, stuffing included: with 3 bits used it gets the
        // value 31 in 5 bits. The buffer is moved out, so this is the last call on the object.
        if (mUsed > 0)
            Put((1u << (8 - mUsed)) - 1u, 8 - mUsed);
        return std::move(mBytes);
    }

private:
    void Flush()
    {
        mBytes += static_cast<char>(mByte);
        // In scan data 0xFF would begin a marker; the zero after it tells the decoder that it is
        // data.
        if (mByte == 0xFF)
            mBytes += '\0';
        mByte = 0;
        mUsed = 0;
    }
    std::string mBytes;
    uint8_t mByte = 0;
    int mUsed = 0;
};

// Two bytes, high byte first, as JPEG stores lengths and sizes; bits above the lowest 16 are
// dropped.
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
        // Takes the longest run class that fits, capped at 14 because the AC table has no symbol
        // beyond it. 10 blocks give r = 3 and the extra bits 10 - 8 = 2 in 3 bits. 40,000 blocks
        // need two runs: 32,767 with r = 14, then 7,233 with r = 12.
        while (r < 14 && (2L << r) <= blocks)
            ++r;
        const long run = std::min(blocks, (2L << r) - 1);
        bits.Put(static_cast<uint32_t>(r), 4);
        if (r > 0)
            bits.Put(static_cast<uint32_t>(run - (1L << r)), r);
        blocks -= run;
    }
}

long CeilDiv(long a, long b)
{
    return (a + b - 1) / b;
}

// Blocks the scan codes, as the decoder walks them: a scan of one
// component its own blocks, one of several whole MCUs.
long ScanBlocks(const JpegFrame& frame, const std::vector<int>& ids)
{
    // The largest factors come from the whole frame, even when the scan codes only some of its
    // components.
    int hMax = 1;
    int vMax = 1;
    for (const JpegFrameComponent& c : frame.components) {
        hMax = std::max(hMax, c.h);
        vMax = std::max(vMax, c.v);
    }
    std::vector<const JpegFrameComponent*> coded;
    for (const int id : ids) {
        for (const JpegFrameComponent& c : frame.components)
            if (c.id == id) {
                coded.push_back(&c);
                break;
            }
    }
    // In a 17 x 17 frame with factors 2x2, 1x1 and 1x1, the first component alone has 3 * 3 = 9
    // blocks, but a scan of all three has 2 * 2 MCUs of 6 blocks, 24 in all. Mixing up the two
    // rules would leave the data too short or too long.
    if (coded.size() == 1) {
        const JpegFrameComponent& c = *coded[0];
        return CeilDiv(CeilDiv(static_cast<long>(frame.w) * c.h, hMax), 8) *
               CeilDiv(CeilDiv(static_cast<long>(frame.h) * c.v, vMax), 8);
    }
    // Ids the frame doesn't have were skipped above; if none matched, this stays 0 and the scan
    // gets no data.
    long perMcu = 0;
    for (const JpegFrameComponent* c : coded)
        perMcu += c->h * c->v;
    return CeilDiv(frame.w, 8 * hMax) * CeilDiv(frame.h, 8 * vMax) * perMcu;
}

std::vector<int> IdsOf(const JpegFrame& frame, const JpegScan& scan)
{
    if (!scan.ids.empty())
        return scan.ids;
    std::vector<int> ids;
    for (const JpegFrameComponent& c : frame.components)
        ids.push_back(c.id);
    return ids;
}

} // namespace

JpegFrame JpegFrameOf(int w, int h, int n, bool progressive)
{
    JpegFrame frame{w, h, {}, progressive ? 0xC2 : 0xC0};
    for (int i = 1; i <= n; ++i)
        frame.components.push_back({i, 1, 1});
    return frame;
}

std::string JpegSegment(int marker, const std::string& body)
{
    // The length counts its own two bytes but not the marker: a body of 65 bytes is written as 67.
    return std::string{'\xff', static_cast<char>(marker)} + Word(static_cast<int>(body.size()) + 2) + body;
}

std::string JpegStart(const JpegFrame& frame)
{
    std::string jpeg = "\xff\xd8";
    jpeg += JpegSegment(0xDB, std::string(1, '\0') + std::string(64, '\x01'));
    // 8-bit samples; every component on table 0.
    std::string sof = std::string(1, '\x08') + Word(frame.h) + Word(frame.w) +
                      static_cast<char>(frame.components.size());
    for (const JpegFrameComponent& c : frame.components)
        sof += std::string{static_cast<char>(c.id), static_cast<char>(c.h << 4 | c.v), '\0'};
    jpeg += JpegSegment(frame.marker, sof);
    // DC table 0: one code "0", difference category 0.
    jpeg += JpegSegment(0xC4, std::string("\x00\x01", 2) + std::string(15, '\0') + std::string(1, '\0'));
    // AC table 0: symbols r << 4 for r 0..14 (end of block, end-of-band
    // runs), 4-bit codes.
    std::string ac = std::string("\x10\x00\x00\x00\x0f", 5) + std::string(12, '\0');
    // Codes of one length are handed out in order from 0000, so the symbol r << 4 gets the code r,
    // which PutBlockRuns relies on. The code 1111 stays unused, as JPEG requires.
    for (int r = 0; r < 15; ++r)
        ac += static_cast<char>(r << 4);
    return jpeg + JpegSegment(0xC4, ac);
}

std::string JpegScanOf(const JpegFrame& frame, const JpegScan& scan)
{
    const bool progressive = frame.marker != 0xC0 && frame.marker != 0xC1;
    const JpegScan s = progressive ? scan : JpegScan{0, 63, 0, 0, scan.ids};
    const std::vector<int> ids = IdsOf(frame, s);
    std::string header(1, static_cast<char>(ids.size()));
    for (const int id : ids)
        header += std::string{static_cast<char>(id), '\0'};
    header += std::string{static_cast<char>(s.ss), static_cast<char>(s.se), static_cast<char>(s.ah << 4 | s.al)};
    const long blocks = ScanBlocks(frame, ids);
    JpegBits bits;
    if (!progressive) {
        for (long b = 0; b < blocks; ++b)
            bits.Put(0, 1 + 4); // DC category 0, end of block
    } else if (s.ss == 0) {
        // Either way a block takes one bit: 100 blocks become 12 zero bytes and 4 bits, which
        // Finish pads to 0x0F.
        bits.Zeros(blocks); // category 0, or a refinement bit 0
    } else {
        // Serves refinement scans too: no coefficient is nonzero yet, so no correction bits follow
        // the runs.
        PutBlockRuns(bits, blocks);
    }
    return JpegSegment(0xDA, header) + bits.Finish();
}

std::string ZeroJpeg(const JpegFrame& frame, const std::vector<JpegScan>& scans)
{
    std::string jpeg = JpegStart(frame);
    for (const JpegScan& scan : scans)
        jpeg += JpegScanOf(frame, scan);
    return jpeg + "\xff\xd9";
}

std::string GreyJpeg(int w, int h, bool progressive, const std::vector<JpegScan>& scans)
{
    return ZeroJpeg(JpegFrameOf(w, h, 1, progressive), scans);
}

std::vector<JpegScan> ValidProgression()
{
    // The scans name no ids and so take every component, while a progressive AC scan may code only
    // one: the script suits frames of one component.
    return {{0, 0, 0, 1}, {1, 63, 0, 1}, {1, 63, 1, 0}, {0, 0, 1, 0}};
}

std::vector<JpegScan> RepeatedAcScans(int acScans)
{
    std::vector<JpegScan> scans = {{0, 0, 0, 0}};
    for (int i = 0; i < acScans; ++i)
        scans.push_back({1, 63, 0, 0});
    return scans;
}

std::vector<JpegScan> EveryBitScans(const JpegFrame& frame)
{
    std::vector<JpegScan> scans = {{0, 0, 0, 0}};
    for (const JpegFrameComponent& c : frame.components) {
        for (int k = 1; k < 64; ++k) {
            // The first scan of a coefficient has ah 0; each later one has ah equal to the al
            // before it, from 13/12 down to 1/0, as refinement requires.
            scans.push_back({k, k, 0, 13, {c.id}});
            for (int bit = 12; bit >= 0; --bit)
                scans.push_back({k, k, bit + 1, bit, {c.id}});
        }
    }
    return scans;
}
