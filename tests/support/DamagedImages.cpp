/*
 * Writes a real 2x2 PNG, then patches its header in place so that only the declared size is
 * untrue.
 */
#include "support/DamagedImages.h"

#include "support/PngBytes.h"
#include "support/RenderFixture.h"
#include "support/TestEnv.h"

#include <cstdint>

std::string PngDeclaringSize(int w, int h)
{
    RenderFixture::WritePng("declaring-source.png", 2, 2, [](int, int) { return Rgba{1, 2, 3, 255}; });
    std::string bytes = ReadTextFile("assets/declaring-source.png");
    if (bytes.size() < 33)
        return bytes;
    PutBigEndian(bytes, 16, static_cast<uint32_t>(w));
    PutBigEndian(bytes, 20, static_cast<uint32_t>(h));
    // Covers the chunk type and 13 data bytes, so it must follow both size writes.
    PutBigEndian(bytes, 29, PngChunkCrc(bytes, 12, 17));
    return bytes;
}
