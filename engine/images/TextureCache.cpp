/*
 * Maps each name to a weak pointer, so a texture lives only while a handle elsewhere holds it.
 * Both loaders pass through one template, which looks for a live entry first and otherwise fills a
 * new texture and records it under its name. Single images and masked pairs share the one map, so
 * a live name gives back whichever kind was loaded first.
 */
#include "engine/images/TextureCache.h"

#include <memory>
#include <unordered_map>

namespace {

using CacheMap = std::unordered_map<std::string, std::weak_ptr<TTexture>>;

CacheMap& Cache()
{
    static CacheMap cache;
    return cache;
}

// A live cached texture, or empty (a dead entry is erased).
TexturePtr FindLive(const std::string& name)
{
    CacheMap& cache = Cache();
    auto it = cache.find(name);
    if (it == cache.end())
        return TexturePtr();
    // lock() takes a strong reference in one step, so the texture can't be deleted between the
    // check and the return.
    if (std::shared_ptr<TTexture> live = it->second.lock())
        return TexturePtr(std::move(live));
    cache.erase(it);
    return TexturePtr();
}

template <class LoadFn>
TexturePtr LoadThroughCache(const std::string& name, LoadFn load)
{
    if (TexturePtr hit = FindLive(name)) {
        // Loaded first under other switches: the maps asked for now are
        // built on the shared texture.
        hit->KeepRequestedMaps();
        return hit;
    }
    TexturePtr texture = TexturePtr::CreateEmpty();
    // A failed load records nothing, so the next request for the name tries again, which
    // GetTexture's fallback relies on.
    if (!load(*texture) || texture->IsEmpty())
        return TexturePtr();
    Cache()[name] = texture.Weak();
    return texture;
}

} // namespace

TexturePtr LoadTextureCached(const std::string& name)
{
    return LoadThroughCache(name, [&](TTexture& t) { return t.LoadFromFile(name); });
}

TexturePtr LoadMaskedTextureCached(const std::string& colorName, const std::string& maskName, bool requireColour)
{
    return LoadThroughCache(colorName,
                            [&](TTexture& t) { return t.LoadMasked(colorName, maskName, requireColour); });
}

TexturePtr GetTexture(const std::string& name, bool requireColour)
{
    if (name.find('_') != std::string::npos) {
        if (TexturePtr pair = LoadMaskedTextureCached(name, name, requireColour))
            return pair;
    }
    return LoadTextureCached(name);
}

std::unique_ptr<TImagePrefetch> PrefetchTextureFiles(const std::vector<std::string>& names)
{
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        if (FindLive(name))
            continue;
        std::string path = FirstImageFileOf(name);
        if (!path.empty())
            paths.push_back(std::move(path));
    }
    return std::make_unique<TImagePrefetch>(paths);
}

size_t LiveCachedTextureCount()
{
    size_t count = 0;
    // Expired entries stay in the map until FindLive meets their name, so the map's size would
    // count too many: three names with one dead give 2.
    for (const auto& entry : Cache())
        count += entry.second.expired() ? 0 : 1;
    return count;
}

std::vector<TexturePtr> LiveCachedTextures()
{
    std::vector<TexturePtr> live;
    for (const auto& entry : Cache()) {
        if (std::shared_ptr<TTexture> texture = entry.second.lock())
            live.emplace_back(std::move(texture));
    }
    return live;
}
