// What the file layer does with hostile surroundings: FIFOs and other
// non-regular files in place of data, links planted where the game writes,
// a user folder that belongs to someone else, and missing or odd
// environment variables for the application-data folder.
#include "engine/files/BufferBin.h"
#include "engine/files/Files.h"
#include "engine/files/Log.h"
#include "engine/files/Platform.h"
#include "engine/motion/TrajectoryLibrary.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads the whole log from disk at each call, so the result is a snapshot: call it after the
// actions whose lines are wanted.
std::string LogOf(const TempDataHome& home)
{
    return ReadTextFile(home.UserFolder() + "/log.txt");
}

// Runs fn on a thread and waits for it with a generous bound. When it has
// not returned by then (it waits on the FIFO), the FIFO gets a writer, so
// the thread can end and the test fails instead of hanging.
bool ReturnsWithoutAWriter(const std::string& fifo, const std::function<void()>& fn)
{
    // The worker holds references to these locals and to fn, so it has to be joined before this
    // function returns.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread worker([&] {
        fn();
        // Setting the flag under the mutex keeps the waiter from testing it, finding false and
        // then sleeping through the notification.
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        done.notify_all();
    });
    bool inTime = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested before sleeping and after each wake-up, so a worker that ended
        // before the wait began still counts as in time, and a spurious wake-up does not.
        inTime = done.wait_for(lock, std::chrono::seconds(120), [&] { return finished; });
    }
    if (!inTime) {
        // The inner scope has released the mutex by now, which the worker needs to set finished.
        // Opening the write end completes a reader's blocked open, and closing it gives that
        // reader end of file instead of a wait for bytes.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd >= 0)
            ::close(fd);
    }
    worker.join();
    // Stays false when the worker ended only because of the writer above, so the caller's check
    // still fails.
    return inTime;
}

TEST(HostileFiles, NonRegularFilesAreRefusedWithoutWaiting)
{
    TempDataHome home;
    const std::string fifo = home.UserFolder() + "/trajectories.dat";
    // With no process at the write end, a plain blocking open for reading would wait here without
    // end.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(fs::create_directory(home.UserFolder() + "/folder.xml"));

    const struct
    {
        const char* name;
        std::function<bool()> read; // true when it read something
    } readers[] = {
        {"FileExists", [] { return FileExists("user:trajectories.dat"); }},
        {"TFile", [] { return TFile("user:trajectories.dat", "rb").IsOpen(); }},
        {"ReadWholeFile",
         [] {
             std::string bytes;
             return ReadWholeFile("user:trajectories.dat", bytes);
         }},
        {"TrajectoryLibrary", [] { return TrajectoryLibrary().Load("user:trajectories.dat"); }},
        {"SaveBuffer",
         [] {
             TBufferBin buffer;
             return buffer.Load("user:trajectories.dat", false, 0);
         }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.name);
        // Starts at the failing value, so the check below passes only if the reader itself
        // reported false. The join in the helper orders the worker's write before that check.
        bool read = true;
        EXPECT_TRUE(ReturnsWithoutAWriter(fifo, [&] { read = r.read(); })) << "waited on the FIFO";
        EXPECT_FALSE(read);
    }
    // Linux lets a folder be opened for reading, so a successful open alone would not show that
    // the path is a data file.
    EXPECT_FALSE(TFile("user:folder.xml", "rb").IsOpen());
    EXPECT_FALSE(FileExists("user:folder.xml"));
    const std::string log = LogOf(home);
    // The log names the path as the caller gave it, with its user: prefix, not the resolved one.
    EXPECT_NE(log.find("refused user:trajectories.dat: not a regular file\n"), std::string::npos) << log;
    EXPECT_NE(log.find("refused user:folder.xml: not a regular file\n"), std::string::npos) << log;
}

// Links planted where the game writes are never followed: the file they
// point at stays as it was.
TEST(HostileFiles, LinksInPlaceOfTheLogAndTheTemporarySaveAreNotFollowed)
{
    TempDataHome home;
    const std::string victim = home.Path() + "/victim.txt";
    ASSERT_TRUE(WriteTextFile(victim, "precious"));
    // create_symlink throws when the name is taken, so any log file there has to go first.
    fs::remove(home.UserFolder() + "/log.txt");
    fs::create_symlink(victim, home.UserFolder() + "/log.txt");
    // A save of settings.dat first writes to settings.dat.tmp, so this link stands just where the
    // bytes would land.
    fs::create_symlink(victim, home.UserFolder() + "/settings.dat.tmp");

    TPlatform::Instance()->MakeUserFolders(); // reopens the log
    TLog::Instance()->Printf("a line that must not reach the victim");
    TBufferBin buffer;
    buffer.WriteInt(7);
    EXPECT_FALSE(buffer.Save("user:settings.dat", true, kSaveCrcSeed));
    EXPECT_EQ(ReadTextFile(victim), "precious");
    // exists follows links: had the planted link been renamed into place, settings.dat would lead
    // to the victim and this would be true.
    EXPECT_FALSE(fs::exists(home.UserFolder() + "/settings.dat"));
}

// A failed save says so once on the terminal, without claiming a previous
// file was kept when there was none, and tells the listener.
TEST(HostileFiles, FailedSavesAreReportedHonestly)
{
    TempDataHome home;
    std::vector<std::string> told;
    // The listener refers to told and home on this stack, so it must be removed before the test
    // returns.
    SetSaveFailureListener([&](const SaveFailure& failure) {
        told.push_back(failure.path);
        // The cause goes with it: the folder written in and the error.
        EXPECT_EQ(failure.folder, home.UserFolder());
        EXPECT_EQ(failure.error, EISDIR);
    });
    // A folder under the temporary name makes opening it for writing fail with EISDIR, even for
    // root, whom permission bits would not stop.
    ASSERT_TRUE(fs::create_directory(home.UserFolder() + "/new.dat.tmp"));
    ASSERT_TRUE(fs::create_directory(home.UserFolder() + "/old.dat.tmp"));
    ASSERT_TRUE(WriteTextFile(home.UserFolder() + "/old.dat", "old"));
    TBufferBin buffer;
    buffer.WriteInt(7);
    EXPECT_FALSE(buffer.Save("user:new.dat", false, 0));
    EXPECT_FALSE(buffer.Save("user:old.dat", false, 0));
    // Removed before told is compared, so later saves can't reach the locals.
    SetSaveFailureListener(nullptr);
    EXPECT_EQ(told, (std::vector<std::string>{"user:new.dat", "user:old.dat"}));
    const std::string log = LogOf(home);
    // The two log endings differ only by whether the target existed beforehand: new.dat did not,
    // old.dat did.
    EXPECT_NE(log.find("user:new.dat (Is a directory); nothing was written\n"), std::string::npos) << log;
    EXPECT_NE(log.find("user:old.dat (Is a directory); the previous file is kept\n"), std::string::npos) << log;
    EXPECT_EQ(ReadTextFile(home.UserFolder() + "/old.dat"), "old");
}

// Sets or clears environment variables for one scope.
class ScopedEnv
{
public:
    // A null value clears the variable, while an empty string sets it to empty; the cases below
    // need both.
    ScopedEnv(const char* name, const char* value) : mName(name)
    {
        // The old value is copied because the pointer from getenv may not outlive the setenv or
        // unsetenv that follows.
        if (const char* old = std::getenv(name))
            mOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (mOld)
            setenv(mName.c_str(), mOld->c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName;
    // Empty optional means the variable was not set, so the destructor unsets it; a variable that
    // was set but empty is put back as empty.
    std::optional<std::string> mOld;
};

TEST(HostileFiles, AppDataFolderComesFromAbsolutePathsOnly)
{
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    // Copied at once, since getpwuid may reuse its storage at the next call.
    const std::string passwordHome = entry->pw_dir;
    const struct
    {
        const char* name;
        // Null leaves the variable unset. A path that is not absolute is passed over: with
        // "data/x" and "/home/p" the result is "/home/p/.local/share", and with "x" and "y" it is
        // the password entry's home plus "/.local/share".
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        {"Xdg", "/data/x", "/home/p", "/data/x"},
        {"XdgTrailingSlash", "/data/x/", "/home/p", "/data/x"},
        {"RelativeXdgIsIgnored", "data/x", "/home/p", "/home/p/.local/share"},
        {"RootXdgIsIgnored", "/", "/home/p", "/home/p/.local/share"},
        {"EmptyXdg", "", "/home/p", "/home/p/.local/share"},
        {"NoXdg", nullptr, "/home/p", "/home/p/.local/share"},
        {"NeitherSet", nullptr, nullptr, passwordHome + "/.local/share"},
        {"RelativeHome", nullptr, "home/p", passwordHome + "/.local/share"},
        {"RelativeBoth", "x", "y", passwordHome + "/.local/share"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(GetAppDataFolder(), c.expected);
        // rfind with position 0 can match only at the start, so this says the folder does not
        // begin with /tmp.
        EXPECT_EQ(GetAppDataFolder().rfind("/tmp", 0), std::string::npos);
    }
}

TEST(HostileFiles, AUserFolderThatIsNotThePlayersIsRefused)
{
    const struct
    {
        const char* name;
        // Called with a company path that does not exist yet, nor its parent; elsewhere exists and
        // is empty.
        std::function<void(const std::string& company, const std::string& elsewhere)> plant;
        bool needsRoot;
    } cases[] = {
        {"LinkedUserFolder",
         [](const std::string& company, const std::string& elsewhere) {
             fs::create_directories(company);
             // Here only the last component is a link; the next case links the component above it,
             // so both levels have to be checked.
             fs::create_symlink(elsewhere, company + "/Rizurude1");
         },
         false},
        {"LinkedCompanyFolder",
         [](const std::string& company, const std::string& elsewhere) {
             // Makes the parent alone, because the link itself has to take the company folder's
             // name.
             fs::create_directories(fs::path(company).parent_path());
             fs::create_symlink(elsewhere, company);
         },
         false},
        {"AnotherUsersFolder",
         [](const std::string& company, const std::string&) {
             fs::create_directories(company + "/Rizurude1");
             // Only the company folder changes owner. The folder inside still belongs to the
             // running user, so a check of the innermost folder alone would miss this case.
             ASSERT_EQ(::chown(company.c_str(), 65534, 65534), 0);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0)
            continue; // only root can give a folder away
        TempDataHome scratch;
        const std::string data = scratch.Path() + "/data";
        const std::string elsewhere = scratch.Path() + "/elsewhere";
        fs::create_directories(elsewhere);
        c.plant(data + "/Kestrune Games", elsewhere);
        // Declared after scratch and so destroyed first: the variable gets its earlier value back
        // before scratch is torn down.
        ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
        TPlatform* platform = TPlatform::Instance();
        platform->MakeUserFolders();
        // The refusal went to the log file still open, the scratch folder's.
        EXPECT_NE(LogOf(scratch).find("user folder " + data + "/Kestrune Games"), std::string::npos);
        EXPECT_EQ(platform->GetUserFolder(), "");
        // With no user folder, user: paths resolve to an empty string, which leaves the save below
        // without a target.
        EXPECT_EQ(ResolvePath("user:settings.dat"), "");
        TBufferBin buffer;
        buffer.WriteInt(1);
        EXPECT_FALSE(buffer.Save("user:settings.dat", true, kSaveCrcSeed));
        // For the linked cases this shows that not even a temporary file went through the link.
        EXPECT_TRUE(fs::is_empty(elsewhere));
        // Back to the scratch folder, which is the player's.
        setenv("XDG_DATA_HOME", scratch.Path().c_str(), 1);
        // The platform object is shared, so without this second call the refused, empty user
        // folder would carry over into the next case.
        platform->MakeUserFolders();
        EXPECT_EQ(platform->GetUserFolder(), scratch.UserFolder());
    }
}

TEST(HostileFiles, FolderNamesAreOneSafeComponent)
{
    TempDataHome home;
    const struct
    {
        // A std::string with its length, so that the last case keeps its zero byte: "nul", the
        // zero and "x" make 5. The length limit is tested on both sides: 64 letters pass, 65 do
        // not.
        std::string text;
        bool safe;
    } cases[] = {
        {"Rizurude1", true},
        {"My Game \xC3\xA9", true},
        {std::string(64, 'a'), true},
        {"", false},
        {".", false},
        {"..", false},
        {"../../../x", false},
        {"a/b", false},
        {"a\\b", false},
        {"/abs", false},
        {std::string(65, 'a'), false},
        {"tab\there", false},
        {std::string("nul\0x", 5), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // An accepted name comes back unchanged; a refused one is replaced whole by the fallback,
        // not cleaned up.
        EXPECT_EQ(SafeFolderName(c.text, "Rizurude1"), c.safe ? c.text : "Rizurude1");
    }
    EXPECT_NE(LogOf(home).find("refused folder name ../../../x, using Rizurude1\n"), std::string::npos);
}

} // namespace
