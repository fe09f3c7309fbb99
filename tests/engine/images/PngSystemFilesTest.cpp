// Every PNG the machine's packages installed under /usr/share, loaded
// through the game's loader, is exactly what IMG_Load gives for the file:
// size, pixel format, palette, colour key and every pixel byte. Files
// IMG_Load can't load, and files past the game's size bound, are counted
// and skipped. Passes with nothing to compare on a machine without them.
#include "support/LogLines.h"
#include "support/RenderFixture.h"
#include "support/SurfaceContents.h"

#include "engine/images/ImageFile.h"
#include "engine/images/PngChunks.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace png_system_files_test {

namespace fs = std::filesystem;

std::vector<std::string> PngFilesUnder(const std::string& root)
{
    std::vector<std::string> paths;
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::directory_entry& entry = *it;
        std::error_code ignored;
        if (entry.is_symlink(ignored) || !entry.is_regular_file(ignored))
            continue; // a link's target is visited where it is
        const std::string path = entry.path().string();
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0)
            paths.push_back(path);
    }
    return paths;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PngSystemFiles, EveryPngUnderUsrShareLoadsExactlyAsImgLoadGivesIt)
{
    RenderFixture fx(4, 4);
    const std::vector<std::string> paths = PngFilesUnder("/usr/share");
    int compared = 0;
    int undecodable = 0;
    int tooLarge = 0;
    int withChunksLeftOut = 0;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        SDL_Surface* reference = IMG_Load(path.c_str());
        const std::string expected = SurfaceContents(reference);
        SDL_FreeSurface(reference);
        if (expected.empty()) {
            ++undecodable;
            continue;
        }
        const std::string bytes = FileBytes(path);
        int w = 0;
        int h = 0;
        if (!ReadImageSize(bytes, w, h) || w > kMaxImageSide || h > kMaxImageSide) {
            ++tooLarge;
            continue;
        }
        std::string kept;
        withChunksLeftOut += PngChunks(bytes, kept).ChunksLeftOut() > 0;
        LogLines log;
        SDL_Surface* loaded = LoadImageSurface(path);
        EXPECT_TRUE(SurfaceContents(loaded) == expected) << ::testing::PrintToString(log.lines);
        SDL_FreeSurface(loaded);
        ++compared;
    }
    std::cout << paths.size() << " PNG files under /usr/share: " << compared << " compared (" << withChunksLeftOut
              << " with chunks left out), " << undecodable << " that IMG_Load can't load, " << tooLarge
              << " past the size bound\n";
    RecordProperty("compared", compared);
    RecordProperty("withChunksLeftOut", withChunksLeftOut);
    RecordProperty("undecodable", undecodable);
    RecordProperty("tooLarge", tooLarge);
    EXPECT_EQ(compared + undecodable + tooLarge, static_cast<int>(paths.size()));
}

} // namespace png_system_files_test
