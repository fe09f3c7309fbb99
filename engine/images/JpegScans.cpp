#include "engine/images/JpegScans.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

uint8_t JpegByte(const std::string& b, size_t at)
{
    return static_cast<uint8_t>(b[at]);
}

size_t JpegWord(const std::string& b, size_t at)
{
    return static_cast<size_t>(JpegByte(b, at)) << 8 | JpegByte(b, at + 1);
}

bool IsFrameMarker(uint8_t code)
{
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// Frames the decoder decodes: baseline, extended and progressive, Huffman
// or arithmetic coded; it refuses lossless and hierarchical ones.
bool IsDecodedFrame(uint8_t code)
{
    return code == 0xC0 || code == 0xC1 || code == 0xC2 || code == 0xC9 || code == 0xCA;
}

bool IsProgressiveFrame(uint8_t code)
{
    return code == 0xC2 || code == 0xCA;
}

// Most components of a frame, and of a scan, the decoder takes; the
// largest sampling factor.
constexpr size_t kMostFrameComponents = 10;
constexpr size_t kMostScanComponents = 4;
constexpr int kMostSamplingFactor = 4;

// A component of the frame and what the scans so far sent of it.
struct JpegComponent
{
    int id = 0;
    // Its blocks, padded to whole MCUs.
    uint64_t blocks = 0;
    // Sequential: a scan has coded it.
    bool coded = false;
    // Progressive: for each coefficient, the bit positions (0-13) sent.
    std::array<uint16_t, 64> sentBits{};
};

// Marks what a scan the decoder takes sends of a component; false when an
// earlier scan sent any of it.
bool TakeScan(JpegComponent& c, bool progressive, int ss, int se, int ah, int al)
{
    if (!progressive) {
        if (c.coded)
            return false;
        c.coded = true;
        return true;
    }
    // A first scan sends every bit from al up, a refinement the bit al.
    const uint16_t bits = static_cast<uint16_t>(ah == 0 ? 0x3FFFu & ~((1u << al) - 1u) : 1u << al);
    for (int k = ss; k <= se; ++k) {
        if (c.sentBits[static_cast<size_t>(k)] & bits)
            return false;
        c.sentBits[static_cast<size_t>(k)] |= bits;
    }
    return true;
}

// The frame's components from its header (body..end); false when the
// decoder refuses the header.
bool ReadFrame(const std::string& b, size_t body, size_t end, std::vector<JpegComponent>& components,
               uint64_t& imageBlocks)
{
    if (body + 6 > end)
        return false;
    const uint64_t height = JpegWord(b, body + 1);
    const uint64_t width = JpegWord(b, body + 3);
    const size_t count = JpegByte(b, body + 5);
    if (width == 0 || height == 0 || count == 0 || count > kMostFrameComponents || end - body != 6 + 3 * count)
        return false;
    int hMax = 1;
    int vMax = 1;
    for (size_t i = 0; i < count; ++i) {
        const int h = JpegByte(b, body + 7 + 3 * i) >> 4;
        const int v = JpegByte(b, body + 7 + 3 * i) & 15;
        if (h < 1 || h > kMostSamplingFactor || v < 1 || v > kMostSamplingFactor)
            return false;
        hMax = std::max(hMax, h);
        vMax = std::max(vMax, v);
    }
    const uint64_t mcuColumns = (width + 8 * hMax - 1) / (8 * hMax);
    const uint64_t mcuRows = (height + 8 * vMax - 1) / (8 * vMax);
    for (size_t i = 0; i < count; ++i) {
        JpegComponent c;
        c.id = JpegByte(b, body + 6 + 3 * i);
        const uint8_t sampling = JpegByte(b, body + 7 + 3 * i);
        c.blocks = mcuColumns * (sampling >> 4) * mcuRows * (sampling & 15);
        imageBlocks += c.blocks;
        components.push_back(c);
    }
    return true;
}

// Whether the decoder takes a progressive scan of these parameters over
// `count` components.
bool ProgressiveScanTaken(size_t count, int ss, int se, int ah, int al)
{
    if (ss == 0 ? se != 0 : (ss > se || se > 63 || count != 1))
        return false;
    return (ah == 0 || al == ah - 1) && al <= 13;
}

} // namespace

JpegScanWalk WalkJpegScans(const std::string& b)
{
    JpegScanWalk walk;
    std::vector<JpegComponent> components;
    bool frameSeen = false;
    bool progressive = false;
    const size_t n = b.size();
    for (size_t at = 2; at < n;) {
        const void* ff = std::memchr(b.data() + at, 0xFF, n - at);
        if (!ff)
            break;
        at = static_cast<size_t>(static_cast<const char*>(ff) - b.data()) + 1;
        while (at < n && JpegByte(b, at) == 0xFF) // fill bytes
            ++at;
        if (at >= n)
            break;
        const uint8_t code = JpegByte(b, at++);
        // A stuffed zero, or a marker without a length (TEM, restarts).
        if (code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            continue;
        if (code == 0xD8 || code == 0xD9) { // a second start (refused), or the end
            walk.refusedHeader = code == 0xD8;
            break;
        }
        if (at + 2 > n)
            break;
        const size_t length = JpegWord(b, at);
        if (length < 2)
            break;
        const size_t body = at + 2;
        const size_t end = at + length;
        if (end > n)
            break;
        if (IsFrameMarker(code)) {
            if (frameSeen || !IsDecodedFrame(code) || !ReadFrame(b, body, end, components, walk.imageBlocks)) {
                walk.refusedHeader = true;
                break;
            }
            frameSeen = true;
            progressive = IsProgressiveFrame(code);
        } else if (code == 0xDA) {
            ++walk.headersRead;
            const size_t count = body < end ? JpegByte(b, body) : 0;
            bool taken = frameSeen && count >= 1 && count <= kMostScanComponents && end - body == 4 + 2 * count;
            const size_t params = body + 1 + 2 * count;
            const int ss = taken ? JpegByte(b, params) : 0;
            const int se = taken ? JpegByte(b, params + 1) : 0;
            const int ah = taken ? JpegByte(b, params + 2) >> 4 : 0;
            const int al = taken ? JpegByte(b, params + 2) & 15 : 0;
            taken = taken && (!progressive || ProgressiveScanTaken(count, ss, se, ah, al));
            // The components it codes, each in the frame and once.
            std::array<JpegComponent*, kMostScanComponents> coded{};
            for (size_t i = 0; taken && i < count; ++i) {
                const int id = JpegByte(b, body + 1 + 2 * i);
                const auto c = std::find_if(components.begin(), components.end(),
                                            [id](const JpegComponent& x) { return x.id == id; });
                coded[i] = c == components.end() ? nullptr : &*c;
                taken = coded[i] && std::find(coded.begin(), coded.begin() + i, coded[i]) == coded.begin() + i;
            }
            if (!taken) {
                walk.refusedHeader = true;
                break;
            }
            ++walk.scans;
            for (size_t i = 0; i < count; ++i) {
                walk.blocksWalked += coded[i]->blocks;
                if (!TakeScan(*coded[i], progressive, ss, se, ah, al)) {
                    walk.repeatedScan = walk.scans;
                    return walk;
                }
            }
        }
        at = end;
    }
    return walk;
}

std::string JpegExcess(const std::string& bytes)
{
    const JpegScanWalk walk = WalkJpegScans(bytes);
    if (walk.repeatedScan != 0)
        return "scan " + std::to_string(walk.repeatedScan) + " sends again what an earlier scan sent";
    if (walk.blocksWalked > kMaxJpegWalksPerBlock * walk.imageBlocks) {
        const uint64_t times = (walk.blocksWalked + walk.imageBlocks - 1) / walk.imageBlocks;
        return "its " + std::to_string(walk.scans) + " scans walk the image's blocks " + std::to_string(times) +
               " times, more than " + std::to_string(kMaxJpegWalksPerBlock);
    }
    return std::string();
}
