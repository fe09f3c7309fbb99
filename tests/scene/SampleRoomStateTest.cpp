// Every shipped room played for a while in the room host with scripted
// presses (real SDL events through the host's frame loop), saved, restored
// into a fresh host and saved again: the same bytes, and the restored host
// accepts its own file.
#include "roomhost/RoomHost.h"
#include "roomhost/RoomHostDriver.h"

#include "support/RoomFiles.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SampleRoomState : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(mFolder.EnterSourceTree()); }
    void TearDown() override { mFolder.Leave(); }

    HostWorkFolder mFolder;
};

TEST_P(SampleRoomState, PlayedSavedRestoredAndSavedAgainIsTheSame)
{
    const std::string first = mFolder.Home().Path() + "/first.state";
    const std::string second = mFolder.Home().Path() + "/second.state";
    {
        RoomHost host;
        ASSERT_TRUE(host.Open(false));
        ASSERT_TRUE(host.LoadRoom(GetParam()));
        RoomHostDriver drive(host);
        // Presses over a grid of the screen, each followed by six frames.
        for (int i = 0; i < 24; ++i)
            ASSERT_NO_FATAL_FAILURE(drive.Click(120 + (i % 6) * 220, 110 + (i / 6) * 170, 6));
        ASSERT_TRUE(host.SaveStateFile(first));
    }
    {
        RoomHost host;
        ASSERT_TRUE(host.Open(false));
        ASSERT_TRUE(host.LoadRoom(GetParam()));
        ASSERT_TRUE(host.LoadStateFile(first)) << "the host refused its own file";
        ASSERT_TRUE(host.SaveStateFile(second));
    }
    const std::vector<char> a = FileBytes(first);
    const std::vector<char> b = FileBytes(second);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << GetParam() << ": " << a.size() << " bytes saved, " << b.size() << " after a restore";
}

std::string SampleRoomName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name;
    for (char c : info.param)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Rooms, SampleRoomState, ::testing::ValuesIn(RoomFiles()), SampleRoomName);

} // namespace
