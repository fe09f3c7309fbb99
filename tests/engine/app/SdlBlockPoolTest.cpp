// The test programs keep SDL's freed blocks for reuse under AddressSanitizer
// (tests/support): reuse must not hide a read or write past a block or into a
// freed one, and must keep what SDL asks of its allocator.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>

namespace {
bool IsPoisonedAt(const void* data, size_t offset)
{
    return __asan_address_is_poisoned(static_cast<const char*>(data) + offset) != 0;
}

TEST(SdlBlockPool, FreedAndUnaskedBytesStayPoisoned)
{
    struct Case {
        size_t first;
        size_t second;
    };
    // Sizes of scratch surfaces: the same again, a little smaller, a small one.
    for (const Case c : {Case{640 * 480 * 4, 640 * 480 * 4}, Case{4096, 4000}, Case{2048, 1030}}) {
        SCOPED_TRACE(c.first);
        auto* block = static_cast<unsigned char*>(SDL_malloc(c.first));
        ASSERT_NE(block, nullptr);
        EXPECT_FALSE(IsPoisonedAt(block, 0));
        EXPECT_FALSE(IsPoisonedAt(block, c.first - 1));
        EXPECT_TRUE(IsPoisonedAt(block, c.first));
        SDL_free(block);
        EXPECT_TRUE(IsPoisonedAt(block, 0));
        EXPECT_TRUE(IsPoisonedAt(block, c.first - 1));

        auto* again = static_cast<unsigned char*>(SDL_calloc(1, c.second));
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(IsPoisonedAt(again, 0));
        EXPECT_FALSE(IsPoisonedAt(again, c.second - 1));
        EXPECT_TRUE(IsPoisonedAt(again, c.second + 7));
        EXPECT_EQ(again[0], 0);
        EXPECT_EQ(again[c.second - 1], 0);
        SDL_free(again);
    }
}

TEST(SdlBlockPool, ReallocKeepsTheBytes)
{
    auto* block = static_cast<unsigned char*>(SDL_malloc(3000));
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < 3000; ++i)
        block[i] = static_cast<unsigned char>(i * 7);
    for (const size_t size : {size_t{100000}, size_t{2000}, size_t{500}}) {
        auto* moved = static_cast<unsigned char*>(SDL_realloc(block, size));
        ASSERT_NE(moved, nullptr);
        block = moved;
        for (size_t i = 0; i < 500; ++i)
            ASSERT_EQ(block[i], static_cast<unsigned char>(i * 7)) << size;
        EXPECT_FALSE(IsPoisonedAt(block, size - 1));
        EXPECT_TRUE(IsPoisonedAt(block, size + 7));
    }
    SDL_free(block);
}

TEST(SdlBlockPool, SurfacesStartCleared)
{
    for (int i = 0; i < 3; ++i) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 300, 200, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        const auto* pixels = static_cast<const uint32_t*>(surface->pixels);
        for (int p = 0; p < 300 * 200; ++p)
            ASSERT_EQ(pixels[p], 0u);
        SDL_FillRect(surface, nullptr, 0xFFFFFFFFu);
        SDL_FreeSurface(surface);
    }
}
} // namespace
#endif
