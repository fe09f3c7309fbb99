// Checks over the game's own UI, font and preload files: they parse, object
// names are unique within a file, and every image and font they name exists.
#include "engine/files/Xml.h"
#include "gui/fonts/FontTable.h"
#include "support/TestEnv.h"
#include "gui/support/HeadlessCanvas.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// Paths built on this reach the assets whatever the working folder is, provided RZ_SOURCE_DIR is
// an absolute path. The tests that load "assets/..." directly change the working folder instead.
const fs::path kAssets = fs::path(RZ_SOURCE_DIR) / "assets";

// An image name as the texture loader takes it: a file under assets/, with
// ".png" or ".jpg" added when the name has no extension.
bool ImageExists(const std::string& name)
{
    // An empty name asks for no image, so it passes. CheckReferences tries the whole attribute
    // list on each element and relies on this.
    if (name.empty())
        return true;
    if (fs::exists(kAssets / name))
        return true;
    // A dot anywhere, even in a folder name, rules out the added extensions. "gui/sliderback" is
    // tried as .png and then .jpg, while "gui/a.b" must exist exactly as written.
    return name.find('.') == std::string::npos &&
           (fs::exists(kAssets / (name + ".png")) || fs::exists(kAssets / (name + ".jpg")));
}

// Being a set, the result counts an id listed twice once. That matches FontTable, where a later
// entry replaces an earlier one with the same id.
std::set<std::string> FontIds()
{
    std::set<std::string> ids;
    TiXmlDocument doc((kAssets / "fonts.xml").string());
    EXPECT_TRUE(doc.LoadFile());
    for (const TiXmlElement* f = doc.RootElement()->FirstChildElement("font"); f; f = f->NextSiblingElement("font"))
        ids.insert(XmlGetString(f, "id"));
    return ids;
}

std::vector<fs::path> UiFiles()
{
    // buy.xml lies outside assets/ui, so the folder walk below would not find it.
    std::vector<fs::path> files{kAssets / "buy.xml"};
    for (const auto& entry : fs::recursive_directory_iterator(kAssets / "ui"))
        if (entry.path().extension() == ".xml")
            files.push_back(entry.path());
    return files;
}

// An image attribute missing from this list goes unchecked, so a new one has to be added here.
const char* const kImageAttributes[] = {"image", "image2", "imagechecked", "back", "tumb",
                                        "fill", "top", "over", "over2", "blocked"};

// Checks the element and then everything below it. The same text goes down unchanged, so a failure
// deep inside a record is reported under its file and top-level name.
void CheckReferences(const TiXmlElement* element, const std::set<std::string>& fonts, const std::string& where)
{
    for (const char* attribute : kImageAttributes) {
        const std::string name = XmlGetString(element, attribute);
        EXPECT_TRUE(ImageExists(name)) << where << ": image \"" << name << "\"";
    }
    const std::string font = XmlGetString(element, "font");
    EXPECT_TRUE(font.empty() || fonts.count(font)) << where << ": font \"" << font << "\"";
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        CheckReferences(child, fonts, where);
}

TEST(GameData, UiFilesParseWithUniqueNamesAndExistingReferences)
{
    const std::set<std::string> fonts = FontIds();
    const auto files = UiFiles();
    // buy.xml is always in the list, so two files mean that the walk of assets/ui found at least
    // one.
    ASSERT_GE(files.size(), 2u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        TiXmlDocument doc(file.string());
        ASSERT_TRUE(doc.LoadFile()) << doc.ErrorDesc();
        const TiXmlElement* root = doc.RootElement();
        ASSERT_NE(root, nullptr);
        std::set<std::string> names;
        for (const char* kind : {"object", "style"}) {
            // Names are compared within one kind only: an object and a style of the same file may
            // share a name, two objects may not. Nested elements are checked for references but
            // not for names.
            names.clear();
            for (const TiXmlElement* e = root->FirstChildElement(kind); e; e = e->NextSiblingElement(kind)) {
                const std::string name = XmlGetString(e, "name");
                EXPECT_FALSE(name.empty()) << kind << " without a name";
                EXPECT_TRUE(names.insert(name).second) << kind << " \"" << name << "\" twice";
                CheckReferences(e, fonts, file.filename().string() + " " + name);
            }
        }
    }
}

TEST(GameData, PreloadListNamesExistingImages)
{
    TiXmlDocument doc((kAssets / "resources.xml").string());
    ASSERT_TRUE(doc.LoadFile()) << doc.ErrorDesc();
    for (const TiXmlElement* item = doc.RootElement()->FirstChildElement("item"); item;
         item = item->NextSiblingElement("item"))
        EXPECT_TRUE(ImageExists(XmlGetString(item, "name"))) << XmlGetString(item, "name");
}

TEST(GameData, EveryFontLoadsWithItsImages)
{
    TempDataHome home;
    const fs::path old = fs::current_path();
    // The font table is given the relative path "assets/fonts.xml" and its fonts look for their
    // own files, so the source folder has to be the working folder while they load.
    fs::current_path(RZ_SOURCE_DIR);
    {
        // Nothing is drawn, so 8 x 8 is enough. Locals go in reverse order, which means the table
        // and its fonts are gone before the canvas they were loaded with.
        HeadlessCanvas canvas(8, 8);
        TiXmlDocument doc("assets/fonts.xml");
        ASSERT_TRUE(doc.LoadFile());
        FontTable table;
        table.Load(doc.RootElement());
        // Compares against distinct ids, not against the number of font elements.
        EXPECT_EQ(table.Size(), FontIds().size());
        for (const auto& [id, font] : table.Fonts()) {
            EXPECT_TRUE(font->IsLoaded()) << id;
            EXPECT_FALSE(font->ActiveLayers().empty()) << id;
            for (const auto& layer : font->ActiveLayers())
                EXPECT_TRUE(layer.image) << id;
            // Every letter a player name may use has a glyph.
            for (char16_t c : std::u16string(u"AZaz09ÀÿЁёАЯая"))
                EXPECT_GT(font->CharWidthW(c), 0) << id << " " << static_cast<int>(c);
        }
    }
    fs::current_path(old);
}

} // namespace

#include "gui/GuiStartup.h"
#include "gui/ResourceList.h"
#include "gui/ui/UIInfoHolder.h"

namespace {

TEST(GameData, StartUpStepsFillTheGuiServices)
{
    TempDataHome home;
    const fs::path old = fs::current_path();
    fs::current_path(RZ_SOURCE_DIR);
    {
        HeadlessCanvas canvas(8, 8);
        LoadPreloadList();
        LoadGlobalUIDescriptions();
        LoadFontList();
        ASSERT_NE(GetResourceList(), nullptr);
        EXPECT_NE(GlobalUIInfoHolder.FindObject("flyhint"), nullptr);
        EXPECT_NE(GlobalUIInfoHolder.FindObject("buytext"), nullptr);  // from buy.xml
        ASSERT_NE(GetFontTable()->Find("default"), nullptr);
        EXPECT_NE(GetFontTable()->Find("big"), nullptr);
        // The three loading steps must leave no shared document behind once they are done.
        EXPECT_EQ(SharedXmlDocument(), nullptr);
        // Both services are global, so they are freed by hand, and inside this block while the
        // canvas still exists.
        FontTable::Destroy();
        FreeResourceList();
    }
    // The holder is global too. Without clearing it, these records would still be there for later
    // tests in the same process.
    GlobalUIInfoHolder.mRecords.clear();
    GlobalUIInfoHolder.mStyles.clear();
    GlobalUIInfoHolder.mAttributeSets.clear();
    fs::current_path(old);
}

} // namespace
