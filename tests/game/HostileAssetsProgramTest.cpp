// Every kind of file the game reads on its way to the main menu, replaced in
// a copy of the assets by a hostile version: its numbers made extreme, its
// lists made huge, its data cut short; and the crafted files that once hung
// the start or swallowed its memory (an element of 160,000 attributes, one
// of 4,000 attributes with long names, thousands of objects naming one
// damaged image or one clip, frame sheets of 65,536 frames, a doubling
// definition chain, a font ascent near INT_MAX, a demo picture of regions far
// past its image or of 160,000 faulty regions, system cursor images of
// 8192 x 8192 pixels, a background and a cursor whose compressed data goes
// on for megabytes past their rows, a 1024 x 1024 background whose data, no
// more than its size can need, inflates to gigabytes past its rows, an
// 8192 x 8192 progressive JPEG background whose 3,529 scans would walk its
// blocks 883 times).
// The game shows its main menu (having said in its log what it refused),
// reports nothing to the sanitizers and quits cleanly when asked. One start
// per case; the suite runs one process per case.
#include "game/RobustProgram.h"
#include "support/HostileAssets.h"
#include "support/JpegScans.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using AssetFiles = std::vector<std::pair<std::string, std::string>>;

std::string ShippedAsset(const std::string& name)
{
    return ReadTextFile(std::string(RZ_SOURCE_DIR) + "/assets/" + name);
}

struct HostileAssetCase
{
    std::string name;
    // The files put in place (made when the test runs: some are large).
    std::function<AssetFiles()> files;
    // Lines (or their beginnings) the log must hold.
    std::vector<std::string> logged;
    // Lines (or their beginnings) the log must hold exactly once.
    std::vector<std::string> loggedOnce = {};
};

int LinesStarting(const std::string& text, const std::string& prefix)
{
    int count = 0;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        if (at == 0 || text[at - 1] == '\n')
            ++count;
    }
    return count;
}

void PrintTo(const HostileAssetCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string CaseName(std::string text)
{
    for (char& ch : text) {
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return text;
}

// A demo picture on the shipped demo's images: `count` regions with that
// rectangle, numbers past any palette and number rectangles past the image.
std::string DemoPicture(int count, const std::string& rect)
{
    std::string xml = "<picture name=\"assets/pictures/demopeach\" strokename=\"assets/pictures/demopeach_line\">\n";
    for (int i = 0; i < count; ++i)
        xml += "<rect rect=\"" + rect + "\" numrect=\"0.0.9000.9000\" color=\"255.204.35.255\" coloridx=\"" +
               std::to_string(i + 7) + "\" infocolor=\"1.1.100.255\"/>\n";
    return xml + "</picture>\n";
}

// The main menu's room with these objects, after the shipped room's own.
std::string MenuRoomWith(const std::string& objects)
{
    std::string room = ShippedAsset("mainmenu.xml");
    const size_t end = room.rfind("</Objects>");
    return end == std::string::npos ? room : room.substr(0, end) + objects + room.substr(end);
}

// The text files of the start-up, each with extreme numbers, cut short, and
// (when a count is given) with about that many elements and list entries.
// A sound list keeps every sound's file open: its count is past the file
// handles a process gets.
struct StartUpText
{
    const char* file;
    size_t elements;
    // The beginning of the line that says what the counts case left out.
    const char* countsLogged = nullptr;
};

const StartUpText kStartUpTexts[] = {
    {"termins.xml", 5000},
    {"settings.xml", 5000},
    {"resources.xml", 5000},
    {"ui/interface.xml", 5000},
    {"ui/mainmenu.xml", 5000},
    {"ui/selectuser.xml", 5000},
    {"stages.xml", 0},
    {"fonts.xml", 5000, "font list: "},
    {"sounds.xml", 25000, "sound list \"sound\": "},
    {"cursors.xml", 5000},
    {"rewards.xml", 5000},
    {"tilesets/tilesets.xml", 5000},
    {"tilesets/classic.xml", 5000},
    {"help.xml", 5000},
    {"mainleft.xml", 5000},
    {"mainright.xml", 5000},
    {"mainmenu.xml", 5000},
    {"fonts/default.fnt", 0},
    {"fonts/big.fnt", 0},
};

// The main menu's room has been loaded and shown.
const char* const kMenuRoomShown = "Show Room mainmenu";

std::vector<HostileAssetCase> HostileAssetCases()
{
    std::vector<HostileAssetCase> cases;
    for (const StartUpText& text : kStartUpTexts) {
        const std::string name = text.file;
        const size_t elements = text.elements;
        std::vector<std::string> countsLogged;
        if (text.countsLogged)
            countsLogged.push_back(text.countsLogged);
        cases.push_back({CaseName(name) + "_ExtremeNumbers",
                         [name] { return AssetFiles{{name, WithExtremeNumbers(ShippedAsset(name))}}; },
                         {}});
        if (elements > 0) {
            cases.push_back({CaseName(name) + "_ExtremeCounts",
                             [name, elements] {
                                 return AssetFiles{{name, WithExtremeCounts(ShippedAsset(name), elements, 100000)}};
                             },
                             countsLogged});
        }
        cases.push_back({CaseName(name) + "_CutShort", [name] { return AssetFiles{{name, CutShort(ShippedAsset(name))}}; },
                         {}});
    }
    // Images of the start-up: declared huge and cut short, or cut in half;
    // each told once however often it is asked for (the hand serves three
    // cursors in each mode).
    for (const char* image : {"fonts/default.png", "cursors/arrow.png", "cursors/hand.png", "gui/screenback.png",
                              "rooms/mainmenu/sun.png"}) {
        const std::string name = image;
        const std::string told = "image assets/" + name + " ";
        cases.push_back({CaseName(name) + "_DeclaredHuge", [name] { return AssetFiles{{name, CutPng(8000, 8000, 16800)}}; },
                         {}, {told}});
        cases.push_back({CaseName(name) + "_CutShort", [name] { return AssetFiles{{name, CutShort(ShippedAsset(name))}}; },
                         {told + "can't be decoded"}, {told}});
    }
    // Valid images whose compressed data goes on past their rows: the
    // menu's background, 16x16 with 8 MB of it (gigabytes of zeros), and a
    // 64x64 cursor with 204 KB.
    cases.push_back({"gui_screenback_png_RunsOn",
                     [] { return AssetFiles{{"gui/screenback.png", RunOnPng(16, 16, 8 << 20)}}; },
                     {kMenuRoomShown},
                     {"image assets/gui/screenback.png refused: "}});
    cases.push_back({"cursors_arrow_png_RunsOn",
                     [] { return AssetFiles{{"cursors/arrow.png", RunOnPng(64, 64, 204 << 10)}}; },
                     {kMenuRoomShown},
                     {"image assets/cursors/arrow.png refused: "}});
    // A 1024x1024 background of 4.7 MB, no more data than its size can
    // need, whose stream goes on with 4.8 GB of zeros past its rows.
    cases.push_back({"gui_screenback_png_RunsOnWithinItsNeed",
                     [] { return AssetFiles{{"gui/screenback.png", RunOnPng(1024, 1024, 4700000)}}; },
                     {kMenuRoomShown},
                     {"image assets/gui/screenback.png refused: its pixel data inflates past the 1024x1024 image's "
                      "size"}});
    // An 8192x8192 progressive JPEG background of four components sending
    // every bit of every coefficient in a scan of its own: 3,529 scans that
    // would walk its blocks 883 times.
    cases.push_back({"gui_screenback_png_EveryBitJpeg",
                     [] {
                         const JpegFrame frame = JpegFrameOf(8192, 8192, 4);
                         return AssetFiles{{"gui/screenback.png", ZeroJpeg(frame, EveryBitScans(frame))}};
                     },
                     {kMenuRoomShown},
                     {"image assets/gui/screenback.png refused: its 3529 scans walk the image's blocks 883 times, "
                      "more than 64"}});
    cases.push_back({"trajectories_dat_CutShort",
                     [] { return AssetFiles{{"trajectories.dat", CutShort(ShippedAsset("trajectories.dat"))}}; },
                     {}});
    cases.push_back({"trajectories_dat_ExtremeCounts", [] {
                         std::string bytes = ShippedAsset("trajectories.dat");
                         // The path count, then the first path's point count.
                         for (size_t at : {size_t{0}, size_t{4}}) {
                             if (bytes.size() >= at + 4)
                                 bytes.replace(at, 4, "\xff\xff\xff\x7f", 4);
                         }
                         return AssetFiles{{"trajectories.dat", bytes}};
                     },
                     {}});
    cases.push_back({"trajectories_dat_ExtremeNumbers", [] {
                         std::string bytes = ShippedAsset("trajectories.dat");
                         // Every word after the counts and the first name: NaN,
                         // infinities and the edges of an int, in turn.
                         const char* const words[] = {"\x00\x00\xc0\x7f", "\x00\x00\x80\x7f", "\x00\x00\x80\xff",
                                                      "\xff\xff\xff\x7f", "\x00\x00\x00\x80"};
                         for (size_t at = 8 + 20, k = 0; at + 4 <= bytes.size(); at += 4, ++k)
                             bytes.replace(at, 4, words[k % 5], 4);
                         return AssetFiles{{"trajectories.dat", bytes}};
                     },
                     {}});

    // The crafted files.
    cases.push_back({"MenuRoomOf160kAttributes",
                     [] { return AssetFiles{{"mainmenu.xml", WithManyAttributes(ShippedAsset("mainmenu.xml"), "room", 160000)}}; },
                     {"File not found mainmenu.xml error=Element with more than "}});
    // 4,000 attributes whose 14,000-byte names differ only at their end
    // (56 MB; with the room's own, within the count bounds), but each
    // comparison reads a whole name.
    cases.push_back({"MenuRoomOfLongAttributeNames",
                     [] {
                         return AssetFiles{{"mainmenu.xml", WithAttributes(ShippedAsset("mainmenu.xml"), "room",
                                                                           LongNamedAttributes(4000, 14000))}};
                     },
                     {"File not found mainmenu.xml error=More than 268435456 bytes of attribute names compared"}});
    cases.push_back({"MenuWindowOf160kAttributes",
                     [] {
                         return AssetFiles{
                             {"ui/mainmenu.xml", WithManyAttributes(ShippedAsset("ui/mainmenu.xml"), "object", 160000)}};
                     },
                     {"File not found ui/mainmenu.xml error=Element with more than "}});
    cases.push_back({"ObjectsNamingAHugeDamagedImage",
                     [] {
                         return AssetFiles{{"rooms/mainmenu/cut_big.png", CutPng(8000, 8000, 16800)},
                                           {"mainmenu.xml", MenuRoomWith(NumberedText("<object id=\"cut", 200,
                                                                                      "\" name=\"cut_big.png\"/>"))}};
                     },
                     {kMenuRoomShown},
                     {"image assets/rooms/mainmenu/cut_big.png can't be decoded"}});
    cases.push_back({"ObjectsNamingASmallDamagedImage",
                     [] {
                         return AssetFiles{{"rooms/mainmenu/cut_small.png", CutShort(ShippedAsset("rooms/mainmenu/sun.png"))},
                                           {"mainmenu.xml", MenuRoomWith(NumberedText("<object id=\"cut", 20000,
                                                                                      "\" name=\"cut_small.png\"/>"))}};
                     },
                     {kMenuRoomShown},
                     {"image assets/rooms/mainmenu/cut_small.png can't be decoded"}});
    cases.push_back({"ObjectsNamingAMissingImage",
                     [] {
                         return AssetFiles{{"mainmenu.xml", MenuRoomWith(NumberedText("<object id=\"gone", 20000,
                                                                                      "\" name=\"gone.png\"/>"))}};
                     },
                     {kMenuRoomShown},
                     {"image rooms/mainmenu/gone.png not found"}});
    cases.push_back({"FrameSheetsOf65536Frames",
                     [] {
                         return AssetFiles{{"mainmenu.xml",
                                            MenuRoomWith(NumberedText("<object id=\"sheet", 2000,
                                                                      "\" type=\"cadrobj\" anim=\"sun.png\" frames=\"65536\" "
                                                                      "tw=\"64\" th=\"64\" w=\"1\" h=\"1\" speed=\"0.1\"/>"))}};
                     },
                     {kMenuRoomShown}});
    cases.push_back({"AnimationsOf65536Frames",
                     [] {
                         return AssetFiles{{"mainmenu.xml",
                                            MenuRoomWith(NumberedText("<object id=\"anim", 20000,
                                                                      "\" type=\"anim\" filename=\"sun.png\" frames=\"65536\" "
                                                                      "cadr_width=\"1\" cadr_height=\"1\" speed=\"0.1\"/>"))}};
                     },
                     {kMenuRoomShown}});
    // Started at the first show as well as loaded: the clip is read by the
    // objects that fit the room's budget and once more, its line said once.
    cases.push_back({"VideoObjectsOnOneClip",
                     [] {
                         return AssetFiles{{"rooms/mainmenu/clip.ogv", ShippedAsset("rooms/samples/ghosts/ball.ogv")},
                                           {"mainmenu.xml",
                                            MenuRoomWith(NumberedText("<object id=\"clip", 20000,
                                                                      "\" type=\"video\" name=\"clip.ogv\" w=\"64\" "
                                                                      "h=\"64\" getfirstframeonload=\"1\" "
                                                                      "active=\"1\"/>"))}};
                     },
                     {kMenuRoomShown},
                     {"mainmenu.xml: video rooms/mainmenu/clip.ogv left out: "}});
    cases.push_back({"DoublingDefinitionsBeforeTheDefaultFont",
                     [] {
                         // After the byte order mark.
                         std::string font = ShippedAsset("fonts/default.fnt");
                         const size_t bom = font.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
                         return AssetFiles{{"fonts/default.fnt", font.insert(bom, DoublingDefines(40))}};
                     },
                     {"font default: descriptor fonts/default.fnt not loaded"}});
    cases.push_back({"FontAscentNearIntMax",
                     [] {
                         std::string font = ShippedAsset("fonts/default.fnt");
                         const std::string ascent = "LayerSetAscent Main 21;";
                         const size_t at = font.find(ascent);
                         if (at != std::string::npos)
                             font.replace(at, ascent.size(),
                                          "LayerSetAscent Main 2147483600;\nLayerSetAscentPadding Main 2147483000;");
                         return AssetFiles{{"fonts/default.fnt", font}};
                     },
                     {}});
    // The main menu's demo picture with regions far larger than its image,
    // and with 160,000 regions whose rectangles and numbers are all wrong;
    // system cursors of 8192 x 8192 pixels.
    cases.push_back({"DemoRegionsFarPastTheirImage",
                     [] { return AssetFiles{{"pictures/demopeach.xml", DemoPicture(4, "0.0.16000.16000")}}; },
                     {kMenuRoomShown},
                     {"picture pictures/demopeach.xml: region 0 rect 0.0.16000.16000 clamped to the 440x417 image "
                      "(4 regions in all, only the first logged)"}});
    cases.push_back({"DemoOf160kFaultyRegions",
                     [] { return AssetFiles{{"pictures/demopeach.xml", DemoPicture(160000, "-9.-9.16000.16000")}}; },
                     {kMenuRoomShown},
                     {"picture pictures/demopeach.xml: region 0 rect -9.-9.16000.16000 clamped to the 440x417 image "
                      "(160000 regions in all, only the first logged)",
                      "demo picture pictures/demopeach.xml: 160000 regions, only the first 91 shown (at most 4096 "
                      "regions of 16777216 pixels in all)"}});
    cases.push_back({"SystemCursorsOf8192Pixels",
                     [] {
                         // Every system cursor names the huge image.
                         std::istringstream shipped(ShippedAsset("cursors.xml"));
                         std::string cursors;
                         for (std::string line; std::getline(shipped, line);) {
                             const size_t name = line.find("filename=\"");
                             if (line.find("system=\"true\"") != std::string::npos && name != std::string::npos) {
                                 const size_t from = name + 10;
                                 line.replace(from, line.find('"', from) - from, "cursors/huge.png");
                             }
                             cursors += line + "\n";
                         }
                         return AssetFiles{{"cursors/huge.png", ClearPng(8192, 8192)}, {"cursors.xml", cursors}};
                     },
                     {kMenuRoomShown, "image assets/cursors/huge.png refused: 8192x8192 is larger than 256x256"}});
    return cases;
}

class RobustHostileAssetTest : public RobustProgramTest, public ::testing::WithParamInterface<HostileAssetCase>
{
};

TEST_P(RobustHostileAssetTest, GameReachesItsMainMenu)
{
    const HostileAssetCase& c = GetParam();
    SavePlayer();
    // Straight to the main menu.
    RemoveAsset("branding/splash1.png");
    for (const auto& [name, bytes] : c.files()) {
        ASSERT_FALSE(bytes.empty()) << name;
        WriteAsset(name, bytes);
    }
    const auto holdsAll = [&c](const std::string& log) {
        if (CountLines(log, "run mainmenu window") == 0)
            return false;
        for (const auto* lines : {&c.logged, &c.loggedOnce}) {
            for (const std::string& line : *lines) {
                if (!HasLineStarting(log, line))
                    return false;
            }
        }
        return true;
    };
    int status = 0;
    bool ended = false;
    LaunchUntil(holdsAll, ended, status);
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(ended) << "the game ended by itself\n" << Log() << Output();
    ASSERT_TRUE(holdsAll(Log())) << Log() << Output();
    // A few frames of the menu, then the request to quit, answered within
    // the same generous bound.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(mPid, SIGTERM);
    for (int i = 0; i < kStartWaitSteps && !ended; ++i) {
        ended = waitpid(mPid, &status, WNOHANG) == mPid;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(ended) << "no quit after SIGTERM\n" << Log();
    mPid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Log() << Output();
    EXPECT_EQ(CountLines(Log(), "int complete"), 1) << Log();
    for (const std::string& line : c.loggedOnce)
        EXPECT_EQ(LinesStarting(Log(), line), 1) << line << "\n" << Log();
    const std::string output = Output();
    for (const char* report : {"runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer"})
        EXPECT_EQ(output.find(report), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Files, RobustHostileAssetTest, ::testing::ValuesIn(HostileAssetCases()),
                         [](const ::testing::TestParamInfo<HostileAssetCase>& info) { return info.param.name; });

} // namespace
