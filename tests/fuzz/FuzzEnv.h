#pragma once
// Set-up shared by the fuzz targets: a temporary user folder (so "user:"
// files land in a scratch place and are removed at exit), a silent SDL log,
// and on request a headless software renderer for code that loads images.
#include <cstddef>
#include <cstdint>
#include <string>

// Once per process: headless environment, temporary user folder, log kept
// off the terminal.
void FuzzSetUp();
// As FuzzSetUp, plus a software renderer on a memory surface.
void FuzzSetUpWithRenderer();

// While it lives the working folder is a scratch folder whose "assets" holds
// the game's own assets (linked) and "fuzz/", a small picture ("pic.png",
// "pic_line.png" and their previews), two damaged images ("cut_big.png",
// "cut_small.png") and a clip ("clip.ogv"), so asset names reach real files; the
// fuzzer's own files (corpus, crash reports) stay where it was started.
class FuzzAssetsFolder
{
public:
    FuzzAssetsFolder();
    ~FuzzAssetsFolder();
    FuzzAssetsFolder(const FuzzAssetsFolder&) = delete;
    FuzzAssetsFolder& operator=(const FuzzAssetsFolder&) = delete;

private:
    int mOld = -1;
};

// Writes bytes to the file a "user:" name stands for; false on failure.
bool FuzzWriteUserFile(const std::string& userName, const uint8_t* data, size_t size);

// Stops the run (the fuzzer reports it as a crash) when a reader breaks one
// of its promises.
[[noreturn]] void FuzzFail(const char* what);
#define FUZZ_CHECK(cond)                                                    \
    do {                                                                    \
        if (!(cond))                                                        \
            FuzzFail(#cond);                                                \
    } while (0)
