// Every room file the game ships (the main menu's and the sample rooms),
// checked as a room writer would want: it parses, every object type is a
// known kind with a class, every file it names exists, every effector and
// object it names is in the room, puzzles that would count as solved with
// no pieces have some, and the room plays for a while without a loader
// complaining.
#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "engine/motion/TrajectoryLibrary.h"
#include "scene/Object.h"
#include "scene/Room.h"
#include "scene/SceneFactories.h"
#include "scene/SceneStartup.h"
#include "support/RenderFixture.h"
#include "support/RoomFiles.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// RZ_SOURCE_DIR is a macro set by the build, so the checks read the assets of the source tree
// itself; room names, image names and animation files are all resolved below this folder.
const fs::path kAssets = fs::path(RZ_SOURCE_DIR) / "assets";

// Splits a list attribute at commas and semicolons, trims blanks and tabs, and drops empty
// entries: " a, b;;c " gives "a", "b" and "c".
std::vector<std::string> Pieces(const std::string& text)
{
    std::vector<std::string> out;
    std::string piece;
    // The added comma closes the last piece; without it the entry after the final separator would
    // be lost.
    for (char c : text + ",") {
        if (c == ',' || c == ';') {
            const size_t a = piece.find_first_not_of(" \t");
            const size_t b = piece.find_last_not_of(" \t");
            // An empty or all-blank piece has no first character to find. It must be skipped,
            // since substr with npos as its start throws.
            if (a != std::string::npos)
                out.push_back(piece.substr(a, b - a + 1));
            piece.clear();
        } else {
            piece += c;
        }
    }
    return out;
}

bool EndsWith(const std::string& s, const std::string& end)
{
    // The length test comes first because the sizes are unsigned: for a string shorter than the
    // ending, the subtraction would wrap to a huge position and compare would throw.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool NamesFile(const std::string& value)
{
    // These endings alone make an attribute value count as a file name, matched case-sensitively.
    // A new asset type has to be added here before its files are checked.
    static const char* const kExtensions[] = {".png", ".jpg", ".ogg", ".ogv", ".xml", ".dat", ".ini"};
    for (const char* ext : kExtensions)
        if (EndsWith(value, ext))
            return true;
    return false;
}

// Where the loaders look for a name: the room's folder, textures/, assets/.
bool AssetExists(const std::string& folder, const std::string& name)
{
    for (const fs::path& base : {kAssets / folder, kAssets / "textures", kAssets}) {
        std::error_code ec;
        // The error_code overload returns false for a path that can't be examined instead of
        // throwing, so the search goes on to the next folder.
        if (fs::is_regular_file(base / name, ec))
            return true;
    }
    return false;
}

// An object image without an extension is looked for as PNG, then JPEG.
bool ImageExists(const std::string& folder, const std::string& name)
{
    // Any dot in the name makes it count as complete, and then no ending is added: "door" is tried
    // as door.png and door.jpg, "door.png" only as written.
    if (name.find('.') != std::string::npos)
        return AssetExists(folder, name);
    return AssetExists(folder, name + ".png") || AssetExists(folder, name + ".jpg");
}

// The reaction attributes whose entries name objects: those of every family
// objects read but the effect lists, whose entries the host interprets.
const std::set<std::string>& ReactionAttributes()
{
    // Built by the lambda on the first call and shared afterwards, because CheckElements asks for
    // it once for every attribute in the room.
    static const std::set<std::string> names = [] {
        std::set<std::string> out;
        for (const TReactionFamily& family : ObjectReactionFamilies()) {
            // rfind with position 0 can match only at the start, so this is a prefix test:
            // families whose name begins with "eff" are left out.
            if (std::string(family.name).rfind("eff", 0) == 0)
                continue;
            out.insert(family.name);
            out.insert(family.alias);
        }
        return out;
    }();
    return names;
}

// Filled in two passes. CollectNames has to gather the names of the whole room before
// CheckElements compares against them, so that an element may refer to one written further down.
struct RoomFacts
{
    std::string folder;
    std::set<std::string> ids;
    std::set<std::string> effectors;
    std::vector<std::string> problems;
};

// Walks the siblings and recurses into the children. A null element ends the loop at once, so a
// childless element needs no check by the caller, and levels from 64 down are not entered.
void CollectNames(const TiXmlElement* element, RoomFacts& facts, int depth)
{
    for (const TiXmlElement* e = element; e && depth < 64; e = e->NextSiblingElement()) {
        // Value() is a C string; the std::string on the other side makes this compare the text and
        // not two pointers.
        if (e->Value() == std::string("effector") && e->Attribute("name"))
            facts.effectors.insert(e->Attribute("name"));
        if (e->Attribute("id"))
            facts.ids.insert(e->Attribute("id"));
        // Pockets and rooms are referred to by name, so their names join the ids and a reaction
        // entry may point at either.
        if (e->Attribute("name") && (e->Value() == std::string("pocket") || e->Value() == std::string("room")))
            facts.ids.insert(e->Attribute("name"));
        CollectNames(e->FirstChildElement(), facts, depth + 1);
    }
}

// Adds a line to facts.problems for each mismatch and carries on, so one run reports everything
// wrong with a room. The ids and effectors must be complete before the call.
void CheckElements(const TiXmlElement* element, RoomFacts& facts, TObjectFactory& factory, int depth)
{
    for (const TiXmlElement* e = element; e && depth < 64; e = e->NextSiblingElement()) {
        const std::string tag = e->Value();
        const std::string id = e->Attribute("id") ? e->Attribute("id") : std::string("?");
        if (tag == "object") {
            const std::string type = e->Attribute("type") ? e->Attribute("type") : "";
            // A missing or empty type is passed over, as it stands for a plain object. For the
            // rest, a type absent from the kind table is reported differently from one that is
            // listed but has no maker in the factory.
            if (!type.empty() && !FindObjectKind(type))
                facts.problems.push_back("object " + id + ": unknown type \"" + type + "\"");
            else if (!type.empty() && !factory.HasMaker(type))
                facts.problems.push_back("object " + id + ": type \"" + type + "\" has no class");
            if (const char* image = e->Attribute("name")) {
                // Only udf="0" turns the room's folder off. Passing "textures/" as the folder then
                // limits the search to textures/ and assets/, so an image lying only in the room's
                // folder is reported.
                const bool inFolder = !e->Attribute("udf") || std::string(e->Attribute("udf")) != "0";
                if (*image && !ImageExists(inFolder ? facts.folder : std::string("textures/"), image))
                    facts.problems.push_back("object " + id + ": image \"" + std::string(image) + "\" is missing");
            }
            if (const char* effector = e->Attribute("effector"))
                if (*effector && !facts.effectors.count(effector))
                    facts.problems.push_back("object " + id + ": effector \"" + std::string(effector) +
                                             "\" is not in the room");
            static const std::set<std::string> kPuzzleParents = {"change_on_clickp", "spinner_seq",
                                                                 "conjunct_weightp"};
            // Only direct "object" children count as pieces; FirstChildElement doesn't look
            // deeper.
            if (kPuzzleParents.count(type) && !e->FirstChildElement("object"))
                facts.problems.push_back("object " + id + ": puzzle \"" + type + "\" has no pieces");
        }
        for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            const std::string name = a->Name();
            if (ReactionAttributes().count(name)) {
                // An entry with a dot is not compared with this room's ids: of "door, hall.key"
                // only "door" is looked up.
                for (const std::string& target : Pieces(a->ValueStr()))
                    if (target.find('.') == std::string::npos && !facts.ids.count(target))
                        facts.problems.push_back(tag + " " + id + ": " + name + " names \"" + target +
                                                 "\", not in the room");
                continue;
            }
            // An object's name is its image, already checked above with the endings and the udf
            // rule. Checked again here, it would be searched for in the wrong folders or reported
            // twice.
            if (name == "name" && tag == "object")
                continue;
            for (const std::string& value : Pieces(a->ValueStr()))
                if (NamesFile(value) && !AssetExists(facts.folder, value))
                    facts.problems.push_back(tag + " " + id + ": " + name + " names \"" + value +
                                             "\", which is missing");
        }
        // A text object's "object" children describe its text, not objects.
        if (!(tag == "object" && e->Attribute("type") && std::string(e->Attribute("type")) == "text_obj"))
            CheckElements(e->FirstChildElement(), facts, factory, depth + 1);
    }
}

// The parameter is the path of a room file relative to assets/.
class ShippedRoom : public ::testing::TestWithParam<std::string>
{
};

TEST_P(ShippedRoom, NamesOnlyWhatExists)
{
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile((kAssets / GetParam()).string().c_str())) << doc.ErrorDesc();
    const TiXmlElement* root = doc.RootElement();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(std::string(root->Value()), "room");

    RoomFacts facts;
    // The folder on the Common element wins over the one on the root. With neither, it stays empty
    // and names are searched for in assets/ and textures/ only.
    const TiXmlElement* common = root->FirstChildElement("Common");
    if (common && common->Attribute("folder"))
        facts.folder = common->Attribute("folder");
    else if (root->Attribute("folder"))
        facts.folder = root->Attribute("folder");
    CollectNames(root, facts, 0);
    if (common && common->Attribute("animfiles")) {
        for (const std::string& file : Pieces(common->Attribute("animfiles"))) {
            TiXmlDocument anim;
            // An unreadable animation file is noted and the others are still read. Effectors
            // defined only in that file are then unknown, so the objects using them are reported
            // as well.
            if (!anim.LoadFile((kAssets / file).string().c_str())) {
                facts.problems.push_back("animation file \"" + file + "\" can't be read");
                continue;
            }
            CollectNames(anim.RootElement(), facts, 0);
        }
    }
    TObjectFactory factory;
    CheckElements(root, facts, factory, 0);
    std::ostringstream all;
    for (const std::string& problem : facts.problems)
        all << "\n  " << problem;
    EXPECT_TRUE(facts.problems.empty()) << GetParam() << ":" << all.str();
}

// Played for four seconds at a fixed step with presses over the whole
// screen, drawn and saved: nothing the loaders log as missing or refused.
TEST_P(ShippedRoom, PlaysWithoutComplaints)
{
    RenderFixture fx(1366, 768);
    // The link can be created only when nothing stands at that path, so the fixture's own assets
    // folder goes first. Relative asset paths then lead to the shipped files.
    fs::remove_all(fx.WorkFolder() + "/assets");
    fs::create_directory_symlink(kAssets, fx.WorkFolder() + "/assets");
    // The log is begun anew before anything loads, so complaints about the trajectories and the
    // scene services are among the lines read at the end.
    TLog::Destroy();
    TLog::Instance()->UserFolderReady();
    GetTrajectoryLibrary()->Load("trajectories.dat");
    StartSceneServices();
    std::srand(3);
    {
        // The inner block ends the room's life before FreeSceneServices takes away the services it
        // was running on.
        TRoom room;
        room.LoadFile(GetParam());
        ASSERT_TRUE(room.IsLoaded());
        room.Activate(0);
        room.mShown = true;
        room.Show();
        for (int frame = 0; frame < 240; ++frame) {
            room.Update(1.0f / 60.0f);
            // Presses fall on frames 10, 30 and so on up to 230, twelve in all. The multipliers
            // scatter them repeatably: frame 10 gives (4, 710), frame 30 gives (12, 594).
            if (frame % 20 == 10) {
                TMouseRecord mouse;
                mouse.x = (frame * 137) % 1366;
                mouse.y = (frame * 71) % 768;
                mouse.press = 1;
                room.OnMouseDown(mouse);
                room.OnMouseUp(mouse);
            }
        }
        room.DrawLayer0();
        room.DrawLayer1();
        room.DrawLayer2();
        TBufferBin state;
        room.SaveState(state);
        EXPECT_FALSE(state.WriteFailed());
    }
    FreeSceneServices();
    TLog::Destroy();
    std::ifstream in(fx.Home().UserFolder() + "/log.txt");
    std::string line;
    std::vector<std::string> complaints;
    // Matched as case-sensitive parts of a log line. When a loader's message is reworded, this
    // list has to follow or the test no longer notices it.
    static const char* const kComplaints[] = {"not available", "does not exist", "refused", "can't be decoded",
                                              "File not found", "missing", "could not", "no trajectory"};
    while (std::getline(in, line))
        for (const char* complaint : kComplaints)
            if (line.find(complaint) != std::string::npos) {
                complaints.push_back(line);
                // One line can contain several of the phrases; stopping at the first match lists
                // it once.
                break;
            }
    std::ostringstream all;
    for (const std::string& complaint : complaints)
        all << "\n  " << complaint;
    EXPECT_TRUE(complaints.empty()) << GetParam() << ":" << all.str();
}

// GoogleTest accepts only letters, digits and underscores in these names, so "rooms/a-b.xml"
// becomes "rooms_a_b_xml". The names must also be unique: two paths differing only in punctuation
// would collide.
std::string TestName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name;
    // The cast matters because isalnum is undefined for negative values, which a plain char may
    // hold.
    for (char c : info.param)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Each path from RoomFiles() gets its own run of both tests above, so a room added to that list is
// covered without a change here.
INSTANTIATE_TEST_SUITE_P(Rooms, ShippedRoom, ::testing::ValuesIn(RoomFiles()), TestName);

} // namespace
