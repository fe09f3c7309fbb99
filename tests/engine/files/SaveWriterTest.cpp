#include "engine/files/BufferBin.h"
#include "engine/files/Files.h"
#include "engine/files/SaveWriter.h"
#include "support/TestEnv.h"
#include "support/ThreadRefusal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A write function that records what it writes and can be held shut, so
// the test decides when the writer thread gets on.
class WriteRecorder
{
public:
    TSaveWriter::WriteFunction Function()
    {
        return [this](const std::string& target, const std::string&, const std::vector<uint8_t>& content) {
            std::unique_lock<std::mutex> lock(mMutex);
            mStarted.push_back(target);
            mChanged.notify_all();
            mChanged.wait(lock, [this] { return mOpen; });
            mWritten.push_back(target + "=" + std::string(content.begin(), content.end()));
            return true;
        };
    }
    void Close()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = false;
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mOpen = true;
        }
        mChanged.notify_all();
    }
    // Waits until the thread has begun n writes.
    void WaitStarted(size_t n)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [&] { return mStarted.size() >= n; });
    }
    std::vector<std::string> Written()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mWritten;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = true;
    std::vector<std::string> mStarted;
    std::vector<std::string> mWritten;
};

std::vector<uint8_t> Text(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

} // namespace

TEST(SaveWriterTest, WritesInOrderAndANewerStateReplacesAQueuedOne)
{
    WriteRecorder recorder;
    TSaveWriter writer(recorder.Function());
    // The thread is held inside its first write while the rest is queued.
    recorder.Close();
    writer.Queue("a", "a", Text("1"));
    recorder.WaitStarted(1);
    writer.Queue("b", "b", Text("1"));
    writer.Queue("c", "c", Text("1"));
    writer.Queue("b", "b", Text("2")); // replaces the waiting b, keeps its place
    writer.Queue("a", "a", Text("2")); // a is being written: queued after c
    writer.Queue("c", "c", Text("2"));
    recorder.Open();
    writer.Drain();
    EXPECT_EQ(recorder.Written(), (std::vector<std::string>{"a=1", "b=2", "c=2", "a=2"}));
    EXPECT_EQ(writer.WrittenCount(), 4);
}

TEST(SaveWriterTest, StoppingWritesEverythingQueuedFirst)
{
    WriteRecorder recorder;
    {
        TSaveWriter writer(recorder.Function());
        recorder.Close();
        writer.Queue("first", "first", Text("x"));
        recorder.WaitStarted(1);
        for (int i = 0; i < 20; ++i)
            writer.Queue("file" + std::to_string(i), "f", Text(std::to_string(i)));
        recorder.Open();
    } // quitting
    const std::vector<std::string> written = recorder.Written();
    ASSERT_EQ(written.size(), 21u);
    EXPECT_EQ(written.front(), "first=x");
    EXPECT_EQ(written.back(), "file19=19");
}

TEST(SaveWriterTest, CancelDropsAQueuedWriteAndWaitForSeesItDone)
{
    WriteRecorder recorder;
    TSaveWriter writer(recorder.Function());
    recorder.Close();
    writer.Queue("busy", "busy", Text("1"));
    recorder.WaitStarted(1);
    writer.Queue("gone", "gone", Text("1"));
    writer.Queue("kept", "kept", Text("1"));
    writer.Cancel("gone");
    recorder.Open();
    writer.WaitFor("kept");
    EXPECT_EQ(recorder.Written(), (std::vector<std::string>{"busy=1", "kept=1"}));
}

// What the quit's end watch reads: files outstanding while queued or under
// way, and after a mark the files whose save failed since, until a later
// save of the same file is written.
struct OutcomeCase
{
    const char* name;
    // The saves, in order: the name and whether the disk takes it.
    std::vector<std::pair<std::string, bool>> saves;
    std::vector<std::string> notWritten;
};

class SaveOutcomeTest : public ::testing::TestWithParam<OutcomeCase>
{
};

TEST_P(SaveOutcomeTest, NamesWhatWasNotWritten)
{
    const OutcomeCase& c = GetParam();
    WriteRecorder recorder;
    std::vector<std::pair<std::string, bool>> outcomes = c.saves;
    size_t next = 0;
    TSaveWriter writer([&](const std::string& target, const std::string& name, const std::vector<uint8_t>& content) {
        recorder.Function()(target, name, content);
        return outcomes[next++].second;
    });
    const uint64_t mark = SaveOutcomeMark();
    const uint64_t steps = SaveSteps();
    recorder.Close();
    for (const auto& save : c.saves) {
        writer.Queue("/target/" + save.first, save.first, Text("x"));
        recorder.WaitStarted(1);
        EXPECT_GE(SavesOutstanding(), 1);
        // A file still to write is not written.
        const std::vector<std::string> waiting = SavesNotWrittenSince(mark);
        EXPECT_NE(std::find(waiting.begin(), waiting.end(), save.first), waiting.end());
        recorder.Open();
        writer.Drain();
        recorder.Close();
    }
    recorder.Open();
    EXPECT_EQ(SavesOutstanding(), 0);
    EXPECT_EQ(SaveSteps() - steps, c.saves.size());
    EXPECT_EQ(SavesNotWrittenSince(mark), c.notWritten);
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveOutcomeTest,
                         ::testing::Values(OutcomeCase{"AllWritten", {{"a", true}, {"b", true}}, {}},
                                           OutcomeCase{"OneFailed", {{"a", true}, {"b", false}}, {"b"}},
                                           OutcomeCase{"FailedThenWritten", {{"a", false}, {"a", true}}, {}},
                                           OutcomeCase{"WrittenThenFailed", {{"a", true}, {"a", false}}, {"a"}}),
                         [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

class SaveWriterFileTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSaveWriter(); }
    void TearDown() override { StopSaveWriter(); }
    std::string UserPath(const std::string& name) const { return home.UserFolder() + "/" + name; }
    TempDataHome home;
};

TEST_F(SaveWriterFileTest, SavesGoThroughTheWriterAndReadsWaitForThem)
{
    ASSERT_NE(GetSaveWriter(), nullptr);
    const int before = GetSaveWriter()->WrittenCount();
    for (int i = 0; i < 50; ++i) {
        TBufferBin out;
        out.WriteInt(i);
        ASSERT_TRUE(out.Save("user:queued.dat", true, kSaveCrcSeed));
    }
    // A read of the file sees the newest state, whatever the thread has done.
    TBufferBin in;
    ASSERT_TRUE(in.Load("user:queued.dat", true, kSaveCrcSeed));
    EXPECT_EQ(in.ReadInt(), 49);
    EXPECT_GE(GetSaveWriter()->WrittenCount() - before, 1);
    EXPECT_FALSE(fs::exists(UserPath("queued.dat.tmp")));

    // A file deleted after its save was queued stays deleted.
    TBufferBin late;
    late.WriteInt(7);
    ASSERT_TRUE(late.Save("user:deleted.dat", false, 0));
    RemoveFile("user:deleted.dat");
    DrainSaves();
    EXPECT_FALSE(fs::exists(UserPath("deleted.dat")));
}

TEST_F(SaveWriterFileTest, FailedWriteIsLoggedAndKeepsThePreviousFile)
{
    TBufferBin first;
    first.WriteInt(1);
    ASSERT_TRUE(first.Save("user:keep.dat", true, kSaveCrcSeed));
    DrainSaves();
    const std::string before = ReadTextFile(UserPath("keep.dat"));
    ASSERT_FALSE(before.empty());

    // The temporary file can't be made: a folder stands in its place.
    fs::create_directory(UserPath("keep.dat.tmp"));
    TBufferBin second;
    second.WriteInt(2);
    EXPECT_TRUE(second.Save("user:keep.dat", true, kSaveCrcSeed)); // handed over
    DrainSaves();
    EXPECT_EQ(ReadTextFile(UserPath("keep.dat")), before);
    const std::string log = ReadTextFile(UserPath("log.txt"));
    EXPECT_NE(log.find("save failed: can't create a temporary file for user:keep.dat"), std::string::npos);

    // Once the way is clear the next save lands.
    fs::remove(UserPath("keep.dat.tmp"));
    TBufferBin third;
    third.WriteInt(3);
    ASSERT_TRUE(third.Save("user:keep.dat", true, kSaveCrcSeed));
    TBufferBin in;
    ASSERT_TRUE(in.Load("user:keep.dat", true, kSaveCrcSeed));
    EXPECT_EQ(in.ReadInt(), 3);
}

// Without a thread for the writer (the system has none to give), each file
// is written by the thread that hands it over before the hand-over returns:
// nothing waits for a thread that isn't there, and nothing is lost.
TEST(SaveWriterTest, WithoutItsThreadEachFileIsWrittenAsItIsHandedOver)
{
    TempDataHome home;
    WriteRecorder recorder;
    const int outstanding = SavesOutstanding();
    std::unique_ptr<TSaveWriter> writer;
    {
        const ThreadRefusal refused;
        writer = std::make_unique<TSaveWriter>(recorder.Function());
    }
    writer->Queue("a", "user:a", Text("1"));
    EXPECT_EQ(recorder.Written(), std::vector<std::string>({"a=1"}));
    writer->Queue("b", "user:b", Text("2"));
    writer->Queue("a", "user:a", Text("3"));
    EXPECT_EQ(recorder.Written(), std::vector<std::string>({"a=1", "b=2", "a=3"}));
    EXPECT_FALSE(writer->IsPending("a"));
    EXPECT_EQ(SavesOutstanding(), outstanding);
    writer->WaitFor("a");
    writer->Cancel("b");
    writer->Drain();
    EXPECT_EQ(writer->WrittenCount(), 3);
    writer.reset();
    EXPECT_NE(ReadTextFile(home.UserFolder() + "/log.txt").find("No thread for the save writer"), std::string::npos);
}

TEST_F(SaveWriterFileTest, WithoutTheWritersThreadASaveIsOnDiskWhenSaveReturns)
{
    StopSaveWriter();
    {
        const ThreadRefusal refused;
        StartSaveWriter();
    }
    for (int i = 0; i < 3; ++i) {
        TBufferBin out;
        out.WriteInt(i);
        ASSERT_TRUE(out.Save("user:at-once.dat", true, kSaveCrcSeed));
        EXPECT_FALSE(IsSavePending("user:at-once.dat"));
        // On disk already: the check value, then the number.
        const std::string bytes = ReadTextFile(UserPath("at-once.dat"));
        ASSERT_EQ(bytes.size(), 8u);
        EXPECT_EQ(bytes[4], static_cast<char>(i));
    }
    EXPECT_FALSE(fs::exists(UserPath("at-once.dat.tmp")));
}
