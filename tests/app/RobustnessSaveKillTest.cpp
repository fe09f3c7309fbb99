// A save cut short by a kill must never cost the previous save: a child
// process saves in a loop and is killed at arbitrary moments; after each kill
// the file on disk loads with a good check value and holds one whole
// generation, and no leftover temporary files pile up beside it.
#include "engine/files/BufferBin.h"
#include "engine/files/Platform.h"
#include "game/Settings.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kKills = 30;
// Big enough that a save takes a while and a kill often lands inside one.
constexpr int kBigBytes = 4 << 20;

// Generation g: its number, then a block of kBigBytes bytes that all depend
// on g.
void FillBig(TBufferBin& buffer, int generation, int bytes = kBigBytes)
{
    std::vector<uint8_t> block(static_cast<size_t>(bytes));
    for (int i = 0; i < bytes; ++i)
        block[static_cast<size_t>(i)] = static_cast<uint8_t>((generation * 31 + i / 4096) & 0xFF);
    buffer.Clear();
    buffer.WriteInt(generation);
    buffer.WriteBytes(block);
}

// The generation a loaded big buffer holds whole; -1 when it is mixed.
int BigGeneration(TBufferBin& buffer, int bytes = kBigBytes)
{
    const int generation = buffer.ReadInt();
    std::vector<uint8_t> block;
    if (!buffer.ReadBytes(block) || block.size() != static_cast<size_t>(bytes) || !buffer.IsReadAtEnd())
        return -1;
    for (int i = 0; i < bytes; ++i) {
        if (block[static_cast<size_t>(i)] != ((generation * 31 + i / 4096) & 0xFF))
            return -1;
    }
    return generation;
}

struct KillCase
{
    const char* name;
    const char* file; // the saved file, inside the user folder
    // Runs in the child: saves generation after generation, never returns.
    std::function<void()> saveLoop;
    // Loads the file in the parent: the generation it holds, -1 when bad.
    std::function<int()> loadGeneration;
};

void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveKillTest : public ::testing::TestWithParam<KillCase>
{
};

TEST_P(SaveKillTest, KilledSaveKeepsTheLastGoodFile)
{
    const KillCase& c = GetParam();
    TempDataHome home;
    TPlatform::Instance()->MakeUserFolders();
    const std::string folder = home.UserFolder();
    const std::string target = folder + "/" + c.file;

    std::mt19937 random(20261214u);
    std::uniform_int_distribution<int> delayMs(0, 60);
    int survived = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            c.saveLoop();
            _exit(0);
        }
        if (kill == 0) {
            // Let the first child write at least one whole file, however
            // long a busy machine takes (the bound only stops a hang).
            for (int i = 0; i < 60000 && !fs::exists(target); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save loop ended on its own";

        if (!fs::exists(target)) {
            ADD_FAILURE() << "no file after kill " << kill;
            continue;
        }
        const int generation = c.loadGeneration();
        ASSERT_GE(generation, 0) << "kill " << kill << " left a damaged file";
        ++survived;

        // Besides the saved files, at most one temporary file per saved file
        // is left (the next save of that file takes it over).
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // (log.txt and the settings case's profile file "user1" belong.)
            if (entry.is_regular_file()) {
                EXPECT_TRUE(name == c.file || name == std::string(c.file) + ".tmp" || name == "log.txt" ||
                            name == "user1" || name == "user1.tmp")
                    << name << " piles up after kill " << kill;
            }
        }
    }
    EXPECT_EQ(survived, kKills);
}

// Two processes saving the same file at once (the game started twice): each
// save succeeds and a reader always finds one whole file, never a mix.
TEST(SaveTwoWriters, NeverMixTheirFiles)
{
    TempDataHome home;
    TPlatform::Instance()->MakeUserFolders();
    constexpr int kBytes = 64 << 10;
    constexpr int kSaves = 60;
    TBufferBin first;
    FillBig(first, 1, kBytes);
    ASSERT_TRUE(first.Save("user:big.dat", true, kSaveCrcSeed));

    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            TBufferBin buffer;
            int failed = 0;
            for (int i = 0; i < kSaves; ++i) {
                FillBig(buffer, 2 + w + 2 * i, kBytes);
                failed += buffer.Save("user:big.dat", true, kSaveCrcSeed) ? 0 : 1;
            }
            _exit(failed == 0 ? 0 : 1);
        }
    }
    int bad = 0;
    int running = 2;
    int exitCodes[2] = {-1, -1};
    for (int i = 0; i < 5000 && running > 0; ++i) {
        TBufferBin buffer;
        if (!buffer.Load("user:big.dat", true, kSaveCrcSeed) || BigGeneration(buffer, kBytes) < 0)
            ++bad;
        for (int w = 0; w < 2; ++w) {
            int status = 0;
            if (exitCodes[w] == -1 && waitpid(writers[w], &status, WNOHANG) == writers[w]) {
                exitCodes[w] = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                --running;
            }
        }
    }
    for (int w = 0; w < 2; ++w) {
        if (exitCodes[w] == -1) {
            int status = 0;
            waitpid(writers[w], &status, 0);
            exitCodes[w] = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }
        EXPECT_EQ(exitCodes[w], 0) << "writer " << w << " had saves fail";
    }
    EXPECT_EQ(bad, 0);
    TBufferBin last;
    ASSERT_TRUE(last.Load("user:big.dat", true, kSaveCrcSeed));
    EXPECT_GE(BigGeneration(last, kBytes), 2 * kSaves - 2);
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(home.UserFolder()))
        files += entry.is_regular_file() && entry.path().filename() != "log.txt" ? 1 : 0;
    EXPECT_LE(files, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveKillTest,
    ::testing::Values(
        KillCase{"BigBuffer", "big.dat",
                 [] {
                     TBufferBin buffer;
                     for (int generation = 1;; ++generation) {
                         FillBig(buffer, generation);
                         buffer.Save("user:big.dat", true, kSaveCrcSeed);
                     }
                 },
                 [] {
                     TBufferBin buffer;
                     if (!buffer.Load("user:big.dat", true, kSaveCrcSeed))
                         return -1;
                     return BigGeneration(buffer);
                 }},
        KillCase{"Settings", "settings.dat",
                 [] {
                     // Started as the game starts: the player saved by an
                     // earlier run is found, and made only the first time.
                     TSettings* settings = CreateSettings("mysettings");
                     if (!settings->LoadSettings() || settings->GetUserCount() == 0)
                         settings->AddUser("first");
                     for (int generation = 1;; ++generation) {
                         settings->RenameCurrentUser("player " + std::to_string(generation));
                         settings->SaveSettings();
                     }
                 },
                 [] {
                     TSettings* settings = CreateSettings("mysettings");
                     int generation = -1;
                     const std::string prefix = "player ";
                     if (settings->LoadSettings() && settings->GetUserCount() == 1) {
                         const std::string name = settings->GetUserName(0);
                         if (name == "first")
                             generation = 0;
                         else if (name.compare(0, prefix.size(), prefix) == 0)
                             generation = std::stoi(name.substr(prefix.size()));
                     }
                     FreeSettings();
                     return generation;
                 }}),
    [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

} // namespace
