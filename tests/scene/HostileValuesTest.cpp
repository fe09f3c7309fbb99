// Hostile numbers in room files. Every numeric attribute of every object
// kind (with the position, size, angle, scale, alpha, centre and clip
// rectangle every object reads), of the plain object, the effector kinds,
// the repeater, the trajectory mover, the room and a pocket is set in turn
// to each extreme value in a shipped room that uses the owner. The room is
// played through the room host for 60 frames, pressed where its owner
// stands, then saved and restored: it must load, play, save and come back
// without a sanitizer report, a crash or a hang. HOSTILE_ROOM_OUT=<file> keeps the room of the (last) case run.
#include "../roomhost/RoomHostDriver.h"
#include "engine/files/BufferBin.h"
#include "engine/images/TextureCache.h"
#include "scene/Pocket.h"
#include "scene/Room.h"
#include "support/HangGuard.h"
#include "support/HostileRooms.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct HostileCase
{
    std::string name;
    const HostileOwner* owner;
    HostileAttribute attribute;
    std::string value;
};

// A case prints as its name: gtest otherwise prints every case's bytes when
// the program registers its cases, each of the thousands of them.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string Identifier(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

std::string OwnerLabel(const HostileOwner& owner)
{
    std::string label = owner.type.empty() ? "object" : owner.type;
    if (label[0] == '@')
        label = label.substr(1);
    if (!owner.id.empty())
        label += "_" + owner.id;
    return Identifier(label);
}

bool SameAttribute(const HostileAttribute& a, const HostileAttribute& b)
{
    return a.element == b.element && a.name == b.name && a.pattern == b.pattern && a.also == b.also;
}

// Every owner's own attributes; every kind also gets the geometry every
// object reads (once per type, leaving out what its own list holds).
std::vector<HostileCase> AllCases()
{
    std::vector<HostileCase> cases;
    std::set<std::string> withGeometry;
    std::set<std::string> names;
    for (const HostileOwner& owner : HostileOwners()) {
        std::vector<HostileAttribute> attributes = owner.attributes;
        const bool isKind = !owner.type.empty() && owner.type[0] != '@';
        if (isKind && withGeometry.insert(owner.type).second) {
            for (const HostileAttribute& g : HostileGeometry()) {
                bool own = false;
                for (const HostileAttribute& a : owner.attributes)
                    own = own || SameAttribute(a, g);
                if (!own)
                    attributes.push_back(g);
            }
        }
        for (const HostileAttribute& attribute : attributes) {
            std::string stem = OwnerLabel(owner) + "__" +
                               Identifier((attribute.element.empty() ? "" : attribute.element + "_") + attribute.name);
            // A second form of the same attribute gets a number.
            std::string unique = stem;
            for (int n = 2; names.count(unique + "__nan"); ++n)
                unique = stem + "_" + std::to_string(n);
            for (const HostileNumber& number : HostileNumbers()) {
                const std::string name = unique + "__" + number.label;
                names.insert(name);
                cases.push_back({name, &owner, attribute, number.text});
            }
        }
    }
    return cases;
}

// Where the owner stands in the template (its "x" and "y"), else the middle
// of the screen.
SDL_Point OwnerPoint(const HostileOwner& owner)
{
    TiXmlDocument room;
    SDL_Point at{683, 384};
    if (!room.LoadFile(std::string(RZ_SOURCE_DIR) + "/assets/" + owner.room))
        return at;
    if (const TiXmlElement* e = FindOwnerElement(room, owner)) {
        int x = 0, y = 0;
        if (e->QueryIntAttribute("x", &x) == TIXML_SUCCESS && e->QueryIntAttribute("y", &y) == TIXML_SUCCESS &&
            x >= 0 && y >= 0 && x < 1366 && y < 768)
            at = SDL_Point{x + 4, y + 4};
    }
    return at;
}

class HostileValues : public ::testing::TestWithParam<HostileCase>
{
protected:
    // One host for the whole program: its window, fonts and services.
    static void SetUpTestSuite()
    {
        sFolder = std::make_unique<HostWorkFolder>();
        std::vector<std::string> links;
        for (const auto& entry : fs::directory_iterator(fs::path(RZ_SOURCE_DIR) / "assets"))
            links.push_back(entry.path().filename().string());
        sFolder->Enter(links);
        fs::create_directories("assets/hostile");
        sHost = std::make_unique<RoomHost>();
        ASSERT_TRUE(sHost->Open(false));
        sHost->SetEcho(false);
        // The state file's save and restore are what is played here, not
        // its durability: the folder is not flushed after each save (a
        // failed folder open leaves the save written).
        SetSaveCallHookForTests(
            [](SaveCall call, const std::string&) { return call == SaveCall::FolderOpen ? EACCES : 0; });
    }
    static void TearDownTestSuite()
    {
        sHeldTextures.clear();
        SetSaveCallHookForTests(nullptr);
        sHost.reset();
        sFolder.reset();
    }

    static std::unique_ptr<HostWorkFolder> sFolder;
    static std::unique_ptr<RoomHost> sHost;
    // The images of the room played last: the cases that follow play the
    // same shipped room with one value changed, and find them decoded.
    static std::vector<TexturePtr> sHeldTextures;
};

std::unique_ptr<HostWorkFolder> HostileValues::sFolder;
std::unique_ptr<RoomHost> HostileValues::sHost;
std::vector<TexturePtr> HostileValues::sHeldTextures;

TEST_P(HostileValues, LoadsAndPlays)
{
    ASSERT_TRUE(sHost);
    const HostileCase& c = GetParam();
    HangGuard guard(c.name, std::chrono::minutes(10));
    const std::string text = HostileRoomText(*c.owner, c.attribute, c.value);
    ASSERT_FALSE(text.empty()) << c.owner->room << " holds no " << OwnerLabel(*c.owner);
    ASSERT_TRUE(WriteTextFile("assets/hostile/case.xml", text));
    // HOSTILE_ROOM_OUT=<file> keeps the room, to be played in the room host.
    if (const char* out = std::getenv("HOSTILE_ROOM_OUT"))
        WriteTextFile(out, text);
    sHost->ClearLog();
    ASSERT_TRUE(sHost->LoadRoom("hostile/case.xml"));
    if (c.owner->type == "@pocket") {
        TPocket* pocket = sHost->Room()->FindPocket(c.owner->id);
        ASSERT_NE(pocket, nullptr);
        sHost->Room()->ShowPocket(pocket, 200, 200);
    }
    RoomHostDriver driver(*sHost);
    const SDL_Point at = OwnerPoint(*c.owner);
    driver.FlushEvents();
    driver.Frames(20);
    driver.Click(at.x, at.y, 1);
    driver.Move(at.x + 9, at.y + 5);
    driver.Press(at.x + 9, at.y + 5, 1);
    driver.Frames(35);
    // What the room holds now is saved and read back into it.
    ASSERT_TRUE(sHost->SaveStateFile("hostile-state.dat"));
    EXPECT_TRUE(sHost->LoadStateFile("hostile-state.dat"));
    driver.Frames(5);
    sHeldTextures = LiveCachedTextures();
}

INSTANTIATE_TEST_SUITE_P(Every, HostileValues, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

} // namespace
