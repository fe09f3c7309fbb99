/*
 * Pins down the byte layout of the save buffers and what happens when data is too long, cut short
 * or damaged. Values are appended at a write position and taken from a separate read position,
 * both counted in bits, so a buffer can be written and then read back in the same order. A failed
 * write makes a later Save refuse, and a failed read shows in ReadFailed, which Clear resets. The
 * file tests work in a temporary user folder, saving with a check value in front of the data and
 * loading the file whole, damaged or missing.
 */
#include "engine/files/BufferBin.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct CrcCase { const char* text; uint32_t seed; uint32_t expected; };
class CrcTest : public ::testing::TestWithParam<CrcCase> {};
TEST_P(CrcTest, MatchesKnownVectors)
{
    const CrcCase& c = GetParam();
    TBaseBuffer buffer;
    // The loop stops at the terminating zero, so the empty text leaves the buffer empty.
    for (const char* p = c.text; *p; ++p)
        buffer.WriteByte(*p);
    EXPECT_EQ(buffer.Crc(c.seed), c.expected) << c.text;
}
INSTANTIATE_TEST_SUITE_P(Vectors, CrcTest, ::testing::Values(
    CrcCase{"123456789", 0xFFFFFFFFu, 0x0376E6E7u},  // the published check value
    CrcCase{"123456789", 0u, 0x89A1897Fu},
    CrcCase{"123456789", kSaveCrcSeed, 0x50CA7C30u},
    CrcCase{"a", 0xFFFFFFFFu, 0xE66C6494u},
    CrcCase{"", 0xFFFFFFFFu, 0u},                     // empty: 0 whatever the seed
    CrcCase{"", kSaveCrcSeed, 0u}));

TEST(BaseBufferTest, IntegersAreLittleEndianAndReadsPastEndGiveZero)
{
    TBaseBuffer buffer;
    buffer.WriteInt(0x01020304);
    buffer.WriteInt(-2);
    // The low byte of 0x1FF is stored, the rest is dropped.
    buffer.WriteByte(0x1FF);
    EXPECT_EQ(buffer.Data(), (std::vector<uint8_t>{4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Two 4-byte integers and one byte make 9 bytes, or 72 bits.
    EXPECT_EQ(buffer.HighWaterBits(), 72);
    EXPECT_EQ(buffer.WritePosition(), 72);
    EXPECT_EQ(buffer.ReadInt(), 0x01020304);
    EXPECT_EQ(buffer.ReadInt(), -2);
    EXPECT_EQ(buffer.ReadByte(), 0xFF);
    // Reading exactly to the end isn't a failure. The next read finds no bytes, gives 0, stays at
    // bit 72 and sets the flag.
    EXPECT_FALSE(buffer.ReadFailed());
    EXPECT_TRUE(buffer.IsReadAtEnd());
    EXPECT_EQ(buffer.ReadInt(), 0);
    EXPECT_EQ(buffer.ReadPosition(), 72);
    EXPECT_TRUE(buffer.ReadFailed());
    buffer.Clear();
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.HighWaterBits(), 0);
    EXPECT_FALSE(buffer.ReadFailed());
}

struct FloatCase { float value; int32_t stored; float readBack; };
class FloatStoreTest : public ::testing::TestWithParam<FloatCase> {};
TEST_P(FloatStoreTest, StoresRoundedThousandths)
{
    const FloatCase& c = GetParam();
    TBaseBuffer buffer;
    buffer.WriteFloat(c.value);
    EXPECT_EQ(buffer.ReadInt(), c.stored) << c.value;
    // ReadInt has used up the first buffer, so the float is read from a second one.
    TBaseBuffer again;
    again.WriteFloat(c.value);
    EXPECT_FLOAT_EQ(again.ReadFloat(), c.readBack);
}
INSTANTIATE_TEST_SUITE_P(Cases, FloatStoreTest, ::testing::Values(
    FloatCase{0.5f, 500, 0.5f}, FloatCase{-1.25f, -1250, -1.25f}, FloatCase{0.7f, 700, 0.7f},
    FloatCase{0.4f, 400, 0.4f}, FloatCase{0.0004f, 0, 0.0f}, FloatCase{0.0006f, 1, 0.001f},
    FloatCase{-0.0006f, -1, -0.001f}, FloatCase{1e12f, 2147483647, 2147483.647f},
    FloatCase{-1e12f, -2147483647 - 1, -2147483.648f}));

TEST(FloatStoreTest, SurvivesRepeatedRounds)
{
    // 0.7f lies just below 0.7, so cutting instead of rounding could lose a thousandth on every
    // save; fifty rounds would make such a drift plain.
    for (float start : {0.7f, 0.1f, 0.3f, 1.9f, -0.7f, 123.456f}) {
        float value = start;
        for (int round = 0; round < 50; ++round) {
            TBaseBuffer buffer;
            buffer.WriteFloat(value);
            value = buffer.ReadFloat();
        }
        EXPECT_FLOAT_EQ(value, start);
    }
}

TEST(StringStoreTest, RoundTripsUpToFifteenBitLengths)
{
    for (size_t length : {size_t(0), size_t(1), size_t(300), size_t(32767)}) {
        TBaseBuffer buffer;
        const std::string text(length, 'q');
        ASSERT_TRUE(buffer.WriteString(text));
        // The integer after the text shows that reading stops right where the text ends.
        buffer.WriteInt(77);
        EXPECT_EQ(buffer.Size(), length + 2 + 4);
        EXPECT_EQ(buffer.ReadString(), text) << length;
        EXPECT_EQ(buffer.ReadInt(), 77);
        EXPECT_FALSE(buffer.ReadFailed());
    }
}

TEST(StringStoreTest, TooLongIsRefusedNotCut)
{
    // A stored length of 0x8000 or more reads back as the empty text, so
    // such a string is never written.
    for (size_t length : {size_t(32768), size_t(40000), size_t(65536)}) {
        TBaseBuffer buffer;
        buffer.WriteInt(1);
        // In 16 bits a length of 65536 would wrap to 0, and the text would pass for an empty one.
        EXPECT_FALSE(buffer.WriteString(std::string(length, 'x'))) << length;
        // Neither the length nor a part of the text was added: only the 4 bytes of the integer
        // remain.
        EXPECT_EQ(buffer.Size(), 4u);
        EXPECT_TRUE(buffer.WriteFailed());
    }
}

TEST(StringStoreTest, LengthOf0x8000OrMoreReadsAsTheEmptyText)
{
    for (int high : {0x80, 0x9C, 0xFF}) {
        TBaseBuffer buffer;
        // The length is stored low byte first, so 0x40 and 0x80 make 0x8040.
        buffer.WriteByte(0x40);
        buffer.WriteByte(high);
        for (int i = 0; i < 3; ++i)
            buffer.WriteByte('a');
        EXPECT_EQ(buffer.ReadString(), "") << high;
        // Only the length was taken: the next field follows it.
        EXPECT_EQ(buffer.ReadByte(), 'a');
    }
}

TEST(StringStoreTest, LengthPastEndFailsAndLaterFieldsReadZero)
{
    TBaseBuffer buffer;
    buffer.WriteByte(10); // length 10, but only three bytes follow
    buffer.WriteByte(0);
    buffer.WriteByte('a');
    buffer.WriteByte('b');
    buffer.WriteByte(5);
    EXPECT_EQ(buffer.ReadString(), "");
    EXPECT_TRUE(buffer.ReadFailed());
    // The 'a' is still in the buffer, but the failed string moved reading to the end, so later
    // fields aren't taken from the middle of broken data.
    EXPECT_EQ(buffer.ReadByte(), 0);
    EXPECT_TRUE(buffer.IsReadAtEnd());

    TBaseBuffer oneByte;
    // A single byte is too short even for the 2-byte length.
    oneByte.WriteByte(3);
    EXPECT_EQ(oneByte.ReadString(), "");
    EXPECT_TRUE(oneByte.ReadFailed());
}

TEST(NestedBufferTest, ReadsFromItsStartAndChecksBlocks)
{
    TBufferBin inner;
    inner.WriteInt(42);
    ASSERT_TRUE(inner.WriteString("hi"));
    TBufferBin outer;
    outer.WriteBool(true);
    outer.WriteBuffer(inner);
    outer.WriteInt(9);
    // bool, 4-byte length, 8 bytes, 4-byte check value, int
    ASSERT_EQ(outer.Size(), 1u + 4 + 8 + 4 + 4);
    // A nested block is checked with seed 0. Its check value starts at 1 + 4 + 8 = 13, low byte
    // first.
    const uint32_t check = inner.Crc(0);
    EXPECT_EQ(outer.Data()[13], check & 0xFF);

    EXPECT_TRUE(outer.ReadBool());
    TBufferBin read;
    read.WriteInt(1234); // replaced
    ASSERT_TRUE(outer.ReadBuffer(read));
    EXPECT_EQ(read.ReadInt(), 42);
    EXPECT_EQ(read.ReadString(), "hi");
    EXPECT_TRUE(read.IsReadAtEnd());
    EXPECT_EQ(read.HighWaterBits(), 64);
    EXPECT_EQ(outer.ReadInt(), 9);

    TBufferBin self;
    self.WriteByte(1);
    // A buffer written into itself stores its contents as they were before the call: the block
    // holds the one byte, not the length added in front of it.
    self.WriteBuffer(self);
    EXPECT_EQ(self.Size(), 1u + 4 + 1 + 4);
}

TEST(NestedBufferTest, BlockPastEndFails)
{
    TBufferBin outer;
    // Announces a block of 100 bytes, though only 4 follow.
    outer.WriteInt(100);
    outer.WriteInt(5);
    TBufferBin read;
    read.WriteInt(1);
    EXPECT_FALSE(outer.ReadBuffer(read));
    // A failed read empties the target, so its old integer can't be mistaken for loaded data.
    EXPECT_EQ(read.Size(), 0u);
    EXPECT_TRUE(outer.ReadFailed());

    std::vector<uint8_t> bytes{1, 2};
    TBaseBuffer block;
    block.WriteBytes(std::vector<uint8_t>{7, 8, 9});
    // The size comes from the stored block, so the vector of two bytes ends up with three.
    ASSERT_TRUE(block.ReadBytes(bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_FALSE(block.ReadBytes(bytes));
    EXPECT_TRUE(bytes.empty());
}

class SaveFileTest : public ::testing::Test
{
protected:
    std::string UserPath(const std::string& name) const { return home.UserFolder() + "/" + name; }
    static std::string Bytes(const std::string& path) { return ReadTextFile(path); }
    size_t FilesInUserFolder() const
    {
        size_t n = 0;
        // Counts folders as well as files, without descending into them, and leaves out log.txt so
        // that it doesn't upset the expected numbers.
        for (const auto& entry : fs::directory_iterator(home.UserFolder()))
            n += entry.path().filename() != "log.txt";
        return n;
    }
    TempDataHome home;
};

TEST_F(SaveFileTest, CheckedRoundTripAndRawView)
{
    TBufferBin out;
    out.WriteInt(1000);
    out.WriteFloat(0.7f);
    ASSERT_TRUE(out.WriteString("Привет"));
    ASSERT_TRUE(out.Save("user:p.dat", true, kSaveCrcSeed));
    EXPECT_EQ(FilesInUserFolder(), 1u); // no temporary left behind

    const std::string file = Bytes(UserPath("p.dat"));
    // The file is the 4-byte check value, low byte first, followed by the buffer's own bytes.
    ASSERT_EQ(file.size(), out.Size() + 4);
    const uint32_t crc = out.Crc(kSaveCrcSeed);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<uint8_t>(file[static_cast<size_t>(i)]), (crc >> (8 * i)) & 0xFF);

    TBufferBin in;
    ASSERT_TRUE(in.Load("user:p.dat", true, kSaveCrcSeed));
    EXPECT_FALSE(in.Error());
    // Loading strips the check value, so reading starts at the data itself.
    EXPECT_EQ(in.ReadPosition(), 0);
    EXPECT_EQ(in.HighWaterBits(), static_cast<int>(out.Size() * 8));
    EXPECT_EQ(in.ReadInt(), 1000);
    EXPECT_FLOAT_EQ(in.ReadFloat(), 0.7f);
    EXPECT_EQ(in.ReadString(), "Привет");
    EXPECT_TRUE(in.IsReadAtEnd());

    EXPECT_FALSE(TBufferBin().Load("user:p.dat", true, kSaveCrcSeed + 1)); // another program's seed

    // Loaded without checking, the check value stays in the buffer as its first integer.
    TBufferBin raw;
    ASSERT_TRUE(raw.Load("user:p.dat", false, 0));
    EXPECT_EQ(static_cast<uint32_t>(raw.ReadInt()), crc);
    EXPECT_EQ(raw.ReadInt(), 1000);
}

// One kind of damage; -1 turns truncateTo or flipAt off. Load fails in each case, but error tells
// them apart: a file that is there and broken is an error, a missing one isn't.
struct DamageCase { const char* name; int truncateTo; int flipAt; bool missing; bool error; };
// WithParamInterface is used because TestWithParam would bring in a second testing::Test base
// beside the one from SaveFileTest.
class DamagedFileTest : public SaveFileTest, public ::testing::WithParamInterface<DamageCase> {};
TEST_P(DamagedFileTest, IsRejected)
{
    const DamageCase& c = GetParam();
    TBufferBin out;
    out.WriteInt(123456);
    ASSERT_TRUE(out.WriteString("abc"));
    ASSERT_TRUE(out.Save("user:d.dat", true, kSaveCrcSeed));
    // The file holds 4 check bytes and 9 of data: 4 for the integer, 2 + 3 for the text. A flip at
    // 1 hits the check value, one at 6 the integer, and cutting to 7 leaves 3 bytes of data.
    std::string file = Bytes(UserPath("d.dat"));
    if (c.flipAt >= 0)
        file[static_cast<size_t>(c.flipAt)] ^= 0x40;
    if (c.truncateTo >= 0)
        file.resize(static_cast<size_t>(c.truncateTo));
    ASSERT_TRUE(WriteTextFile(UserPath("d.dat"), file));
    if (c.missing)
        fs::remove(UserPath("d.dat"));

    TBufferBin in;
    // Old content that a failed load must clear away, not leave in place.
    in.WriteInt(5);
    EXPECT_FALSE(in.Load("user:d.dat", true, kSaveCrcSeed)) << c.name;
    EXPECT_EQ(in.Error(), c.error) << c.name;
    EXPECT_EQ(in.Size(), 0u) << c.name;
    EXPECT_EQ(in.ReadInt(), 0);
    // Another program's seed fails the check of an intact file too.
    if (!c.missing && c.flipAt < 0 && c.truncateTo < 0) {
        EXPECT_FALSE(in.Load("user:d.dat", true, 0));
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, DamagedFileTest, ::testing::Values(
    DamageCase{"check value changed", -1, 1, false, true},
    DamageCase{"data changed", -1, 6, false, true},
    DamageCase{"truncated data", 7, -1, false, true},
    DamageCase{"shorter than check value", 3, -1, false, true},
    DamageCase{"empty file", 0, -1, false, true},
    DamageCase{"missing file", -1, -1, true, false}));

TEST_F(SaveFileTest, FailedSaveKeepsThePreviousFile)
{
    TBufferBin first;
    first.WriteInt(1);
    ASSERT_TRUE(first.Save("user:keep.dat", true, kSaveCrcSeed));
    const std::string before = Bytes(UserPath("keep.dat"));

    TBufferBin refused;
    refused.WriteInt(2);
    // The refused string marks the buffer as failed, so Save leaves the old file alone instead of
    // storing data that lacks the text.
    EXPECT_FALSE(refused.WriteString(std::string(70000, 'z')));
    EXPECT_FALSE(refused.Save("user:keep.dat", true, kSaveCrcSeed));
    EXPECT_EQ(Bytes(UserPath("keep.dat")), before);

    // The target can't be replaced (a folder stands in its place).
    fs::create_directory(UserPath("taken.dat"));
    // A file inside keeps the folder from being removed as an empty one, and shows afterwards that
    // its contents were left alone.
    ASSERT_TRUE(WriteTextFile(UserPath("taken.dat/inside"), "x"));
    TBufferBin blocked;
    blocked.WriteInt(3);
    EXPECT_FALSE(blocked.Save("user:taken.dat", true, kSaveCrcSeed));
    EXPECT_EQ(ReadTextFile(UserPath("taken.dat/inside")), "x");

    // Missing folder and unsafe names can't be written.
    EXPECT_FALSE(blocked.Save("user:nofolder/x.dat", true, kSaveCrcSeed));
    EXPECT_FALSE(blocked.Save("user:../escape.dat", true, kSaveCrcSeed));
    EXPECT_EQ(FilesInUserFolder(), 2u); // keep.dat and taken.dat only
}

TEST_F(SaveFileTest, SaveReplacesAndEmptyBufferWritesCheckOnly)
{
    TBufferBin a;
    a.WriteInt(1);
    a.WriteInt(2);
    // Writes 8 bytes without a check value, longer than the file that replaces it, so leftovers
    // would show.
    ASSERT_TRUE(a.Save("user:r.dat", false, 0));
    TBufferBin b;
    ASSERT_TRUE(b.Save("user:r.dat", true, kSaveCrcSeed));
    // The check value of an empty buffer is 0, hence four zero bytes and nothing after them.
    EXPECT_EQ(Bytes(UserPath("r.dat")), std::string(4, '\0'));
    TBufferBin in;
    // A lone check value is a valid empty save, unlike a file of 0 bytes, which is rejected as an
    // error.
    EXPECT_TRUE(in.Load("user:r.dat", true, kSaveCrcSeed));
    EXPECT_EQ(in.Size(), 0u);
}

} // namespace
