// A room's per-show lists: every show passes the entries of its show count
// (the first show entry 0, the second entry 1, ...) and every hide those of
// the show it ends; "freeze" keeps the show lists at entry 0 and
// "freezehide" the hide lists.
#include "SceneRecorder.h"

#include <string>
#include <vector>

namespace {

class ShowLists : public SceneInteraction
{
protected:
    // The reports of the lists, in the order they came.
    std::vector<std::string> ListReports()
    {
        std::vector<std::string> kept;
        for (const std::string& line : recorder.Take())
            for (const char* prefix : {"unlock ", "lock ", "show ", "pair ", "command "})
                if (line.rfind(prefix, 0) == 0)
                    kept.push_back(line);
        return kept;
    }
};

// Three entries for each list: "<side><list letter><entry>", entry 0 to 2.
std::string Lists(const std::string& side, const char* unlock, const char* lock, const char* visible,
                  const char* flags, const char* states)
{
    auto three = [&side](const std::string& letter) {
        return side + letter + "0;" + side + letter + "1;" + side + letter + "2";
    };
    return std::string(unlock) + "='" + three("u") + "' " + lock + "='" + three("l") + "' " + visible + "='" +
           three("v") + "' " + flags + "='" + three("f") + "' " + states + "='k." + side + "s0;k." + side + "s1;k." +
           side + "s2' ";
}

std::vector<std::string> Reports(const std::string& side, int entry)
{
    const std::string e = std::to_string(entry);
    return {"unlock " + side + "u" + e, "lock " + side + "l" + e, "show " + side + "v" + e,
            "pair k " + side + "s" + e, "command " + side + "f" + e};
}

TEST_F(ShowLists, EachShowAndHidePassesTheEntryOfItsCount)
{
    struct Case
    {
        const char* label;
        const char* freeze;
        int showEntries[3]; // for the first, second and third show
        int hideEntries[3]; // for the hides after them
    };
    const Case cases[] = {
        {"counted", "", {0, 1, 2}, {0, 1, 2}},
        {"freeze", "freeze='1'", {0, 0, 0}, {0, 1, 2}},
        {"freezehide", "freezehide='1'", {0, 1, 2}, {0, 0, 0}},
        {"both", "freeze='1' freezehide='1'", {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Show lists name plain ids, hide lists ids with an "h" in front.
        const std::string attributes = "name='hall' " + std::string(c.freeze) + " " +
                                       Lists("", "unlockshow", "lockshow", "visibleshow", "flagsshow", "statesshow") +
                                       Lists("h", "unlockhide", "lockshide", "visiblehide", "flagshide", "stateshide");
        rooms.push_back(std::make_unique<RecordingRoom>(recorder));
        TRoom* room = rooms.back().get();
        const std::string file = "room" + std::to_string(rooms.size()) + ".xml";
        ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/" + file,
                                  "<?xml version=\"1.0\"?>\n<room " + attributes +
                                      "><Objects><object id='a' x='0' y='0' w='5' h='5'/></Objects></room>"));
        room->SetSceneListener(&recorder);
        room->LoadFile("user:" + file);
        room->Activate(0);
        recorder.Take();
        for (int show = 0; show < 3; ++show) {
            SCOPED_TRACE(show + 1);
            profile.mPairs.clear();
            room->mShown = true;
            room->Show();
            EXPECT_EQ(ListReports(), Reports("", c.showEntries[show]));
            profile.mPairs.clear();
            room->mShown = false;
            room->Hide();
            EXPECT_EQ(ListReports(), Reports("h", c.hideEntries[show]));
        }
        // Past the lists' last entry nothing is passed.
        room->Show();
        room->Hide();
        const std::vector<std::string> fourth = ListReports();
        EXPECT_EQ(fourth.empty(), c.freeze == std::string());
    }
}

} // namespace
