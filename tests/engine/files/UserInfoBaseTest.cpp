/*
 * Checks a profile object in memory and in its binary file: the key/value pairs and their
 * notifications, the bounded counter, saving, loading and damaged input, and last a timer read
 * from the same kind of buffer. The file tests either save a filled profile and inspect or damage
 * its bytes, or build a body by hand and put a correct check value on it, so that the load gets
 * past the check and reaches the fields. A subclass adds its own block behind the base data, which
 * shows how the load treats whatever follows the pairs.
 */
#include "engine/files/BufferBin.h"
#include "engine/app/Messages.h"
#include "engine/app/Timer.h"
#include "engine/files/UserInfoBase.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Bases that are deleted through base pointers.
static_assert(std::has_virtual_destructor_v<TBaseUserInfo>);
static_assert(std::has_virtual_destructor_v<TBaseUserInfoListener>);
static_assert(std::has_virtual_destructor_v<TMyMessageListener>);
static_assert(std::has_virtual_destructor_v<TTimerListener>);
static_assert(std::has_virtual_destructor_v<TMyMessage>);

// Turns each notification into a line of text, so one comparison covers the kind, the content and
// the order of the calls.
class EventLog : public TBaseUserInfoListener
{
public:
    void OnPairAdded(const std::string& key, const std::string& value) override
    {
        mEvents.push_back("add " + key + "=" + value);
    }
    void OnValueChanged(const std::string& key, const std::string& value) override
    {
        mEvents.push_back("set " + key + "=" + value);
    }
    std::vector<std::string> mEvents;
};

// Keeps the list order and any repeated keys, both of which the tests compare.
std::vector<std::string> PairsOf(const TBaseUserInfo& info)
{
    std::vector<std::string> out;
    for (const auto& p : info.mPairs)
        out.push_back(p.key + "=" + p.value);
    return out;
}

TEST(BaseUserInfoTest, DefaultsAndResetKeepTheListener)
{
    TBaseUserInfo info;
    EXPECT_EQ(info.mFlag, 0);
    EXPECT_FLOAT_EQ(info.mMusicLevel, 0.4f);
    EXPECT_FLOAT_EQ(info.mSoundLevel, 0.5f);
    EXPECT_FLOAT_EQ(info.mVoiceLevel, 0.5f);
    EXPECT_FLOAT_EQ(info.mFourthLevel, 0.5f);
    EXPECT_FALSE(info.mSecondFlag);
    EXPECT_EQ(info.mCounter, 0);
    EXPECT_TRUE(info.mPairs.empty());

    EventLog listener;
    info.mListener = &listener;
    info.AddPair("a", "1");
    info.SetFlag();
    info.mFourthLevel = 0.1f;
    info.mCounter = 7;
    info.Reset();
    EXPECT_TRUE(info.mPairs.empty());
    EXPECT_EQ(info.mFlag, 0);
    EXPECT_FLOAT_EQ(info.mFourthLevel, 0.5f);
    EXPECT_EQ(info.mCounter, 0);
    // The listener belongs to whoever set it and is not profile data, so a reset leaves it
    // connected.
    EXPECT_EQ(info.mListener, &listener);
}

TEST(BaseUserInfoTest, PairsAndNotifications)
{
    TBaseUserInfo info;
    EventLog listener;
    info.mListener = &listener;

    info.AddPair("tut", "1");
    info.AddPair("tut", "1"); // the same pair: nothing
    info.AddPair("tut", "2"); // another value: a second pair
    EXPECT_EQ(PairsOf(info), (std::vector<std::string>{"tut=1", "tut=2"}));

    info.SetValue("tut", "3"); // only the first changes
    info.SetValue("tut", "3"); // unchanged: no notification
    info.SetValue("new", "x"); // no pair yet: added
    EXPECT_EQ(PairsOf(info), (std::vector<std::string>{"tut=3", "tut=2", "new=x"}));
    // Six calls give four events: the repeated AddPair and the repeated SetValue are silent.
    EXPECT_EQ(listener.mEvents,
              (std::vector<std::string>{"add tut=1", "add tut=2", "set tut=3", "add new=x"}));

    EXPECT_TRUE(info.HasKey("tut"));
    EXPECT_FALSE(info.HasKey("Tut"));
    // This is the second pair with the key, so the search must not stop at the first match. The
    // value "1" below is gone because SetValue replaced it with "3".
    EXPECT_TRUE(info.HasValue("tut", "2"));
    EXPECT_FALSE(info.HasValue("tut", "1"));
    EXPECT_FALSE(info.HasValue("new", "X"));
}

// The key passed in lives inside mPairs. When the list grows and moves its elements, a reference
// to the old place dangles, so AddPair must not depend on it after that, not even for the
// notification.
TEST(BaseUserInfoTest, AddingAPairThatReferencesTheList)
{
    TBaseUserInfo info;
    EventLog listener;
    info.mListener = &listener;
    info.AddPair("k", "v");
    for (int i = 0; i < 20; ++i) // grows the list past its capacity
        info.AddPair(info.mPairs[0].key, std::to_string(i));
    // The first pair plus the values "0" to "19", all different, so none is dropped as a repeat.
    EXPECT_EQ(info.mPairs.size(), 21u);
    EXPECT_EQ(listener.mEvents.back(), "add k=19");
}

TEST(BaseUserInfoTest, CounterNeverGoesBelowZero)
{
    struct Case {
        int start, add, expected;
    };
    // Both ends are covered: 3 - 5 stops at 0, and 0x7FFFFFF0 + 100 would pass the largest int by
    // 85, so it stops at 0x7FFFFFFF.
    const Case cases[] = {
        {3, -5, 0}, {3, 4, 7}, {2, -2, 0}, {0, 0, 0}, {0x7FFFFFF0, 100, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        TBaseUserInfo info;
        info.mCounter = c.start;
        // The result is the amount asked for, not the change made: 3 with -5 returns -5 although
        // the counter drops by only 3.
        EXPECT_EQ(info.AddToCounter(c.add), c.add);
        EXPECT_EQ(info.mCounter, c.expected) << c.start << " + " << c.add;
    }
}

// A profile with its own block, as the game adds one.
class GameInfo : public TBaseUserInfo
{
public:
    // Must read in the order WriteOwn writes. The data carries no field names, so a swap would
    // take text bytes for the level.
    void ReadOwn(TBaseBuffer& b) override
    {
        mName = b.ReadString();
        mLevel = b.ReadInt();
    }
    void WriteOwn(TBaseBuffer& b) override
    {
        b.WriteString(mName);
        b.WriteInt(mLevel);
    }
    std::string mName;
    int mLevel = 0;
};

class ProfileFileTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so each has its own home. A "user:name" path
    // leads to the file of that name in its user folder.
    TempDataHome home;

    // Includes a pair with an empty value and one with an empty key, both of which must survive
    // the file. The fourth level is set although the file does not hold it, so a load that touched
    // it would show.
    static void Fill(TBaseUserInfo& info)
    {
        info.mMusicLevel = 0.4f;
        info.mVoiceLevel = 0.25f;
        info.mSoundLevel = 0.7f;
        info.mFourthLevel = 0.9f;
        info.mCounter = 12;
        info.SetFlag();
        info.mSecondFlag = true;
        info.AddPair("tutorial", "3");
        info.AddPair("room", "");
        info.AddPair("", "empty key");
    }

    // Writes a profile file with a correct check value around these bytes.
    static void WriteChecked(const std::string& path, const TBaseBuffer& body)
    {
        TBufferBin out;
        for (uint8_t b : body.Data())
            out.WriteByte(b);
        // Uses the seed that a profile load checks with; otherwise the file would be refused
        // before any field is read.
        ASSERT_TRUE(out.Save(path, true, kSaveCrcSeed));
    }

    // Writes the fields in file order up to the pair count; the caller appends the pairs. The
    // count must fit in two bytes.
    static TBufferBin Header(int pairs)
    {
        TBufferBin b;
        b.WriteInt(1000);
        b.WriteFloat(0.3f);
        b.WriteFloat(0.2f);
        b.WriteFloat(0.1f);
        b.WriteInt(5);
        b.WriteByte(1);
        b.WriteByte(1);
        // Low byte first: 60000 is 0xEA60 and becomes 0x60, 0xEA.
        b.WriteByte(pairs & 0xFF);
        b.WriteByte(pairs >> 8);
        return b;
    }
};

TEST_F(ProfileFileTest, RoundTripThroughARealFile)
{
    GameInfo saved;
    Fill(saved);
    saved.mName = "Ann";
    saved.mLevel = 42;
    ASSERT_TRUE(saved.Save("user:user1"));

    GameInfo loaded;
    // Differs from both the saved 0.9 and the default 0.5, so it shows that the load neither reads
    // nor resets this level.
    loaded.mFourthLevel = 0.2f;
    ASSERT_TRUE(loaded.Load("user:user1"));
    EXPECT_FLOAT_EQ(loaded.mMusicLevel, 0.4f);
    EXPECT_FLOAT_EQ(loaded.mVoiceLevel, 0.25f);
    EXPECT_FLOAT_EQ(loaded.mSoundLevel, 0.7f);
    EXPECT_FLOAT_EQ(loaded.mFourthLevel, 0.2f); // not stored
    EXPECT_EQ(loaded.mCounter, 12);
    EXPECT_EQ(loaded.mFlag, 1);
    EXPECT_TRUE(loaded.mSecondFlag);
    EXPECT_EQ(PairsOf(loaded), PairsOf(saved));
    EXPECT_EQ(loaded.mName, "Ann");
    EXPECT_EQ(loaded.mLevel, 42);
}

TEST_F(ProfileFileTest, FileLayout)
{
    TBaseUserInfo info;
    Fill(info);
    ASSERT_TRUE(info.Save("user:user2"));
    TBufferBin raw;
    // Loaded without the check, so the four bytes of the check value stay at the front of the
    // data.
    ASSERT_TRUE(raw.Load("user:user2", false, 0));
    const std::vector<uint8_t>& d = raw.Data();
    // Levels are stored as whole thousandths, low byte first: 0.7 becomes 700, which is 0x02BC. A
    // string is a two-byte length and then its bytes, with no terminator.
    const std::vector<uint8_t> head = {
        232, 3, 0, 0,     // version 1000
        0x90, 0x01, 0, 0, // music 400
        250, 0, 0, 0,     // voice 250
        0xBC, 0x02, 0, 0, // sound 700
        12, 0, 0, 0,      // counter
        1, 1,             // flag, second flag
        3, 0,             // three pairs
        8, 0, 't', 'u', 't', 'o', 'r', 'i', 'a', 'l', 1, 0, '3',
    };
    // Keeps the range below inside the data: 4 check bytes and 37 expected bytes need at least 41.
    ASSERT_GE(d.size(), 4 + head.size());
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 4, d.begin() + 4 + head.size()), head);
    // The check value covers the data after it.
    const uint32_t stored = d[0] | (d[1] << 8) | (d[2] << 16) | (uint32_t(d[3]) << 24);
    EXPECT_EQ(stored, Crc32(d.data() + 4, d.size() - 4, kSaveCrcSeed));
}

TEST_F(ProfileFileTest, MissingOrDamagedFileChangesNothing)
{
    TBaseUserInfo good;
    Fill(good);
    ASSERT_TRUE(good.Save("user:user3"));
    const std::string path = home.UserFolder() + "/user3";
    const std::string bytes = ReadTextFile(path);
    ASSERT_GT(bytes.size(), 30u);

    struct Damage {
        const char* what;
        std::string content;
    };
    std::string flipped = bytes;
    // Byte 20 is the low byte of the counter, after the check value and four 4-byte fields. The
    // flip turns 12 into 13, a plausible value that only the check can reject.
    flipped[20] ^= 0x01;
    std::string badCheck = bytes;
    badCheck[0] ^= 0x80;
    const Damage damages[] = {
        {"one data bit flipped", flipped},
        {"check value changed", badCheck},
        {"cut short", bytes.substr(0, bytes.size() - 3)},
        {"shorter than the check value", bytes.substr(0, 3)},
        {"empty", ""},
    };
    for (const Damage& d : damages) {
        ASSERT_TRUE(WriteTextFile(path, d.content));
        TBaseUserInfo info;
        // Values that a new profile would not have, so a load that cleared the object before
        // failing would be noticed.
        info.AddPair("kept", "yes");
        info.mCounter = 9;
        EXPECT_FALSE(info.Load("user:user3")) << d.what;
        EXPECT_EQ(PairsOf(info), std::vector<std::string>{"kept=yes"}) << d.what;
        EXPECT_EQ(info.mCounter, 9) << d.what;
        EXPECT_FLOAT_EQ(info.mMusicLevel, 0.4f) << d.what;
    }

    TBaseUserInfo info;
    EXPECT_FALSE(info.Load("user:nobody"));
}

// A profile with more than this build reads (from another build) is a good
// profile: its values are taken and the load counts.
TEST_F(ProfileFileTest, LeftoverBytesAreAGoodProfile)
{
    GameInfo saved;
    Fill(saved);
    saved.mName = "extra";
    ASSERT_TRUE(saved.Save("user:user4"));
    TBaseUserInfo base; // reads no own block
    // The own block left unread here is 11 bytes: a two-byte length, "extra" and a 4-byte level.
    EXPECT_TRUE(base.Load("user:user4"));
    EXPECT_EQ(base.mCounter, 12);
    EXPECT_EQ(base.mPairs.size(), 3u);
}

TEST_F(ProfileFileTest, ShortFileReadsMissingValuesAsZero)
{
    TBufferBin body;
    body.WriteInt(1000);
    body.WriteFloat(0.3f);
    body.WriteByte(0x10); // part of the voice level
    WriteChecked("user:user5", body);

    TBaseUserInfo info;
    info.AddPair("old", "1");
    EXPECT_TRUE(info.Load("user:user5"));
    EXPECT_FLOAT_EQ(info.mMusicLevel, 0.3f);
    // The missing upper bytes count as zero, so the lone 0x10 reads as 16 thousandths.
    EXPECT_FLOAT_EQ(info.mVoiceLevel, 0.016f);
    EXPECT_FLOAT_EQ(info.mSoundLevel, 0.0f);
    EXPECT_EQ(info.mCounter, 0);
    // The missing pair count reads as zero, and a load that succeeds replaces the old pairs
    // instead of adding to them.
    EXPECT_TRUE(info.mPairs.empty());
}

TEST_F(ProfileFileTest, PairCountBeyondTheDataStopsTheList)
{
    TBufferBin body = Header(60000);
    body.WriteString("a");
    body.WriteString("1");
    WriteChecked("user:user6", body);

    TBaseUserInfo info;
    info.Load("user:user6");
    // The list ends with the data; the other 59999 promised pairs do not appear as empty ones.
    EXPECT_EQ(PairsOf(info), std::vector<std::string>{"a=1"});
    EXPECT_EQ(info.mCounter, 5);
}

TEST_F(ProfileFileTest, StringRunningPastTheEndEndsTheRead)
{
    TBufferBin body = Header(2);
    body.WriteString("a");
    body.WriteString("1");
    body.WriteByte(200); // a key of 200 bytes that is not there
    body.WriteByte(0);
    body.WriteByte('x');
    WriteChecked("user:user7", body);

    GameInfo info;
    // Set beforehand so that the empty name below proves the own block was still read, not
    // skipped.
    info.mName = "before";
    EXPECT_TRUE(info.Load("user:user7"));
    EXPECT_EQ(PairsOf(info), std::vector<std::string>{"a=1"});
    EXPECT_EQ(info.mName, ""); // nothing after the broken string is misread
    EXPECT_EQ(info.mLevel, 0);
}

TEST_F(ProfileFileTest, NegativeCounterInAFileReadsAsZero)
{
    // Built by hand because Header always writes a counter of 5. The four zero bytes at the end
    // are the two flags and a pair count of 0.
    TBufferBin body;
    body.WriteInt(1000);
    body.WriteFloat(0.4f);
    body.WriteFloat(0.5f);
    body.WriteFloat(0.5f);
    body.WriteInt(-8);
    body.WriteByte(0);
    body.WriteByte(0);
    body.WriteByte(0);
    body.WriteByte(0);
    WriteChecked("user:user8", body);
    TBaseUserInfo info;
    EXPECT_TRUE(info.Load("user:user8"));
    EXPECT_EQ(info.mCounter, 0);
}

TEST_F(ProfileFileTest, ProfileThatCannotBeStoredKeepsThePreviousFile)
{
    TBaseUserInfo good;
    Fill(good);
    ASSERT_TRUE(good.Save("user:user9"));
    const std::string before = ReadTextFile(home.UserFolder() + "/user9");

    TBaseUserInfo tooLong;
    tooLong.AddPair("k", std::string(kMaxBufferString + 1, 'v'));
    EXPECT_FALSE(tooLong.Save("user:user9"));

    TBaseUserInfo tooMany;
    // The <= makes one pair more than the limit. They go straight into mPairs because AddPair
    // would ignore the repeats.
    for (size_t i = 0; i <= TBaseUserInfo::kMaxPairs; ++i)
        tooMany.mPairs.push_back(StatePair{"k", ""});
    EXPECT_FALSE(tooMany.Save("user:user9"));

    // Both refused saves must leave the earlier file byte for byte as it was.
    EXPECT_EQ(ReadTextFile(home.UserFolder() + "/user9"), before);
}

TEST_F(ProfileFileTest, SaveReportsAFolderThatCannotBeWritten)
{
    TBaseUserInfo info;
    // A file in the way of the folder the profile would go into.
    ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/blocked", "x"));
    EXPECT_FALSE(info.Save("user:blocked/user1"));
}

TEST(TimerLoadTest, ReadsDurationAndActiveFlag)
{
    struct Case {
        int millis;
        int active;
        float duration;
        bool expected;
    };
    // Milliseconds become seconds, 1500 giving 1.5, and any nonzero active byte, such as 7, counts
    // as true.
    const Case cases[] = {{1500, 1, 1.5f, true}, {250, 0, 0.25f, false}, {0, 7, 0.0f, true}};
    for (const Case& c : cases) {
        TBufferBin b;
        b.WriteInt(c.millis);
        b.WriteByte(c.active);
        TTimer t;
        t.mElapsed = 0.125f;
        // Load returns the active flag, not success: the 250 case returns false although its
        // duration was read.
        EXPECT_EQ(t.Load(b), c.expected);
        EXPECT_FLOAT_EQ(t.mDuration, c.duration);
        EXPECT_EQ(t.mActive, c.expected);
        EXPECT_FLOAT_EQ(t.mElapsed, 0.125f); // not stored
    }
}

} // namespace
