#pragma once
// The process-wide texture cache: one texture per name while anybody holds
// it. The cache itself keeps no texture alive.
#include "engine/Texture.h"

#include <string>

// A single image file by name; empty when nothing loads.
TexturePtr LoadTextureCached(const std::string& name);
// A colour image with a grey mask, cached under the colour name.
TexturePtr LoadMaskedTextureCached(const std::string& colorName, const std::string& maskName,
                                   bool requireColour);
// A name holding "_" is tried as a colour and mask pair first; every name
// falls back to a single image file.
TexturePtr GetTexture(const std::string& name, bool requireColour);

// Number of names whose texture is still alive (for diagnostics and tests).
size_t LiveCachedTextureCount();
