#pragma once
// Pages of help read from a file ("help.xml"): texts in boxes, still images
// and frame animations, shown one page at a time at an origin.
#include "engine/draw/CadrImage.h"
#include "engine/draw/Color.h"
#include "engine/draw/StaticImage.h"

#include <memory>
#include <string>
#include <vector>

class TSimpleTextImage;
class TiXmlElement;

struct HelpTextItem
{
    int x = 0, y = 0, w = 0, h = 0;
    std::u16string text;
    int align = 0;
    ColorRGBA color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string font; // empty: the font "default"
    int fontSize = 0; // kept, not used when drawing
};

struct HelpImage
{
    int x = 0, y = 0;
    std::unique_ptr<StaticImage> image;
};

struct HelpAnimation
{
    int x = 0, y = 0;
    std::unique_ptr<TCadrImage> animation;
};

struct HelpPage
{
    int dx = 0, dy = 0;
    std::vector<HelpTextItem> texts;
    std::vector<HelpImage> images;
    std::vector<HelpAnimation> animations;
};

class HelpPageSet
{
public:
    HelpPageSet();
    ~HelpPageSet();
    HelpPageSet(const HelpPageSet&) = delete;
    HelpPageSet& operator=(const HelpPageSet&) = delete;

    // Reads the pages; a file that does not open leaves the set empty.
    void Load(const std::string& fileName);
    void Draw(int pageIndex, float alpha);
    // One page on unless already on the last; true while a page is shown.
    bool Next();
    void Previous();
    void Update(float dt);
    void Free();

    int PageCount() const { return static_cast<int>(pages.size()); }
    bool IsFirst() const { return current <= 0; }
    bool IsLast() const { return current >= PageCount() - 1; }
    const HelpPage* CurrentPage() const;

    int originX = 0, originY = 0;
    std::vector<std::unique_ptr<HelpPage>> pages;
    int current = 0;
    bool pastLast = false;
    std::unique_ptr<TSimpleTextImage> textWidget;

private:
    void ReadPage(const TiXmlElement* element);
    void PlayCurrent();
};
