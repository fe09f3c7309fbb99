/*
 * Loads help pages from XML and draws them one at a time. Load builds each page through ReadPage,
 * which resolves texts, images and positions once, so drawing needs no file access to the XML.
 * Next and Previous move the current page and start its animations, and Update advances only that
 * page's animations. Draw takes its own page index and places everything relative to originX and
 * originY, which the owner sets beforehand.
 */
#include "game/screens/HelpPageSet.h"

#include "engine/text/Terms.h"
#include "engine/files/Xml.h"
#include "gui/TextWidgets.h"

#include <tinyxml.h>

// The constructor and destructor are defined here because the header only forward declares
// TSimpleTextImage, and unique_ptr needs the complete type to delete it.
HelpPageSet::HelpPageSet() = default;

HelpPageSet::~HelpPageSet()
{
    Free();
}

void HelpPageSet::Load(const std::string& fileName)
{
    Free();
    current = 0;
    pastLast = false;
    if (const TiXmlElement* root = LoadXmlFileShared(fileName)) {
        for (const TiXmlElement* page = root->FirstChildElement("page"); page;
             page = page->NextSiblingElement("page"))
            ReadPage(page);
    }
    // The page elements belong to the shared document, so it is released only after every page has
    // been read into the set's own structures.
    FreeSharedXmlDocument();
    textWidget = std::make_unique<TSimpleTextImage>();
    // Page texts are paragraphs: they wrap inside their boxes.
    textWidget->wrap = true;
    PlayCurrent();
}

void HelpPageSet::ReadPage(const TiXmlElement* element)
{
    auto page = std::make_unique<HelpPage>();
    page->dx = XmlGetInt(element, "DX", 0);
    page->dy = XmlGetInt(element, "DY", 0);
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string kind = child->ValueStr();
        if (kind == "text") {
            HelpTextItem item;
            int rx = 0, ry = 0, rw = 0, rh = 0;
            // A "rect" with a nonzero width wins; otherwise the box comes from the separate x, y,
            // w and h attributes, each 0 when absent.
            if (XmlGetRect(child, "rect", rx, ry, rw, rh, ".") && rw != 0) {
                item.x = rx, item.y = ry, item.w = rw, item.h = rh;
            } else {
                item.x = XmlGetInt(child, "x", 0);
                item.y = XmlGetInt(child, "y", 0);
                item.w = XmlGetInt(child, "w", 0);
                item.h = XmlGetInt(child, "h", 0);
            }
            // The page shift is added here once, and Draw adds only the origin. With DX 20 and x
            // 100 the item is stored at 120, and an origin of 300 draws it at 420.
            item.x += page->dx;
            item.y += page->dy;
            // The term is looked up at load time, so a page keeps its wording until Load runs
            // again.
            item.text = TTerms::Instance()->GetWText(XmlGetString(child, "id"));
            item.align = XmlGetInt(child, "align", 0);
            item.color = XmlGetColor(child, "color", item.color);
            item.font = XmlGetString(child, "font");
            item.fontSize = XmlGetInt(child, "fontsize", 0);
            page->texts.push_back(std::move(item));
        } else if (kind == "image") {
            HelpImage image;
            image.x = XmlGetInt(child, "x", 0) + page->dx;
            image.y = XmlGetInt(child, "y", 0) + page->dy;
            image.image = std::make_unique<StaticImage>();
            image.image->SetImage(XmlGetString(child, "image"));
            page->images.push_back(std::move(image));
        } else if (kind == "cadrimage") {
            HelpAnimation animation;
            animation.x = XmlGetInt(child, "x", 0) + page->dx;
            animation.y = XmlGetInt(child, "y", 0) + page->dy;
            animation.animation = std::make_unique<TCadrImage>();
            animation.animation->LoadFromXml(child, true, "");
            page->animations.push_back(std::move(animation));
        }
    }
    pages.push_back(std::move(page));
}

// Returns null for an empty set or an index out of range, which lets PlayCurrent and Update do
// nothing in those cases.
const HelpPage* HelpPageSet::CurrentPage() const
{
    return current >= 0 && current < PageCount() ? pages[static_cast<size_t>(current)].get() : nullptr;
}

void HelpPageSet::PlayCurrent()
{
    if (const HelpPage* page = CurrentPage())
        for (const HelpAnimation& animation : page->animations)
            animation.animation->Play(-1);
}

bool HelpPageSet::Next()
{
    if (current < PageCount() - 1)
        ++current;
    // On the last of three pages current stays 2, so this is false and the page counts as shown.
    // In an empty set 0 >= 0 makes it true, and Next returns false.
    pastLast = current >= PageCount();
    PlayCurrent();
    return !pastLast;
}

void HelpPageSet::Previous()
{
    if (current > 0)
        --current;
    PlayCurrent();
}

void HelpPageSet::Update(float dt)
{
    if (const HelpPage* page = CurrentPage())
        for (const HelpAnimation& animation : page->animations)
            animation.animation->Update(dt);
}

void HelpPageSet::Draw(int pageIndex, float alpha)
{
    // The text widget exists only between Load and Free, so a call outside that span draws
    // nothing.
    if (pageIndex < 0 || pageIndex >= PageCount() || !textWidget)
        return;
    const HelpPage& page = *pages[static_cast<size_t>(pageIndex)];
    // One widget draws all the texts, so each item must set every property that can differ, or it
    // would inherit the value of the item before it.
    TSimpleTextImage& widget = *textWidget;
    for (const HelpTextItem& item : page.texts) {
        widget.SetFont(item.font.empty() ? "default" : item.font);
        widget.color = item.color;
        widget.x = originX + item.x;
        widget.y = originY + item.y;
        widget.w = item.w;
        widget.h = item.h;
        widget.alignment = item.align;
        widget.text = item.text;
        widget.alpha = alpha;
        widget.DrawSelf();
    }
    // Images are drawn after the texts and animations after the images, so later kinds cover
    // earlier ones where they overlap.
    for (const HelpImage& image : page.images) {
        image.image->SetPosition(originX + image.x, originY + image.y, false);
        image.image->Draw(alpha);
    }
    for (const HelpAnimation& animation : page.animations) {
        animation.animation->image.SetPosition(originX + animation.x, originY + animation.y, false);
        animation.animation->Draw(alpha);
    }
}

void HelpPageSet::Free()
{
    // The current index is left as it is; with no pages CurrentPage returns null, and Load sets
    // the index back to 0.
    pages.clear();
    textWidget.reset();
}
