// Under AddressSanitizer a freed block is held back in quarantine and the
// next one comes from fresh memory; a block above the allocator's size classes
// is even mapped anew and unmapped when freed. The software renderer makes a
// scratch surface of the drawn size for every scaled, blended copy (the tests'
// window is smaller than the layout), so a whole-game test spent most of its
// time faulting in and clearing new pages. SDL's blocks of 1 KB and more are
// kept here for reuse instead: a kept block stays poisoned until it is handed
// out again, and the part past the size asked for stays poisoned, so reads and
// writes out of bounds or into a freed block are still caught. Without the
// sanitizer the C library reuses such blocks by itself.
#if defined(__SANITIZE_ADDRESS__)
#include <SDL.h>
#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace {
constexpr size_t kLargeBlock = 1024;
constexpr size_t kKeptBlocks = 64;
constexpr size_t kKeptBytes = 96u * 1024u * 1024u;

struct SdlBlock {
    void* data;
    size_t capacity;
};

class BlockPool
{
public:
    void* Allocate(size_t size)
    {
        if (size < kLargeBlock)
            return std::malloc(size);
        std::lock_guard<std::mutex> lock(mMutex);
        SdlBlock block{nullptr, 0};
        // The smallest kept block that fits, at most twice the size asked.
        auto best = mKept.end();
        for (auto it = mKept.begin(); it != mKept.end(); ++it)
            if (it->capacity >= size && it->capacity / 2 <= size &&
                (best == mKept.end() || it->capacity < best->capacity))
                best = it;
        if (best != mKept.end()) {
            block = *best;
            mKeptBytes -= block.capacity;
            mKept.erase(best);
        } else {
            block = SdlBlock{std::malloc(size), size};
            if (!block.data)
                return nullptr;
        }
        ASAN_UNPOISON_MEMORY_REGION(block.data, size);
        mLive[block.data] = Live{block.capacity, size};
        return block.data;
    }

    void* AllocateZeroed(size_t count, size_t size)
    {
        if (size != 0 && count > SIZE_MAX / size)
            return nullptr;
        const size_t bytes = count * size;
        if (bytes < kLargeBlock)
            return std::calloc(count, size);
        void* data = Allocate(bytes);
        if (data)
            std::memset(data, 0, bytes);
        return data;
    }

    void* Reallocate(void* data, size_t size)
    {
        if (!data)
            return Allocate(size);
        size_t oldSize = 0;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            const auto it = mLive.find(data);
            if (it == mLive.end())
                return std::realloc(data, size); // a small block of the C library
            oldSize = it->second.size;
        }
        void* moved = Allocate(size);
        if (!moved)
            return nullptr;
        std::memcpy(moved, data, oldSize < size ? oldSize : size);
        Free(data);
        return moved;
    }

    void Free(void* data)
    {
        if (!data)
            return;
        std::unique_lock<std::mutex> lock(mMutex);
        const auto it = mLive.find(data);
        if (it == mLive.end()) {
            lock.unlock();
            std::free(data);
            return;
        }
        const SdlBlock block{data, it->second.capacity};
        mLive.erase(it);
        ASAN_POISON_MEMORY_REGION(block.data, block.capacity);
        mKept.push_back(block);
        mKeptBytes += block.capacity;
        while (mKept.size() > kKeptBlocks || mKeptBytes > kKeptBytes) {
            const SdlBlock oldest = mKept.front();
            mKept.pop_front();
            mKeptBytes -= oldest.capacity;
            ASAN_UNPOISON_MEMORY_REGION(oldest.data, oldest.capacity);
            std::free(oldest.data);
        }
    }

private:
    struct Live {
        size_t capacity;
        size_t size;
    };
    std::mutex mMutex;
    std::unordered_map<void*, Live> mLive;
    std::deque<SdlBlock> mKept;
    size_t mKeptBytes = 0;
};

// Never destroyed: SDL may free blocks while the program ends.
BlockPool& SdlBlocks()
{
    static BlockPool* const pool = new BlockPool;
    return *pool;
}

struct InstallBlockPool {
    InstallBlockPool()
    {
        SdlBlocks();
        SDL_SetMemoryFunctions([](size_t size) { return SdlBlocks().Allocate(size); },
                               [](size_t count, size_t size) { return SdlBlocks().AllocateZeroed(count, size); },
                               [](void* data, size_t size) { return SdlBlocks().Reallocate(data, size); },
                               [](void* data) { SdlBlocks().Free(data); });
    }
};
const InstallBlockPool gInstallBlockPool;
} // namespace
#endif
