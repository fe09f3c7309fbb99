#pragma once
// A small picture made by the tests and a fixture that loads it for play.
#include "PictureEnv.h"
#include "game/ColorByNumber.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// 40 x 30 picture: region 0 is the left part (x < 19), column 19 is a black
// line, region 1 the top right and region 2 the bottom right quarter; regions
// 0 and 2 are red (number 0), region 1 green (number 1). Pixel (2, 2) has the
// key colour of region 0 at alpha 128, pixel (39, 29) is white.
constexpr int kPicW = 40;
constexpr int kPicH = 30;
extern const Rgba8 kKeys[3];
extern const Rgba8 kRed;
extern const Rgba8 kGreen;

// The default "rect" elements of the small picture.
std::string DefaultRegionsXml();
// Writes assets/test/<base>.xml with the given rect elements, and its images.
void WriteSmallPicture(const std::string& base, const std::string& regionsXml);

struct RecordingListener : TColorByNumberListener
{
    void OnCellFilled(ColorRegion* r) override { filled.push_back(r); }
    void OnColorPicked(ColorRegion* r) override { picked.push_back(r); }
    void OnWrongColor(ColorRegion* r) override { wrong.push_back(r); }
    std::vector<ColorRegion*> filled;
    std::vector<ColorRegion*> picked;
    std::vector<ColorRegion*> wrong;
};

extern std::vector<std::string> gSoundsPlayed;
void RecordSound(const char* id);

class SmallPictureTest : public ::testing::Test
{
protected:
    void SetUp() override;
    // Loads assets/test/<base>.xml for play with user folder "1".
    bool Load(const std::string& base = "pic");
    // The screen point at the centre of picture pixel (px, py) at the
    // current zoom, origin and pan.
    WindowMouseEvent At(int px, int py, int button = 1) const;
    void Click(int px, int py, int button = 1);
    // A pixel of the picture's texture as bytes R, G, B, A.
    Rgba8 TexturePixel(int px, int py) const;
    // A pixel of the picture (loaded as a preview) in its map preview,
    // composed at scale 1.
    Rgba8 PreviewPixel(int px, int py) const;
    std::string ProgressFile(const std::string& base = "pic", bool free = false) const;

    PictureEnv env;
    TColorByNumber pic;
    RecordingListener listener;
};
