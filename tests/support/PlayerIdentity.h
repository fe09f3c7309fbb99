#pragma once
// Root is let into any file: where a file's permissions are what a test is
// about, the process acts as an ordinary player meanwhile (when the tests run
// as root; otherwise it is one already).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// The ordinary user the tests act as when they run as root.
constexpr uid_t kPlayerUid = 65534;
constexpr gid_t kPlayerGid = 65534;

class PlayerIdentity
{
public:
    PlayerIdentity() = default;
    ~PlayerIdentity() { BecomeRootAgain(); }
    PlayerIdentity(const PlayerIdentity&) = delete;
    PlayerIdentity& operator=(const PlayerIdentity&) = delete;

    // From here on this process acts as the player.
    void BecomePlayer()
    {
        if (geteuid() != 0)
            return;
        ASSERT_EQ(setegid(kPlayerGid), 0);
        ASSERT_EQ(seteuid(kPlayerUid), 0);
        mWasRoot = true;
        // A changed user makes the process undumpable, which would keep the
        // leak checker from looking at it.
        prctl(PR_SET_DUMPABLE, 1);
    }

    void BecomeRootAgain()
    {
        if (!mWasRoot)
            return;
        EXPECT_EQ(seteuid(0), 0);
        EXPECT_EQ(setegid(0), 0);
        prctl(PR_SET_DUMPABLE, 1);
        mWasRoot = false;
    }

    // The process was root and acts as the player now.
    bool ActsAsPlayer() const { return mWasRoot; }

    // Gives a folder and everything in it to the player (as root; nothing
    // to do otherwise). Links are given, not what they point at.
    static void GiveToPlayer(const std::string& folder) { GiveTo(folder, kPlayerUid, kPlayerGid); }
    // The same for any user.
    static void GiveTo(const std::string& folder, uid_t user, gid_t group)
    {
        if (geteuid() != 0)
            return;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            ASSERT_EQ(lchown(entry.path().c_str(), user, group), 0) << entry.path();
        ASSERT_EQ(lchown(folder.c_str(), user, group), 0);
    }

private:
    bool mWasRoot = false;
};
