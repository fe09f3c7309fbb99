#pragma once
// The process-wide texture cache: one texture per name while anybody holds
// it. The cache itself keeps no texture alive. A load that finds the texture
// alive gives it the alpha and colour maps its switches ask for.
#include "engine/images/ImageFile.h"
#include "engine/images/Texture.h"

#include <memory>
#include <string>
#include <vector>

// A single image file by name; empty when nothing loads.
TexturePtr LoadTextureCached(const std::string& name);
// A colour image with a grey mask, cached under the colour name.
TexturePtr LoadMaskedTextureCached(const std::string& colorName, const std::string& maskName,
                                   bool requireColour);
// A name holding "_" is tried as a colour and mask pair first; every name
// falls back to a single image file.
TexturePtr GetTexture(const std::string& name, bool requireColour);

// Starts decoding the image files of these names on worker threads (see
// TImagePrefetch), leaving out names whose texture is alive; the loads that
// follow take what was decoded.
std::unique_ptr<TImagePrefetch> PrefetchTextureFiles(const std::vector<std::string>& names);

// Number of names whose texture is still alive (for diagnostics and tests).
size_t LiveCachedTextureCount();
// The textures alive now. Whoever holds them keeps them decoded for the
// next load of their names (a test playing one room many times).
std::vector<TexturePtr> LiveCachedTextures();
