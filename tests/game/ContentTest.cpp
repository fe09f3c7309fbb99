// The game's content, file by file: every XML file under assets/ parses and
// every image, font, style, sound, cursor, descriptor and text key it names
// exists and loads. New files are picked up by themselves; new attributes
// that name things go into ContentRules().
#include "ContentCheck.h"

#include "gui/support/HeadlessCanvas.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Runs with the working folder at root (which holds "assets/"), a temporary
// user folder and a headless renderer for the font images.
class InFolder
{
public:
    // The old folder is remembered before the switch. If root doesn't exist, current_path throws
    // and the test fails at once.
    explicit InFolder(const fs::path& root) : mOld(fs::current_path())
    {
        fs::current_path(root);
    }
    // The working folder belongs to the whole process, so without this the following tests would
    // run in the wrong place.
    ~InFolder() { fs::current_path(mOld); }

private:
    fs::path mOld;
};

// Members are built in the order they are declared, so the working folder is already switched when
// the test body creates its ContentCheck. They are destroyed in reverse, which puts the old folder
// back first.
class ContentTest : public ::testing::TestWithParam<std::string>
{
protected:
    TempDataHome home;
    HeadlessCanvas canvas{8, 8};
    InFolder folder{RZ_SOURCE_DIR};
};

TEST_P(ContentTest, ParsesAndEveryReferenceResolves)
{
    ASSERT_TRUE(canvas.Ok());
    const ContentCheck check;
    // ADD_FAILURE doesn't stop the loop, so one run lists all problems of the file. Pending ones
    // are printed and don't fail the test.
    for (const ContentProblem& problem : check.Check(GetParam())) {
        if (problem.pending)
            std::cout << "pending content: " << problem.text << "\n";
        else
            ADD_FAILURE() << problem.text;
    }
}

// GoogleTest allows only letters, digits and underscores in these names, so "ui/win.xml" becomes
// "ui_win_xml". Names must also be unique: "a-b.xml" and "a_b.xml" in one folder would clash.
std::string FileTestName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name;
    for (char c : info.param)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The list is made when the tests are registered, before any fixture has switched the working
// folder, hence the full path from the source folder.
INSTANTIATE_TEST_SUITE_P(Assets, ContentTest,
                         ::testing::ValuesIn(ContentCheck::XmlFiles(std::string(RZ_SOURCE_DIR) + "/assets")),
                         FileTestName);

// A file that has gone missing would merely leave the list above one test shorter, so the files
// that must be there are named here.
TEST(Content, TheFilesReadAtStartUpAreChecked)
{
    const auto files = ContentCheck::XmlFiles(std::string(RZ_SOURCE_DIR) + "/assets");
    for (const char* name : {"fonts.xml", "sounds.xml", "cursors.xml", "resources.xml", "ui/interface.xml", "buy.xml"})
        EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
}

// ---- the checker itself, on a small made-up assets folder -----------------

void WritePng(const fs::path& path)
{
    // The image is 4 x 4 opaque white; its content doesn't matter as long as it decodes.
    fs::create_directories(path.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
    IMG_SavePNG(s, path.string().c_str());
    SDL_FreeSurface(s);
}

class ContentCheckTest : public ::testing::Test
{
protected:
    // Lays out an assets folder that mixes references that resolve with ones that are broken in a
    // known way. Any change here must be matched in the table of expected problems.
    void SetUp() override
    {
        const fs::path a = fs::path(home.Path()) / "game" / "assets";
        WritePng(a / "img" / "ok.png");
        // Has the right name but doesn't decode, so testing for existence alone would miss it.
        WriteTextFile((a / "img" / "fake.png").string(), "not an image");
        WriteTextFile((a / "fonts" / "good.fnt").string(),
                      "CreateLayer M; LayerSetImage M \"../img/ok.png\"; LayerSetCharWidths M (\"a\") (3);");
        WriteTextFile((a / "fonts" / "bad.fnt").string(), "CreateLayer M; LayerSetImage M \"gone.png\";");
        WriteTextFile((a / "fonts.xml").string(),
                      "<fonts><font id=\"good\" name=\"fonts/good.fnt\"/><font id=\"bad\" name=\"fonts/bad.fnt\"/>"
                      "<font id=\"none\" name=\"fonts/none.fnt\"/></fonts>");
        // A real sound, so "beep" resolves. The next file starts like an Ogg file but can't be
        // decoded.
        fs::copy_file(FixturePath("sound/short.ogg"), a / "short.ogg");
        WriteTextFile((a / "notogg.ogg").string(), "OggS but not really");
        WriteTextFile((a / "sounds.xml").string(),
                      "<sounds><sound id=\"beep\" name=\"short\"/><sound id=\"gone\" name=\"missing\"/>"
                      "<music id=\"noise\" name=\"notogg\"/></sounds>");
        WriteTextFile((a / "cursors.xml").string(), "<cursors><cursor name=\"hand\" filename=\"img/ok.png\"/>"
                                                    "<cursor name=\"drag\" filename=\"img/nope.png\"/></cursors>");
        WriteTextFile((a / "resources.xml").string(), "<resources><item id=\"r\" name=\"img/fake.png\"/></resources>");
        WriteTextFile((a / "ui" / "interface.xml").string(), "<interface><style name=\"text\" font=\"good\"/></interface>");
        // The first object resolves throughout: a style of this file, a bare image name and a text
        // differing from its key in case. The second takes a style from interface.xml and a text
        // without letters. The third has six broken references, and its item adds a seventh.
        WriteTextFile((a / "ui" / "win.xml").string(),
                      "<w><style name=\"mine\" font=\"good\"/>"
                      "<object name=\"fine\" style=\"mine\" image=\"img/ok\" font=\"good\" soundmousedown=\"beep\""
                      " cursorover=\"hand\" text=\"Yes\"/>"
                      "<object name=\"shared\" style=\"text\" text=\"0/0\"><item back=\"img/ok.png\"/></object>"
                      "<object name=\"broken\" style=\"other\" image=\"img/nope\" font=\"nofont\""
                      " soundmouseenter=\"silence\" cursorover=\"arrow\" text=\"NoKey\">"
                      "<item over=\"img/fake.png\"/></object></w>");
        // The key is in capitals to show that case is ignored; "Yes" in win.xml and "yes" in
        // rewards.xml both find it.
        WriteTextFile((a / "termins.xml").string(),
                      "<Workbook><Worksheet><Table><Row><Cell><Data>YES</Data></Cell><Cell><Data>yes</Data></Cell>"
                      "</Row></Table></Worksheet></Workbook>");
        WriteTextFile((a / "ui" / "broken.xml").string(), "<a><b></a>");
        // The image is missing while small and hint resolve, so the pending rules report one
        // problem.
        WriteTextFile((a / "rewards.xml").string(),
                      "<rewards><reward image=\"img/none\" small=\"img/ok\" hint=\"yes\"/></rewards>");
        // Entered last, once the files exist. ContentCheck reads its catalogues when constructed,
        // so the test creates it after this switch.
        folder = std::make_unique<InFolder>(a.parent_path());
    }
    // Leaves the temporary folder before home is destroyed.
    void TearDown() override { folder.reset(); }

    TempDataHome home;
    HeadlessCanvas canvas{8, 8};
    // A pointer, because the folder to enter doesn't exist until SetUp has written it.
    std::unique_ptr<InFolder> folder;
};

// What Check must report for one file of the made-up folder; an empty list means the file has no
// problems.
struct Expected {
    const char* file;
    std::vector<const char*> problems;  // a distinctive part of each message, in any order
    bool pending = false;               // they come from rules for content still to come
};

TEST_F(ContentCheckTest, ReportsEveryBrokenReferenceAndNothingElse)
{
    const ContentCheck check;
    ASSERT_TRUE(check.HasTextTable());
    const Expected cases[] = {
        {"fonts.xml", {"name=\"fonts/bad.fnt\"> names a font descriptor that does not load (Failed to Load Image)",
                       "name=\"fonts/none.fnt\"> names a font descriptor"}},
        {"sounds.xml", {"assets/missing.ogg", "assets/notogg.ogg"}},
        {"cursors.xml", {"filename=\"img/nope.png\"> names an image"}},
        {"resources.xml", {"name=\"img/fake.png\"> names an image"}},
        {"ui/interface.xml", {}},
        {"ui/win.xml", {"style=\"other\"> names a style", "image=\"img/nope\"> names an image",
                        "font=\"nofont\"> names a font", "soundmouseenter=\"silence\"> names a sound",
                        "cursorover=\"arrow\"> names a cursor", "text=\"NoKey\"> names a text key",
                        "over=\"img/fake.png\"> names an image"}},
        {"ui/broken.xml", {"ui/broken.xml does not parse"}},
        {"termins.xml", {}},
        {"rewards.xml", {"image=\"img/none\"> names an image"}, true},
    };
    const auto files = ContentCheck::XmlFiles("assets");
    // Together with the search in the loop this ties files and cases one to one: a file added in
    // SetUp fails here until it has a case.
    EXPECT_EQ(files.size(), std::size(cases));
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_NE(std::find(files.begin(), files.end(), c.file), files.end());
        const auto problems = check.Check(c.file);
        std::string all;
        for (const auto& p : problems)
            all += "\n  " + p.text;
        // The equal count catches extra reports, which the search for the expected parts would not
        // notice.
        EXPECT_EQ(problems.size(), c.problems.size()) << all;
        for (const char* part : c.problems)
            EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                                    [&](const ContentProblem& p) { return p.text.find(part) != std::string::npos; }))
                << "no problem mentions: " << part;
        for (const auto& p : problems)
            EXPECT_EQ(p.pending, c.pending) << p.text;
    }
}

} // namespace
