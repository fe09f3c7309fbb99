// Writes the seed corpus of every fuzz target into <folder>/<target>/, made
// with the program's own writers (save buffers, profile files) or as the
// text the game reads (XML, font descriptors, INI files), plus the game's own
// XML files and font descriptors.
//   fuzz_seeds <folder>
#include "engine/files/BufferBin.h"
#include "engine/files/Files.h"
#include "engine/motion/Trajectory.h"
#include "engine/motion/TrajectoryLibrary.h"
#include "engine/files/UserInfoBase.h"
#include "fuzz/FuzzEnv.h"
#include "support/HostileRooms.h"
#include "support/RoomFiles.h"
#include "support/OggPages.h"
#include "support/VorbisEncode.h"
#include "support/TestEnv.h"
#include "game/Settings.h"
#include "game/UserInfo.h"
#include "scene/Room.h"
#include "scene/SceneStartup.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path gOut;
int gCount = 0;

void Seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    const fs::path folder = gOut / target;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ++gCount;
}

std::string Bytes(const std::vector<uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}

std::string ReadUserFile(const std::string& name)
{
    std::string content;
    ReadWholeFile(name, content);
    return content;
}

// Copies the files of a source folder with one of the extensions.
void SeedFiles(const std::string& target, const fs::path& folder, const std::vector<std::string>& extensions)
{
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
        if (ec)
            break;
        if (!it->is_regular_file())
            continue;
        for (const std::string& ext : extensions) {
            if (it->path().extension() == ext) {
                std::ifstream in(it->path(), std::ios::binary);
                std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                Seed(target, "asset_" + it->path().filename().string(), content);
            }
        }
    }
}

// ---- Save buffers: op header + content (see FuzzBuffer.cpp) ----------------

std::string BufferSeed(const std::vector<uint8_t>& ops, const std::vector<uint8_t>& content)
{
    std::string s(1, static_cast<char>(ops.size()));
    s += Bytes(ops);
    s += Bytes(content);
    return s;
}

void BufferSeeds()
{
    enum { kByte, kInt, kFloat, kBool, kString, kBytes, kBuffer, kCrc };
    TBaseBuffer inner;
    inner.WriteInt(42);
    inner.WriteString("inner");

    TBufferBin all;
    all.WriteByte(7);
    all.WriteInt(1000);
    all.WriteFloat(0.5f);
    all.WriteFloat(-1.25f);
    all.WriteBool(true);
    all.WriteString("hello");
    all.WriteString("");
    all.WriteBytes(std::vector<uint8_t>{1, 2, 3, 4});
    all.WriteBuffer(inner);
    Seed("buffer", "all_kinds",
         BufferSeed({kByte, kInt, kFloat, kFloat, kBool, kString, kString, kBytes, kBuffer, kInt, kString, kCrc},
                    all.Data()));

    TBufferBin strings;
    for (const char* s : {"user1", "tutorial_step", "1", "stage 3"})
        strings.WriteString(s);
    Seed("buffer", "strings", BufferSeed({}, strings.Data()));

    // A whole save file with its check value in front.
    FUZZ_CHECK(all.Save("user:seed_buffer.dat", true, kSaveCrcSeed));
    const std::string saved = ReadUserFile("user:seed_buffer.dat");
    Seed("buffer", "saved_with_check", BufferSeed({kInt, kByte, kInt}, std::vector<uint8_t>(saved.begin(), saved.end())));

    TBaseBuffer outer;
    outer.WriteBuffer(all);
    outer.WriteBuffer(TBaseBuffer());
    Seed("buffer", "nested", BufferSeed({kBuffer, kByte, kInt, kFloat, kFloat, kBool, kString, kString, kBytes,
                                         kBuffer, kInt, kString},
                                        outer.Data()));
}

// ---- Profiles: the file after its check value ------------------------------

void ProfileSeed(const std::string& name, TBaseUserInfo& profile)
{
    FUZZ_CHECK(profile.Save("user:seed_profile.dat"));
    Seed("profile", name, ReadUserFile("user:seed_profile.dat").substr(4));
}

void ProfileSeeds()
{
    TBaseUserInfo profile;
    ProfileSeed("defaults", profile);
    profile.mMusicLevel = 0.75f;
    profile.mVoiceLevel = 0.0f;
    profile.mSoundLevel = 1.0f;
    profile.AddToCounter(12);
    profile.SetFlag();
    profile.mSecondFlag = true;
    profile.SetValue("tutorial_1", "shown");
    profile.SetValue("room_mainmenu", "open");
    profile.AddPair("tutorial_1", "again");
    ProfileSeed("pairs", profile);
    profile.SetValue(std::string(300, 'k'), std::string(1000, 'v'));
    ProfileSeed("long_pair", profile);
}

// ---- XML ------------------------------------------------------------------

void XmlSeeds()
{
    Seed("xml", "readers", R"(<?xml version="1.0" encoding="utf-8"?>
<root id="r" x="10-3" y="-5-3" w="0.5" h="10+0.5" color="FF00FF00" c2="255.0.0.255" rect="1,2,3,4"
      dots="1.2.3.4" points="1,2;3,4; 5 , 6 ;7" floats="0.5;1e-5;x" visible="true" v="1" alpha="0.5">
  <child name="a" angle="90" scx="2" scy="0.5" tcx="3" tcy="4" additive="1" pos_is_center="1">text</child>
  <child name="b" filename="img.png" trancex="1" trancey="-1" v="0"/>
</root>
)");
    Seed("xml", "ui_records", R"(<interface>
  <style name="s1" type="text" font="default" color="255.255.255.255"/>
  <object name="btn" type="button" x="0.5" y="100" w="200" h="60" image="ui/button.png" text="Play"/>
  <object name="label" type="text" style="s1" x="10" y="10" align="center"/>
  <object name="win" type="window" x="0" y="0" w="1366" h="768"/>
</interface>
)");
    Seed("xml", "terms", R"(<?xml version="1.0"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">
 <Worksheet ss:Name="Sheet1"><Table>
  <Row><Cell><Data ss:Type="String">GameName</Data></Cell><Cell><Data ss:Type="String">Rizurude</Data></Cell></Row>
  <Row><Cell ss:Index="2"><Data ss:Type="String">skipped</Data></Cell></Row>
  <Row><Cell><Data ss:Type="String">two#lines</Data></Cell><Cell><Data ss:Type="String">a#b</Data></Cell></Row>
 </Table></Worksheet>
</Workbook>
)");
    Seed("xml", "empty_root", "<a/>");
    // Deep enough to overflow the parser's recursion, were it ever parsed.
    std::string deep;
    for (int i = 0; i < 40000; ++i)
        deep += "<a>";
    Seed("xml", "deep_nesting", deep);

    // One record of every UI type with the attributes the records read.
    std::string every = "<ui>\n  <style name=\"st\" type=\"text\" font=\"default\" color=\"255.0.0.255\"/>\n"
                        "  <style name=\"sb\" type=\"button\"/><style name=\"ss\" type=\"slider\"/>\n"
                        "  <style name=\"sp\" type=\"progressbarcomplete\"/>\n";
    for (const char* type : {"image", "button", "hintbox", "backbox", "taskbox", "listbox", "toolholder",
                             "regenerbutton2", "text", "imagetext", "tutorialwindow", "tutorial", "window",
                             "flywindow", "slider", "edit", "rect", "regenervideobutton2", "lockinterfbtn",
                             "progressbarcomplete"}) {
        every += std::string("  <object name=\"o_") + type + "\" type=\"" + type +
                 "\" style=\"st\" x=\"0.5\" y=\"10+2\" w=\"200\" h=\"0.25\" image=\"ui/a.png\" text=\"Play\""
                 " textrect=\"1,2,3,4\" rect=\"0,0,10,10\" color=\"FF00FF00\" points=\"1,2;3,4\" states=\"3\""
                 " time=\"0.5\" flags=\"5\" param=\"p\" visible=\"1\">\n"
                 "    <item name=\"i\" x=\"1\" y=\"2\" image=\"ui/b.png\"/>\n  </object>\n";
    }
    every += "</ui>\n";
    Seed("xml", "every_ui_type", every);
    // Elements with many distinct attributes: a bare one, and a UI record.
    const auto attributes = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string(i) + "=\"" + std::to_string(i % 10) + "\"";
        return text;
    };
    Seed("xml", "many_attributes", "<a" + attributes(10000) + "/>");
    Seed("xml", "ui_many_attributes", "<ui>\n  <object name=\"btn\" type=\"button\" x=\"1\" y=\"2\"" +
                                          attributes(9000) + "/>\n</ui>\n");
    // Long names that differ only at their end: few attributes, but every
    // comparison reads a whole name (within the longest input the fuzzer
    // takes).
    Seed("xml", "long_attribute_names", "<a" + LongNamedAttributes(100, 1200) + "/>");
    Seed("xml", "long_attribute_names_over_elements",
         "<r>" + RepeatText("<o" + LongNamedAttributes(1000, 24) + "/>", 4) + "</r>");
    SeedFiles("xml", fs::path(RZ_SOURCE_DIR) / "assets", {".xml"});
    SeedFiles("xml", fs::path(RZ_FIXTURES_DIR), {".xml"});
}

// ---- Font descriptors -----------------------------------------------------

void FontSeeds()
{
    const std::string all = R"(# every command once
SetDefaultPointSize 22;
Define chars ("A", "B", 'C');
Define other chars;
CreateHorzSpanRectList spans (0, 0, 0, 10) (4, 5, 6);
SetCharMap ("a", "b") ("A", "B");
CreateLayer Main;
CreateLayerFrom Shadow main;
LayerRequireTags Shadow (shadow);
LayerExcludeTags Main ("thin");
LayerPointRange Main 10 -1;
LayerSetPointSize Main 22;
LayerSetImage Main "default.png";
LayerSetImage Shadow 'default.png';
LayerSetDrawMode Main 1;
LayerSetColorMult Main (1, 1, 1, 1);
LayerSetColorAdd Shadow (0, 0, 0, 0.5);
LayerSetAscent Main 18;
LayerSetAscentPadding Main 2;
LayerSetLineSpacingOffset Main -1;
LayerSetOffset Shadow (2, 2);
LayerSetImageMap Main chars spans;
LayerSetImageMap Shadow ("A", "B", "C") ((0, 0, 4, 10), (4, 0, 5, 10), (9, 0, 6, 10));
LayerSetCharOffsets Main chars ((0, 1), (0, 0), (1, 0));
LayerSetCharWidths Main chars (5, 6, 7);
LayerSetSpacing Main 1;
LayerSetKerningPairs Main ("AB", "BC", "xA") (-1, 2, 3);
LayerSetBaseOrder Shadow -1;
LayerSetCharOrders Main chars (1, 2, 3);
)";
    Seed("fontdesc", "all_commands", all);
    // The same text as UTF-16 in both byte orders.
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    for (unsigned char c : all) {
        le += static_cast<char>(c);
        le += '\0';
        be += '\0';
        be += static_cast<char>(c);
    }
    Seed("fontdesc", "all_commands_utf16le", le);
    Seed("fontdesc", "all_commands_utf16be", be);
    Seed("fontdesc", "quotes", "Define q 'it''s; here';\nDefine \"d\" x;\nCreateLayer L; createlayer l;\n"
                               "LayerSetImage L \"default.png\"; LayerSetImageMap L (\"\\\\\") ((0,0,1,1));\n");
    Seed("fontdesc", "utf8", "CreateLayer M;\nLayerSetImage M \"default.png\";\n"
                             "LayerSetImageMap M (\"\xC3\xA9\", \"\xE4\xB8\xAD\") ((0,0,2,2),(2,2,3,3));\n"
                             "LayerSetCharWidths M (\"\xC3\xA9\", \"\xE4\xB8\xAD\") (3, 4);\n");
    // Definitions built from definitions: a short chain used by a layer,
    // and a chain whose every line doubles the one before.
    const auto chain = [](int lines, const char* keyword) {
        std::string text = std::string(keyword) + " X0 (\"A\", \"B\");\n";
        for (int i = 1; i <= lines; ++i)
            text += std::string(keyword) + " X" + std::to_string(i) + " (X" + std::to_string(i - 1) + ", X" +
                    std::to_string(i - 1) + ");\n";
        return text;
    };
    Seed("fontdesc", "defines_used", chain(4, "Define") + "CreateLayer M;\nLayerSetImage M \"default.png\";\n"
                                     "LayerSetImageMap M X4 (X4);\nLayerSetCharWidths M X1 (X2);\n");
    Seed("fontdesc", "defines_doubling", chain(40, "DEFINE") + all);
    // Ascent and line spacing at the edge of an int.
    Seed("fontdesc", "ascent_extreme", "CreateLayer M;\nLayerSetImage M \"default.png\";\n"
                                       "LayerSetImageMap M (\"A\", \"B\") ((0,0,4,10),(4,0,5,10));\n"
                                       "LayerSetAscent M 2147483600;\nLayerSetAscentPadding M 2147483000;\n"
                                       "LayerSetLineSpacingOffset M 2147483000;\n");
    SeedFiles("fontdesc", fs::path(RZ_SOURCE_DIR) / "assets" / "fonts", {".fnt"});
}

// ---- INI ------------------------------------------------------------------

void IniSeeds()
{
    Seed("ini", "particles", "; particle effect\r\n[Main]\r\nspeed = 5\r\ncount=100\r\nimage=particles/star.png\r\n"
                             "flag\r\n[ Emitter ]\r\nangle=-90\r\nspread=30\r\n[Main]\r\nspeed=6\r\n");
    Seed("ini", "line_feeds", "[Anim]\nframes=8\nfps=12\n");
    Seed("ini", "odd", "key=before any section\r\n[Open\r\n[]\r\n=empty key\r\n[S]x]\r\nv=;not a comment\r\n"
                       "big=99999999999999999999\r\nneg=-2147483649\r\n");
    SeedFiles("ini", fs::path(RZ_SOURCE_DIR) / "assets", {".ini"});
}

// ---- Trajectories: paths made by the engine, in the file layout ---------

void PutInt(std::string& out, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 255u));
}

void PutFloat(std::string& out, float f)
{
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutInt(out, bits);
}

std::string TrajectoryFile(const std::vector<const Trajectory*>& paths)
{
    std::string out;
    PutInt(out, static_cast<int32_t>(paths.size()));
    for (const Trajectory* path : paths) {
        PutInt(out, static_cast<int32_t>(path->points.size()));
        std::string name(TrajectoryLibrary::kNameBytes, '\0');
        std::memcpy(&name[0], path->name.data(), std::min(path->name.size(), name.size() - 1));
        out += name;
        for (const TrajectoryPoint& p : path->points) {
            PutInt(out, p.x);
            PutInt(out, p.y);
            for (float f : {p.scale, p.angle, p.angleWeight, p.scaleWeight, p.length})
                PutFloat(out, f);
        }
    }
    return out;
}

void TrajectorySeeds()
{
    auto arc = MakeArcTrajectory(0, 0, 300, 100, 60.0f);
    arc->name = "arc";
    TrajectoryLibrary library;
    Trajectory* loop = library.MakeCurve(100, 100, 500, 300, -80.0f);
    loop->name = "loop";
    loop->points[1].scale = 2.0f;
    loop->points[2].angle = 1.5f;
    Trajectory dot;
    dot.name = "dot";
    dot.AddPoint(5, 5);
    Seed("trajectories", "arc_loop_dot", TrajectoryFile({arc.get(), loop, &dot}));
    Seed("trajectories", "empty", TrajectoryFile({}));
    SeedFiles("trajectories", fs::path(RZ_SOURCE_DIR) / "assets", {".dat"});
}

// ---- The game's save files: a selector byte, then the data ----------------

void GameSaveSeeds()
{
    TMySettings settings;
    Seed("gamesaves", "settings_empty", std::string(1, '\0') + [&] {
        TBufferBin b;
        settings.WriteTo(b);
        return Bytes(b.Data());
    }());
    settings.AddUser("Anna");
    settings.AddUser("\xD0\x91\xD0\xBE\xD1\x80\xD0\xB8\xD1\x81");
    settings.SelectUser(1);
    TBufferBin users;
    settings.WriteTo(users);
    Seed("gamesaves", "settings_users", std::string(1, '\0') + Bytes(users.Data()));

    TUserInfo profile;
    FUZZ_CHECK(profile.Save("user:seed_user"));
    Seed("gamesaves", "profile_new", "\x01" + ReadUserFile("user:seed_user").substr(4));
    profile.mMode = kModeMixed;
    profile.mDifficulty = 2;
    for (int mode = 0; mode < TUserInfo::kModeCount; ++mode) {
        profile.mModes[mode].results.resize(4);
        profile.mModes[mode].results[1] = PictureResult{95, 100, 3};
        profile.mModes[mode].picture = 1;
    }
    profile.SetValue("tutorial", "done");
    FUZZ_CHECK(profile.Save("user:seed_user"));
    Seed("gamesaves", "profile_played", "\x01" + ReadUserFile("user:seed_user").substr(4));
}

// ---- Picture descriptions -------------------------------------------------

void PictureSeeds()
{
    // The small picture of the fuzz assets folder: three regions, two colours.
    const std::string rects =
        "  <rect rect=\"0.0.19.30\" prevrect=\"0.0.19.30\" numrect=\"5.10.8.8\" color=\"200.0.0.255\""
        " coloridx=\"0\" infocolor=\"10.20.30.255\"/>\n"
        "  <rect rect=\"20.0.20.15\" prevrect=\"20.0.20.15\" numrect=\"26.3.8.8\" color=\"0.200.0.255\""
        " coloridx=\"1\" infocolor=\"40.50.60.255\"/>\n"
        "  <rect rect=\"20.15.20.15\" prevrect=\"20.15.20.15\" numrect=\"26.18.8.8\" color=\"200.0.0.255\""
        " coloridx=\"0\" infocolor=\"70.80.90.255\"/>\n";
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<picture name=\"assets/fuzz/pic\" strokename=\"assets/fuzz/pic_line\">\n";
    // Sizes that are multiples of four are also loaded for play.
    std::string small = head + rects + "</picture>\n";
    while (small.size() % 4 != 0)
        small.insert(small.size() - 1, " ");
    Seed("picture", "small", small);
    Seed("picture", "small_preview_only", small + " ");
    Seed("picture", "wrong_numbers_and_rects",
         head + "  <rect rect=\"-5.-5.100.100\" prevrect=\"0.0.0.0\" numrect=\"30.30.50.50\" color=\"FF0000\""
                " coloridx=\"7\" infocolor=\"10.20.30.255\"/>\n" + rects + "</picture>\n");
}

// Every room file as it is, and its saved state after a few frames, led by
// the byte that picks the room in the state fuzzer; the edit scripts pick
// the room by the same byte.
void RoomSeeds()
{
    FuzzSetUpWithRenderer();
    StartSceneServices();
    FuzzAssetsFolder assets;
    const std::vector<std::string> rooms = RoomFiles();
    for (size_t i = 0; i < rooms.size() && i < 256; ++i) {
        const std::string seedName = fs::path(rooms[i]).stem().string() + "_" + std::to_string(i);
        std::ifstream in(fs::path(RZ_SOURCE_DIR) / "assets" / rooms[i], std::ios::binary);
        Seed("room", seedName, std::string(std::istreambuf_iterator<char>(in), {}));

        TRoom room;
        room.LoadFile(rooms[i]);
        room.Activate(0);
        room.mShown = true;
        room.Show();
        for (int frame = 0; frame < 20; ++frame)
            room.Update(1.0f / 30.0f);
        TBufferBin state;
        room.SaveState(state);
        Seed("roomstate", seedName, std::string(1, static_cast<char>(i)) + Bytes(state.Data()));
        // The room's position tweens as if they had run -2,000 s of 1 ms
        // from far beyond the scene: stepped as they were, the offset left
        // int's range.
        RunTweenBackwards(room.mPositionTweenX, 2000000.0f, 5.0f);
        RunTweenBackwards(room.mPositionTweenY, -2000000.0f, 5.0f);
        TBufferBin backwards;
        room.SaveState(backwards);
        Seed("roomstate", seedName + "_tweens_backwards",
             std::string(1, static_cast<char>(i)) + Bytes(backwards.Data()));

        // The room unedited, and with one edit of each operation (its
        // arguments left for the fuzzer to find).
        const std::string pick(1, static_cast<char>(i));
        Seed("roomedits", seedName, pick);
        // Many attributes or many objects (ops 8 and 9) start from their
        // smallest counts; the seeds below carry the large ones.
        for (int op = 0; op < 10; ++op)
            Seed("roomedits", seedName + "_op" + std::to_string(op), pick + std::string(1, static_cast<char>(op)) +
                                                                         std::string(6, op >= 8 ? '\0' : '\x01'));
    }

    // Rooms of many objects naming one image of the fuzz folder (valid,
    // damaged or missing), or frame sheets of 65,536 frames.
    const auto many = [](int count, const std::string& object) {
        std::string text = "<room name=\"many\" folder=\"fuzz/\">\n<Objects>\n";
        for (int i = 0; i < count; ++i)
            text += "<object id=\"o" + std::to_string(i) + "\" x=\"" + std::to_string(i % 1300) + "\" y=\"" +
                    std::to_string(i % 700) + "\" " + object + "/>\n";
        return text + "</Objects>\n</room>\n";
    };
    for (const char* image : {"pic.png", "cut_big.png", "cut_small.png", "missing.png"})
        Seed("room", std::string("many_") + image, many(200, std::string("name=\"") + image + "\""));
    Seed("room", "many_frame_sheets",
         many(700, "type=\"cadrobj\" anim=\"pic.png\" frames=\"65536\" tw=\"40\" th=\"30\" w=\"4\" h=\"4\""));
    Seed("room", "many_anims",
         many(700, "type=\"anim\" filename=\"pic.png\" cadr_width=\"4\" cadr_height=\"4\" frames=\"65536\""));
    // A video opens its clip and decodes a frame: a tenth as many.
    Seed("room", "many_videos", many(70, "type=\"video\" name=\"clip.ogv\" w=\"64\" h=\"64\""));
    // Edit scripts that add many objects (op 9: 200 of each kind on each
    // image, 2,000 frame sheets and animations on the valid one; videos a
    // tenth as many)
    // and many attributes (op 8).
    for (int kind = 0; kind < 4; ++kind) {
        for (int image = 0; image < 4; ++image)
            Seed("roomedits", "many_" + std::to_string(kind) + "_" + std::to_string(image),
                 std::string{'\0', '\x09', '\0', static_cast<char>(kind), static_cast<char>(image), '\x01'});
        if (kind > 0)
            Seed("roomedits", "many_" + std::to_string(kind) + "_2000",
                 std::string{'\0', '\x09', '\0', static_cast<char>(kind), '\0', '\x02'});
    }
    Seed("roomedits", "many_attributes", std::string{'\0', '\x08', '\0', '\x03'});
}


// ---- Image files: small PNGs written by libpng, JPEGs of real encoders ----

// A w x h PNG written by libpng: varied pixels of that bit depth and colour
// type, a palette (with a transparency chunk when `transparent`) for a
// palette image, a transparent colour otherwise, a text chunk when `text`.
std::string LibpngFile(int w, int h, int depth, int colourType, int interlace, bool transparent, bool text)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        FuzzFail("libpng could not write a seed");
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep bytes, size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(bytes), n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth, colourType, interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(1u << (depth < 8 ? depth : 8));
    std::vector<png_byte> alpha(palette.size());
    png_color_16 key{};
    key.gray = key.red = 1;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        for (size_t i = 0; i < palette.size(); ++i) {
            palette[i] = png_color{static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)};
            alpha[i] = static_cast<png_byte>(i * 53);
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (transparent)
            png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    } else if (transparent) {
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_text comment{};
    if (text) {
        comment.compression = PNG_TEXT_COMPRESSION_NONE;
        comment.key = const_cast<char*>("Comment");
        comment.text = const_cast<char*>("a small seed");
        png_set_text(png, info, &comment, 1);
    }
    png_write_info(png, info);
    const int channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : colourType == PNG_COLOR_TYPE_RGBA ? 4
                         : colourType == PNG_COLOR_TYPE_GRAY_ALPHA                                ? 2
                                                                                                  : 1;
    const size_t rowBytes = (static_cast<size_t>(w) * channels * depth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(h), std::vector<png_byte>(rowBytes));
    std::vector<png_bytep> rowPointers;
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rowBytes; ++x)
            rows[y][x] = static_cast<png_byte>(x * 29 + y * 11 + (x * y) % 7);
        rowPointers.push_back(rows[y].data());
    }
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void ImageSeeds()
{
    Seed("image", "palette_transparent.png", LibpngFile(12, 9, 8, PNG_COLOR_TYPE_PALETTE, 0, true, false));
    Seed("image", "palette4_interlaced.png", LibpngFile(13, 11, 4, PNG_COLOR_TYPE_PALETTE, 1, true, false));
    Seed("image", "grey.png", LibpngFile(10, 7, 8, PNG_COLOR_TYPE_GRAY, 0, false, false));
    Seed("image", "grey1_transparent.png", LibpngFile(17, 5, 1, PNG_COLOR_TYPE_GRAY, 0, true, false));
    Seed("image", "rgba.png", LibpngFile(9, 8, 8, PNG_COLOR_TYPE_RGBA, 0, false, false));
    Seed("image", "rgb_interlaced.png", LibpngFile(11, 10, 8, PNG_COLOR_TYPE_RGB, 1, true, false));
    Seed("image", "grey_alpha16.png", LibpngFile(6, 6, 16, PNG_COLOR_TYPE_GRAY_ALPHA, 0, false, false));
    Seed("image", "rgb16_text.png", LibpngFile(5, 4, 16, PNG_COLOR_TYPE_RGB, 0, false, true));
    // Shipped files of the game's encoders: a palette with transparency, RGBA.
    const fs::path assets = fs::path(RZ_SOURCE_DIR) / "assets";
    for (const fs::path& shipped : {assets / "rooms/samples/decor/veil.png", assets / "rooms/samples/ghosts/finger.png"}) {
        std::ifstream in(shipped, std::ios::binary);
        Seed("image", "asset_" + shipped.filename().string(),
             std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    // JPEGs of cjpeg and ImageMagick: sequential, progressive, grey, CMYK,
    // arithmetic coding, restart markers.
    const fs::path jpegs = fs::path(RZ_FIXTURES_DIR) / "engine/jpeg";
    for (const char* name : {"s420-sequential.jpg", "s420-progressive.jpg", "grey-progressive.jpg",
                             "cmyk-sequential.jpg", "s420-arithmetic-progressive.jpg", "s420-restart-progressive.jpg"}) {
        std::ifstream in(jpegs / name, std::ios::binary);
        Seed("image", name, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
}

// ---- Ogg Vorbis sound files -------------------------------------------------

// Chains as files joined with cat, converters and downloads that stopped
// early make them: links of one serial number (of two formats, and one
// coming back after another link), later links whole in their pages but
// not in their packets (no comment header, no setup header, half a setup
// header, headers alone, cut after the headers), a page cut short before a
// shorter last link, an unfinished stream beside the first link whose
// serial number a later link reuses, a link of the serial number of the
// link before it whose opening pages were lost, a first link that begins
// with another kind of stream's page, and a first link of headers alone.
// A twentieth of a second each.
void ChainSeeds()
{
    const std::vector<uint8_t> mono = EncodeVorbis(1, 8000, -0.1f, 400, 5);
    const std::vector<uint8_t> other = EncodeVorbis(1, 8000, 0.3f, 400, 6);
    const std::vector<uint8_t> stereo = EncodeVorbis(2, 11025, -0.1f, 551, 5);
    const std::string a = Bytes(mono), b = Bytes(other);
    Seed("vorbis", "chain_one_serial_two_formats", a + Bytes(stereo));
    Seed("vorbis", "chain_one_serial_twice", a + a);
    Seed("vorbis", "chain_serial_comes_back", a + b + a);
    // The other link's packets, changed, written again as its stream.
    auto repacked = [&other](size_t headers, const std::function<void(std::vector<OggPacketCopy>&)>& edit) {
        std::vector<OggPacketCopy> packets = OggPackets(other);
        edit(packets);
        return Bytes(PackOgg(packets, 6, headers));
    };
    Seed("vorbis", "chain_no_comment_header",
         a + repacked(2, [](std::vector<OggPacketCopy>& p) { p.erase(p.begin() + 1); }) + a);
    Seed("vorbis", "chain_no_setup_header",
         a + repacked(2, [](std::vector<OggPacketCopy>& p) { p.erase(p.begin() + 2); }) + a);
    Seed("vorbis", "chain_half_setup_header",
         a + repacked(3, [](std::vector<OggPacketCopy>& p) { p[2].bytes.resize(p[2].bytes.size() / 2); }) + a);
    Seed("vorbis", "chain_headers_alone", a + repacked(3, [](std::vector<OggPacketCopy>& p) {
                                              p.resize(3);
                                              p[2].last = true;
                                          }) + a);
    const std::vector<size_t> otherPages = OggPageEnds(other);
    if (otherPages.size() > 2) {
        Seed("vorbis", "chain_cut_after_headers", a + b.substr(0, otherPages[1]) + a);
        // An audio page's header, made to promise 255 segments of 255
        // bytes, and a little of its body, then a last link shorter than the
        // rest of the body it promises.
        std::string page = b.substr(otherPages[1], 27 + 100);
        page[26] = '\xFF';
        page.insert(27, std::string(255, '\xFF'));
        const std::string shortLast = Bytes(EncodeVorbis(1, 8000, -0.1f, 80, 7));
        Seed("vorbis", "chain_page_cut_short", a + page + shortLast);
    }
    const std::vector<uint8_t> first = WithOggSerial(mono, 1);
    const size_t firstPage = OggPageEnds(first).at(0);
    const std::string firstLink = Bytes(first);
    Seed("vorbis", "chain_unfinished_stream_reused",
         firstLink.substr(0, firstPage) + Bytes(WithOggSerial(stereo, 2)).substr(0, OggPageEnds(stereo).at(0)) +
             firstLink.substr(firstPage) + Bytes(WithOggSerial(other, 3)) + Bytes(WithOggSerial(mono, 2)));

    const std::string stereoLink = Bytes(stereo);
    Seed("vorbis", "chain_opening_page_lost", a + stereoLink.substr(OggPageEnds(stereo).at(0)));
    if (otherPages.size() > 2)
        Seed("vorbis", "chain_header_pages_lost", a + Bytes(WithOggSerial(other, 5)).substr(otherPages[1]) + a);
    // Another codec's identification header in the place of Vorbis's, on
    // an opening page of its own.
    std::vector<uint8_t> foreign = WithOggSerial(mono, 41);
    foreign.resize(OggPageEnds(foreign).at(0));
    const size_t id = FindVorbisHeader(foreign, 1);
    if (id != std::string::npos) {
        std::copy_n("\x80theora", 7, foreign.begin() + static_cast<long>(id));
        MendOggChecksums(foreign);
        Seed("vorbis", "chain_other_stream_first", Bytes(foreign) + a + b + a);
    }
    std::vector<OggPacketCopy> headers = OggPackets(stereo);
    headers.resize(std::min<size_t>(headers.size(), 3));
    if (!headers.empty())
        headers.back().last = true;
    Seed("vorbis", "chain_headers_alone_first", Bytes(PackOgg(headers, 9, 3)) + a + Bytes(WithOggSerial(stereo, 7)));
    if (!foreign.empty())
        Seed("vorbis", "chain_headers_alone_first_other_stream_last",
             Bytes(PackOgg(headers, 9, 3)) + a + Bytes(foreign));
    // A link cut short (its end-of-stream page never written), then a link
    // of its serial number whose opening page was lost; and a chain of
    // small pages whose first link's last two pages are swapped.
    const std::vector<uint8_t> longer = EncodeVorbis(1, 8000, -0.1f, 4000, 5, 0, 0, 200);
    const std::vector<size_t> longerPages = OggPageEnds(longer);
    if (longerPages.size() > 4)
        Seed("vorbis", "chain_cut_then_opening_lost",
             Bytes(longer).substr(0, longerPages[longerPages.size() - 3]) +
                 stereoLink.substr(OggPageEnds(stereo).at(0)));
    std::vector<OggPacketCopy> small = OggPackets(mono);
    if (small.size() > 3) {
        if (small.back().bytes.size() < 300)
            small.back().bytes.resize(300, 0);
        const std::string link = Bytes(PackOggInSmallPages(small, 5, 1));
        const std::vector<size_t> smallPages = OggPageEnds(PackOggInSmallPages(small, 5, 1));
        if (smallPages.size() > 3) {
            const size_t a0 = smallPages[smallPages.size() - 3], a1 = smallPages[smallPages.size() - 2];
            const std::string swapped = link.substr(0, a0) + link.substr(a1) + link.substr(a0, a1 - a0);
            Seed("vorbis", "chain_small_pages_last_two_swapped", swapped + Bytes(WithOggSerial(other, 6)));
        }
    }
    // A second link whose pages are numbered from 1000.
    Seed("vorbis", "chain_second_link_numbered_from_1000", a + Bytes(WithOggPageNumbersOffset(other, 1000)) + a);
}

// Pages met again inside one link, as copies and edits leave them (the
// first audio page written twice, two pages swapped, the header page
// written twice, the audio numbered from 0 after the headers), and pages
// numbered from elsewhere than 0 (from 1, and from 2^32 - 5, whose numbers
// wrap around to 0 inside the stream); hint.ogg numbered from 1 with the
// setup header the decoder would divide by zero on.
void PageNumberSeeds()
{
    const std::vector<uint8_t> mono = EncodeVorbis(1, 8000, -0.1f, 8000, 5, 0, 0, 200);
    const std::vector<size_t> ends = OggPageEnds(mono);
    if (ends.size() < 6)
        return;
    const std::string file = Bytes(mono);
    auto page = [&](size_t i) { return file.substr(i == 0 ? 0 : ends[i - 1], ends[i] - (i == 0 ? 0 : ends[i - 1])); };
    const std::string headers = file.substr(0, ends[1]);
    const std::string rest = file.substr(ends[3]);
    Seed("vorbis", "page_written_twice", headers + page(2) + page(2) + page(3) + rest);
    Seed("vorbis", "pages_swapped", headers + page(3) + page(2) + rest);
    Seed("vorbis", "header_page_written_twice", headers + page(1) + file.substr(ends[1]));
    Seed("vorbis", "audio_numbered_anew", Bytes(WithOggPageNumbersOffset(mono, static_cast<uint32_t>(-2), ends[1])));
    Seed("vorbis", "numbered_from_1", Bytes(WithOggPageNumbersOffset(mono, 1)));
    Seed("vorbis", "numbered_to_wrap", Bytes(WithOggPageNumbersOffset(mono, 0xFFFFFFFBu)));
    std::ifstream in(fs::path(RZ_SOURCE_DIR) / "assets/sounds/hint.ogg", std::ios::binary);
    std::vector<uint8_t> hint((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (hint.size() > 809) {
        hint[809] = 0x39;
        MendOggChecksums(hint);
        Seed("vorbis", "asset_hint_divides_by_zero_numbered_from_1", Bytes(WithOggPageNumbersOffset(hint, 1)));
    }
}

// Short files encoded here (a tenth of a second: the headers and a few
// audio pages), two of them chained, and the game's two smallest sounds;
// hint.ogg also with a codebook libvorbis can't make at the first read (one
// no packet reads, and one of the floor's), so that the reads after that
// failure are fuzzed.
void VorbisSeeds()
{
    struct Encoding
    {
        const char* name;
        int channels;
        long rate;
        float quality;
    };
    const Encoding encodings[] = {{"mono_8k", 1, 8000, -0.1f},
                                  {"mono_22k", 1, 22050, 0.4f},
                                  {"stereo_44k", 2, 44100, 0.0f},
                                  {"stereo_48k", 2, 48000, 0.8f}};
    std::string chained;
    for (const Encoding& e : encodings) {
        const std::string file = Bytes(EncodeVorbis(e.channels, e.rate, e.quality, e.rate / 10));
        Seed("vorbis", e.name, file);
        if (chained.size() < 8000)
            chained += file;
    }
    Seed("vorbis", "chained", chained);
    // Links of other formats, each its own stream: mono at 8 kHz, stereo at
    // 11025 Hz, 6 channels at 8 kHz (a twentieth of a second each).
    Seed("vorbis", "chained_formats",
         Bytes(ChainOggLinks({EncodeVorbis(1, 8000, -0.1f, 400), EncodeVorbis(2, 11025, -0.1f, 551),
                              EncodeVorbis(6, 8000, -0.1f, 400)})));
    // Sounds of several channels, mixed down to stereo as they are read: 3
    // at 11025 Hz, 6 at 8 kHz, and 8 chained after 6.
    Seed("vorbis", "three_channels_11k", Bytes(EncodeVorbis(3, 11025, -0.1f, 1102)));
    Seed("vorbis", "six_channels_8k", Bytes(EncodeVorbis(6, 8000, -0.1f, 800)));
    Seed("vorbis", "chained_six_then_eight_channels",
         Bytes(ChainOggLinks({EncodeVorbis(6, 8000, -0.1f, 400), EncodeVorbis(8, 8000, -0.1f, 400)})));
    // Two links parted by junk (zeros, then bytes that hold no page), and a
    // link followed by the first page of another one alone, right after it
    // and after junk: the page is all of that link's headers there are.
    const std::vector<uint8_t> first = EncodeVorbis(1, 8000, -0.1f, 400);
    const std::string links = Bytes(ChainOggLinks({first, EncodeVorbis(2, 11025, -0.1f, 551)}));
    const std::string firstLink = links.substr(0, first.size());
    std::string junk(3000, '\0');
    for (int i = 0; i < 500; ++i)
        junk += static_cast<char>('a' + i % 26);
    Seed("vorbis", "links_parted_by_junk", firstLink + junk + links.substr(first.size()));
    const std::vector<size_t> secondsPages =
        OggPageEnds(std::vector<uint8_t>(links.begin() + static_cast<long>(first.size()), links.end()));
    if (!secondsPages.empty()) {
        const std::string lonePage = links.substr(first.size(), secondsPages.front());
        Seed("vorbis", "lone_opening_page", firstLink + lonePage);
        Seed("vorbis", "lone_opening_page_after_junk", firstLink + junk + lonePage);
    }
    ChainSeeds();
    PageNumberSeeds();
    for (const char* name : {"btnmouseenter.ogg", "hint.ogg"}) {
        std::ifstream in(fs::path(RZ_SOURCE_DIR) / "assets/sounds" / name, std::ios::binary);
        Seed("vorbis", std::string("asset_") + name,
             std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    std::ifstream in(fs::path(RZ_SOURCE_DIR) / "assets/sounds/hint.ogg", std::ios::binary);
    const std::string hint((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Bytes of the setup header's code lengths: book 33's, book 1's.
    const std::pair<size_t, char> overfull[] = {{2804, '\xB1'}, {197, '\x60'}};
    for (const auto& [at, value] : overfull) {
        std::string file = hint;
        if (at >= file.size())
            continue;
        file[at] = value;
        MendOggChecksums(reinterpret_cast<uint8_t*>(file.data()), file.size());
        Seed("vorbis", "asset_hint_unmade_book_" + std::to_string(at), file);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    gOut = fs::absolute(argv[1]);
    FuzzSetUp();
    BufferSeeds();
    ProfileSeeds();
    XmlSeeds();
    FontSeeds();
    IniSeeds();
    TrajectorySeeds();
    GameSaveSeeds();
    PictureSeeds();
    RoomSeeds();
    ImageSeeds();

    VorbisSeeds();
    std::printf("%d seeds written to %s\n", gCount, gOut.c_str());
    return 0;
}
