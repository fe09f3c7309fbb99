// Files of many links and of many pages: the reader's memory, counted by the
// sanitizer's allocator as every allocation and free happens (deterministic,
// whatever the machine's speed), stays in proportion to what is played, not
// to the links of the file, and its record of the pages met costs little
// beside the pages. (How long such files take to open is measured in
// bench/VorbisOpenBench.cpp.)
#include "sound/OggStream.h"
#include "support/HangGuard.h"
#include "support/LogLines.h"
#include "support/OggPages.h"
#include "support/TestEnv.h"
#include "support/VorbisEncode.h"
#include "support/VorbisPcm.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RZ_COUNTS_ALLOCATIONS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RZ_COUNTS_ALLOCATIONS 1
#endif

#ifdef RZ_COUNTS_ALLOCATIONS
// The sanitizer's allocator interface (GCC installs no header of it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}
#endif

namespace {
namespace many_links {

using Bytes = std::vector<uint8_t>;

#ifdef RZ_COUNTS_ALLOCATIONS
// The bytes held on the heap since counting began, and the most at once.
std::atomic<bool> gCounting{false};
std::atomic<int64_t> gHeld{0};
std::atomic<int64_t> gPeak{0};

void CountMalloc(const volatile void*, size_t bytes)
{
    if (!gCounting.load(std::memory_order_relaxed))
        return;
    const int64_t held = gHeld += static_cast<int64_t>(bytes);
    int64_t peak = gPeak.load();
    while (held > peak && !gPeak.compare_exchange_weak(peak, held)) {
    }
}

void CountFree(const volatile void* pointer)
{
    if (gCounting.load(std::memory_order_relaxed) && pointer)
        gHeld -= static_cast<int64_t>(__sanitizer_get_allocated_size(pointer));
}

bool InstallCounting()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&CountMalloc, &CountFree) != 0;
    return installed;
}
#endif

class VorbisManyLinksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
#ifdef RZ_COUNTS_ALLOCATIONS
        if (!InstallCounting())
            GTEST_SKIP() << "the allocator's hooks are taken";
#else
        GTEST_SKIP() << "allocations are counted by the address sanitizer's allocator";
#endif
    }

    std::string Write(const std::string& name, const Bytes& data)
    {
        const std::string path = home.Path() + "/" + name;
        EXPECT_TRUE(WriteFileBytes(path, data));
        return path;
    }

    // Opens the file with the reader and reads it to its end; the most heap
    // it held at once meanwhile, and what it read in pcm.
    static int64_t PeakWhileRead(const std::string& path, Pcm& pcm)
    {
#ifdef RZ_COUNTS_ALLOCATIONS
        gHeld = 0;
        gPeak = 0;
        gCounting = true;
        {
            std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
            EXPECT_TRUE(ogg);
            if (ogg)
                pcm = GameDecode(*ogg);
        }
        gCounting = false;
        return gPeak.load();
#else
        (void)path;
        (void)pcm;
        return 0;
#endif
    }

    TempDataHome home;
};

// The samples of vorbisfile's decode of a file alone, as bytes.
std::vector<char> Samples(const std::string& path)
{
    std::vector<char> samples;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return samples;
    int section = 0;
    for (int i = 0; i < kMaxPcmReads; ++i) {
        char buffer[4096];
        const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got <= 0)
            break;
        samples.insert(samples.end(), buffer, buffer + got);
    }
    ov_clear(&file);
    return samples;
}

// A chain of 10,000 small links (two encodings, one after the other, each
// link of a serial number of its own) opens and plays every link in order
// within a few times the memory of one of its links alone.
TEST_F(VorbisManyLinksTest, AChainOf10000LinksPlaysInTheMemoryOfAFewLinks)
{
    const HangGuard guard("10,000 links", std::chrono::minutes(20));
    const std::vector<Bytes> pair = {EncodeVorbis(1, 8000, -0.1f, 400, 5), EncodeVorbis(1, 8000, 0.3f, 400, 6)};
    constexpr size_t kLinks = 10000;
    std::vector<Bytes> links;
    for (size_t i = 0; i < kLinks; ++i)
        links.push_back(pair[i % 2]);
    const std::string chain = Write("chain.ogg", ChainOggLinks(links));
    const std::string one = Write("one.ogg", pair[0]);

    Pcm expected;
    const std::vector<char> a = Samples(one);
    const std::vector<char> b = Samples(Write("other.ogg", pair[1]));
    ASSERT_FALSE(a.empty());
    ASSERT_NE(a, b);
    for (size_t i = 0; i < kLinks / 2; ++i) {
        expected.Add(a.data(), static_cast<long>(a.size()));
        expected.Add(b.data(), static_cast<long>(b.size()));
    }

    LogLines log;
    Pcm alone;
    const int64_t onePeak = PeakWhileRead(one, alone);
    ASSERT_GT(onePeak, 0);
    Pcm played;
    const int64_t chainPeak = PeakWhileRead(chain, played);
    EXPECT_EQ(played.bytes, expected.bytes);
    EXPECT_TRUE(played == expected) << "every link, in order";
    EXPECT_LT(chainPeak, 4 * onePeak) << "one link alone: " << onePeak << " bytes at most";
    RecordProperty("one_link_peak_bytes", std::to_string(onePeak));
    RecordProperty("chain_peak_bytes", std::to_string(chainPeak));
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// A file of a million pages that carry nothing (27 bytes each), amid the
// audio pages of a sound: it plays as the sound does, and the reader's
// memory grows by far less than those pages take.
TEST_F(VorbisManyLinksTest, AMillionEmptyPagesCostLittleBesideTheirBytes)
{
    const HangGuard guard("a million empty pages", std::chrono::minutes(20));
    const Bytes sound = EncodeVorbis(1, 22050, 0.3f, 22050, 7);
    const std::string intact = Write("intact.ogg", sound);
    constexpr size_t kPages = 1000000;
    const Bytes padded = WithEmptyOggPages(sound, 3, kPages);
    ASSERT_EQ(padded.size(), sound.size() + 27 * kPages);
    const std::string path = Write("empty.ogg", padded);

    LogLines log;
    Pcm alone;
    const int64_t soundPeak = PeakWhileRead(intact, alone);
    ASSERT_GT(alone.bytes, 0);
    Pcm played;
    const int64_t paddedPeak = PeakWhileRead(path, played);
    EXPECT_TRUE(played == alone);
    EXPECT_LT(paddedPeak - soundPeak, static_cast<int64_t>(27 * kPages / 4));
    RecordProperty("sound_peak_bytes", std::to_string(soundPeak));
    RecordProperty("padded_peak_bytes", std::to_string(paddedPeak));
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

} // namespace many_links
} // namespace
