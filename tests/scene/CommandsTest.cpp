// Game-space commands: immediate commands reach the handler, delayed ones
// queue once per name, blocked names are dropped unless forced.
#include "scene/GameSpaceCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps what it is handed as "name:text" in order of arrival, so that one comparison checks which
// commands arrived, their order and their text.
class RecordingHandler : public TGameSpaceCommandHandler
{
public:
    void OnGameSpaceCommand(GameSpaceCommand command, std::string name) override
    {
        received.push_back(name + ":" + command.text);
    }
    std::vector<std::string> received;
};

// The queue, the blocked names and the handler are reached through free functions and outlive a
// test, so both ends of the fixture reset them.
class Commands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearGameSpaceCommands();
        SetGameSpaceCommandHandler(&handler);
    }
    void TearDown() override
    {
        // The handler is a member of the fixture, so it is detached before the fixture goes and
        // leaves its pointer dangling.
        SetGameSpaceCommandHandler(nullptr);
        ClearGameSpaceCommands();
    }
    // The queue from front to back, written as "name@delay".
    std::vector<std::string> QueuedNames() const
    {
        std::vector<std::string> names;
        for (const GameSpaceCommand& c : GameSpaceCommandQueue())
            names.push_back(c.name + "@" + std::to_string(c.delay));
        return names;
    }
    RecordingHandler handler;
};

struct PostCase
{
    const char* name;
    int delay;
    bool forced;
};

TEST_F(Commands, PostingTable)
{
    BlockedCommandNames().push_back("blocked");
    const PostCase posts[] = {
        {"findtool", 500, false},  // queued
        {"findtool", 500, false},  // duplicate: dropped
        {"findtool", 300, true},   // forced: queued again
        {"blocked", 100, false},   // blocked: dropped
        {"blocked", 100, true},    // forced past the block
        {"runminigame", 0, false}, // now: to the handler
        {"blocked", 0, false},     // blocked, immediate: dropped
        {"findtool", 0, false},    // already queued: dropped even for now
        {"findtool", 0, true},     // forced: handled
    };
    // The order of the rows matters: the eighth is dropped because the first and third have left
    // findtool in the queue.
    for (const PostCase& p : posts)
        PostGameSpaceCommand(GameSpaceCommand(p.name, p.delay, "t"), p.forced);
    // Commands stand in the order they were posted, not by delay: 500 comes before 300.
    EXPECT_EQ(QueuedNames(), (std::vector<std::string>{"findtool@500", "findtool@300", "blocked@100"}));
    EXPECT_EQ(handler.received, (std::vector<std::string>{"runminigame:t", "findtool:t"}));
    EXPECT_TRUE(IsGameSpaceCommandQueued("findtool"));
    // Names are matched with their case.
    EXPECT_FALSE(IsGameSpaceCommandQueued("FindTool"));
}

// The queue counts the names it holds: a name stays queued while any
// command of it is left, whoever takes them out.
TEST_F(Commands, QueuedNamesFollowWhatTheHostTakes)
{
    PostGameSpaceCommand(GameSpaceCommand("findtool", 500, ""));
    PostGameSpaceCommand(GameSpaceCommand("findtool", 300, ""), true);
    PostGameSpaceCommand(GameSpaceCommand("goback", 800, ""));
    TGameSpaceCommandQueue& queue = GameSpaceCommandQueue();
    // This takes out findtool@500; findtool@300 is still there, so the name counts as queued until
    // the second pop.
    queue.pop_front();
    EXPECT_TRUE(IsGameSpaceCommandQueued("findtool"));
    queue.pop_front();
    EXPECT_FALSE(IsGameSpaceCommandQueued("findtool"));
    EXPECT_TRUE(IsGameSpaceCommandQueued("goback"));
    // With no findtool left, an unforced post is accepted again, and it goes behind goback
    // although its delay is shorter.
    PostGameSpaceCommand(GameSpaceCommand("findtool", 100, ""));
    EXPECT_EQ(QueuedNames(), (std::vector<std::string>{"goback@800", "findtool@100"}));
    queue.clear();
    EXPECT_FALSE(IsGameSpaceCommandQueued("goback"));
    EXPECT_FALSE(IsGameSpaceCommandQueued("findtool"));
}

TEST_F(Commands, ImmediateWithoutHandlerLeavesNoTrace)
{
    // With no handler an immediate command is dropped, not kept for later. The fixture's handler
    // must stay empty too, which shows that it was really detached.
    SetGameSpaceCommandHandler(nullptr);
    PostGameSpaceCommand(GameSpaceCommand("dialog", 0, "intro"));
    EXPECT_TRUE(GameSpaceCommandQueue().empty());
    EXPECT_TRUE(handler.received.empty());
}

TEST_F(Commands, RecordDefaultsAndFlagEntries)
{
    const GameSpaceCommand plain;
    EXPECT_EQ(plain.number, -1);
    EXPECT_EQ(plain.delay, 0);
    EXPECT_EQ(plain.extra, nullptr);
    const GameSpaceCommand c("closeminigame", 150, "");
    EXPECT_EQ(c.name, "closeminigame");
    EXPECT_EQ(c.delay, 150);
    EXPECT_TRUE(c.text2.empty() && c.text3.empty());
    // The three fields become the command's name, delay and text, in that order.
    TFlagEntry flag{"lit", 2, "on"};
    const GameSpaceCommand f(flag);
    EXPECT_EQ(f.name, "lit");
    EXPECT_EQ(f.delay, 2);
    EXPECT_EQ(f.text, "on");
}

TEST_F(Commands, QueueStaysUntilExit)
{
    // The longer delay is posted first, so a queue sorted by delay would fail the comparison.
    PostGameSpaceCommand(GameSpaceCommand("goback", 800, ""));
    PostGameSpaceCommand(GameSpaceCommand("closepocket", 150, ""));
    EXPECT_EQ(QueuedNames(), (std::vector<std::string>{"goback@800", "closepocket@150"}));
    ClearGameSpaceCommands();
    EXPECT_TRUE(GameSpaceCommandQueue().empty());
    EXPECT_TRUE(BlockedCommandNames().empty());
}

} // namespace
