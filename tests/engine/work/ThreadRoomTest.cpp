// The room for threads the pids controller of the process's cgroups leaves,
// read from a tree of cgroup files of the test's own: "max" is no limit,
// each cgroup from the process's own up to the root counts, and the
// tightest binds; cgroup v2 (alone or beside v1) and a v1 "pids"
// hierarchy; what is not a number limits nothing.
#include "engine/work/ThreadRoom.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct PidsMaxCase
{
    const char* text;
    long value;
};

void PrintTo(const PidsMaxCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

const PidsMaxCase kPidsMaxCases[] = {
    {"max\n", -1}, {"max", -1}, {"5\n", 5}, {"  12 \n", 12}, {"0\n", 0},
    {"", -2},      {"-3\n", -2}, {"5x\n", -2}, {"maximum\n", -2}, {"99999999999999999999\n", -2},
};

class PidsMaxTest : public ::testing::TestWithParam<PidsMaxCase>
{
};

TEST_P(PidsMaxTest, ReadsANumberOrMax)
{
    EXPECT_EQ(PidsMaxValue(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, PidsMaxTest, ::testing::ValuesIn(kPidsMaxCases));

// One cgroup folder of the fake tree: its path under the mount, and its
// pids.max and pids.current (null: no such file).
struct CgroupFolder
{
    std::string path;
    const char* max;
    const char* current;
};

struct CgroupTreeCase
{
    const char* name;
    // The process's list of cgroups, as /proc/self/cgroup.
    const char* list;
    std::vector<CgroupFolder> folders;
    long left;
};

void PrintTo(const CgroupTreeCase& c, std::ostream* os)
{
    *os << c.name;
}

const CgroupTreeCase kCgroupTreeCases[] = {
    {"NoPidsController", "0::/\n", {}, -1},
    {"V2Max", "0::/user.slice/app\n", {{"user.slice", "max", "40"}, {"user.slice/app", "max", "7"}}, -1},
    {"V2OwnCgroupBinds", "0::/a/b\n", {{"a", "max", "10"}, {"a/b", "6", "2"}}, 4},
    {"V2TightestAncestorBinds", "0::/a/b/c\n", {{"a", "20", "17"}, {"a/b", "max", "5"}, {"a/b/c", "100", "5"}}, 3},
    {"V2FullIsNoRoom", "0::/a\n", {{"a", "5", "9"}}, 0},
    {"V2NoCurrentCountsNone", "0::/a\n", {{"a", "5", nullptr}}, 5},
    {"V2GarbageLimitsNothing", "0::/a\n", {{"a", "lots", "1"}}, -1},
    {"V2BesideV1", "1:name=systemd:/\n0::/s\n", {{"unified/s", "8", "3"}}, 5},
    {"V1Pids", "8:pids:/box\n4:memory:/m\n0::/\n", {{"pids", nullptr, "90"}, {"pids/box", "6", "1"}}, 5},
    {"V1PidsJoined", "3:cpu,pids:/box/in\n", {{"pids/box", "4", "2"}, {"pids/box/in", "max", "2"}}, 2},
    {"V1AndV2TheTighter", "8:pids:/box\n0::/s\n", {{"pids/box", "30", "1"}, {"s", "9", "1"}}, 8},
    {"PathOutsideTheViewReadsTheRoot", "0::/../../x\n", {{"", "6", "4"}, {"x", "1", "1"}}, 2},
    {"PathWithColons", "0::/a:b\n", {{"a:b", "3", "1"}}, 2},
    {"DamagedLines", "garbage\n::\n0\n0::/a\n", {{"a", "3", "0"}}, 3},
};

class CgroupRoomTest : public ::testing::TestWithParam<CgroupTreeCase>
{
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "rzcgroup-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        mRoot = templ;
    }
    void TearDown() override { RemoveTree(mRoot); }

    std::string mRoot;
};

void WriteCgroupFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
}

TEST_P(CgroupRoomTest, TheTightestLimitFromTheProcesssCgroupUpBinds)
{
    const CgroupTreeCase& c = GetParam();
    const std::string mount = mRoot + "/cgroup";
    fs::create_directories(mount);
    for (const CgroupFolder& folder : c.folders) {
        const std::string path = folder.path.empty() ? mount : mount + "/" + folder.path;
        fs::create_directories(path);
        if (folder.max)
            WriteCgroupFile(path + "/pids.max", std::string(folder.max) + "\n");
        if (folder.current)
            WriteCgroupFile(path + "/pids.current", std::string(folder.current) + "\n");
    }
    const std::string list = mRoot + "/cgroup-list";
    WriteCgroupFile(list, c.list);
    EXPECT_EQ(CgroupThreadsLeft(list, mount), c.left);
}

INSTANTIATE_TEST_SUITE_P(Trees, CgroupRoomTest, ::testing::ValuesIn(kCgroupTreeCases),
                         [](const ::testing::TestParamInfo<CgroupTreeCase>& info) { return std::string(info.param.name); });

TEST(CgroupRoom, NoListNoLimit)
{
    EXPECT_EQ(CgroupThreadsLeft("/nonexistent/cgroup", "/nonexistent/mount"), -1);
}

} // namespace
