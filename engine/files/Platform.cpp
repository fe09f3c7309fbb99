#include "engine/files/Platform.h"

#include "engine/files/Log.h"

#include <SDL.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
TPlatform* gPlatform = nullptr;

int MakeFolder(const std::string& path)
{
    if (path.empty())
        return -1;
    return mkdir(path.c_str(), 0755) == 0 ? 0 : -1;
}

// An absolute folder other than the root, or empty.
std::string UsableFolder(const char* path)
{
    if (!path || path[0] != '/')
        return std::string();
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder == "/" ? std::string() : folder;
}

// The home folder the password database gives the player.
std::string PasswordHome()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    struct passwd entry{};
    struct passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::string();
    return UsableFolder(found->pw_dir);
}

// The folder of path that could not be made, when the fault is the folder
// above it that can't be written (or entered); empty for any other fault.
std::string UnmadeFolder(const UserFolderFault& fault, const std::string& path)
{
    if (fault.kind != FolderFault::CantWrite && fault.kind != FolderFault::DiskFull)
        return std::string();
    const std::string above = fault.folder == "/" ? fault.folder : fault.folder + "/";
    if (path.size() <= above.size() || path.compare(0, above.size(), above) != 0)
        return std::string();
    const size_t end = path.find('/', above.size());
    return path.substr(0, end);
}

} // namespace

std::string SafeFolderName(const std::string& text, const std::string& fallback)
{
    bool safe = !text.empty() && text.size() <= kMaxFolderNameBytes && text != "." && text != "..";
    for (unsigned char c : text)
        safe = safe && c >= 0x20 && c != 0x7F && c != '/' && c != '\\';
    if (safe)
        return text;
    TLog::Instance()->Printf("refused folder name %s, using %s", text.c_str(), fallback.c_str());
    return fallback;
}

TPlatform::TPlatform()
{
    gPlatform = this;
}

TPlatform::~TPlatform()
{
    ReleaseUserFolder();
    if (gPlatform == this)
        gPlatform = nullptr;
}

TPlatform* TPlatform::Instance()
{
    if (!gPlatform)
        new TPlatform();
    return gPlatform;
}

bool TPlatform::Exists()
{
    return gPlatform != nullptr;
}

void TPlatform::Destroy()
{
    delete gPlatform;
}

void TPlatform::SetWorkingDirectory()
{
    std::string folder;
    if (char* base = SDL_GetBasePath()) {
        folder = base;
        SDL_free(base);
    }
    if (!folder.empty() && chdir(folder.c_str()) != 0)
        folder.clear();
    mExecutableFolder = folder;
    TLog::Instance()->Printf("Current Directory = %s", folder.c_str());
}

std::string GetAppDataFolder()
{
    // A relative XDG_DATA_HOME is invalid and ignored.
    const std::string folder = UsableFolder(std::getenv("XDG_DATA_HOME"));
    if (!folder.empty())
        return folder;
    const std::string home = AppDataHome();
    return home.empty() ? std::string() : home + "/.local/share";
}

std::string AppDataHome()
{
    if (!UsableFolder(std::getenv("XDG_DATA_HOME")).empty())
        return std::string();
    const std::string home = UsableFolder(std::getenv("HOME"));
    return home.empty() ? PasswordHome() : home;
}

std::string TPlatform::GetCompanyFolder() const
{
    const std::string appData = GetAppDataFolder();
    return appData.empty() ? std::string() : appData + "/" + mCompanyFolderName;
}

std::string TPlatform::GetUserFolder() const
{
    if (mUserFolderRefused)
        return std::string();
    const std::string company = GetCompanyFolder();
    return company.empty() ? std::string() : company + "/" + mGameFolderName;
}

void TPlatform::MakeUserFolders()
{
    PrepareUserFolders(false);
}

void TPlatform::ClaimUserFolder()
{
    PrepareUserFolders(true);
}

void TPlatform::PrepareUserFolders(bool claim)
{
    ReleaseUserFolder();
    mUserFolderRefused = false;
    mUserFolderInUse = false;
    mUserFolderUnguarded = false;
    mSaveFault = UserFolderFault{};
    const std::string company = GetCompanyFolder();
    const std::string user = GetUserFolder();
    TLog* log = TLog::Instance();
    if (user.empty()) {
        mSaveFault.kind = FolderFault::NoHome;
        log->Printf("no user folder: no home folder is known; nothing will be saved");
        log->UserFolderReady();
        return;
    }
    // A home folder is the system's to make, with the owner, rights and
    // first files it gives a user: where it is missing the game makes none,
    // and the player is told which.
    const std::string home = AppDataHome();
    struct stat homeInfo{};
    const int homeError = home.empty() || ::stat(home.c_str(), &homeInfo) == 0 ? 0 : errno;
    if (homeError == ENOENT || homeError == ENOTDIR) {
        mSaveFault = {FolderFault::HomeGone, user, homeError};
        mUserFolderRefused = true;
        log->Printf("user folder %s refused: its home folder %s doesn't exist; nothing will be saved", user.c_str(),
                    home.c_str());
        log->UserFolderReady();
        return;
    }
    // Someone else's folder, or a link planted in place of one, could have
    // the game write wherever that person chose: each is checked before
    // anything is made inside it.
    for (const std::string& folder : {company, user}) {
        mSaveFault = MakeFolderPath(folder);
        if (!mSaveFault.IsFault())
            mSaveFault = CheckOwnFolder(folder);
        if (mSaveFault.IsFault()) {
            mUserFolderRefused = true;
            // A folder on the way that could not be made is named, with the
            // one it was to be made in (the home folder, say), and not taken
            // for the user folder.
            const std::string unmade = UnmadeFolder(mSaveFault, folder);
            if (!unmade.empty())
                log->Printf("user folder %s refused: folder %s can't be made: %s %s; nothing will be saved",
                            user.c_str(), unmade.c_str(), mSaveFault.folder.c_str(),
                            DescribeFolderFault(mSaveFault).c_str());
            else
                log->Printf("user folder %s refused: %s; nothing will be saved", mSaveFault.folder.c_str(),
                            DescribeFolderFault(mSaveFault).c_str());
            log->UserFolderReady();
            return;
        }
    }
    // Two copies writing one folder would each write the list of players
    // they read at their start, and the one that quits last would drop the
    // players the other added: the second copy leaves it alone.
    if (claim) {
        switch (LockUserFolder(user)) {
        case Claim::Taken:
            break;
        case Claim::InUse:
            mUserFolderRefused = true;
            mUserFolderInUse = true;
            log->Printf("user folder %s is in use by another copy of the game; nothing will be saved", user.c_str());
            log->UserFolderReady();
            return;
        case Claim::NoLock:
            mUserFolderUnguarded = true;
            break;
        }
    }
    // A folder the player owns may still refuse every file (its mode, a
    // read-only or full disk): one is written to know before the player
    // is told that progress is kept. What the folder holds is still read.
    mSaveFault = TryWritingIn(user);
    if (mSaveFault.IsFault())
        log->Printf("user folder %s: %s; nothing will be saved", user.c_str(), DescribeFolderFault(mSaveFault).c_str());
    log->UserFolderReady();
}

TPlatform::Claim TPlatform::LockUserFolder(const std::string& folder)
{
    // The folder itself is locked, not a file inside it: nothing that stands
    // in the folder under any name (a folder, a link, a pipe, a file nobody
    // may open) is in the way of the lock. Opening a folder never waits. The
    // lock lives as long as this descriptor, which no program the game
    // starts inherits.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        int result = 0;
        do {
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result == 0) {
            mLockFd = fd;
            return Claim::Taken;
        }
        error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Claim::InUse;
    }
    TLog::Instance()->Printf("user folder %s can't be locked (%s); another copy of the game could write here too",
                             folder.c_str(), std::strerror(error));
    return Claim::NoLock;
}

void TPlatform::ReleaseUserFolder()
{
    if (mLockFd >= 0)
        ::close(mLockFd);
    mLockFd = -1;
}

int TPlatform::MakeUserSubdir(const std::string& name)
{
    const std::string user = GetUserFolder();
    if (user.empty())
        return -1;
    MakeFolderPath(user);
    return MakeFolder(user + "/" + name);
}

std::shared_ptr<TLinkOpening> ShellOpen(const std::string& text)
{
    // SDL_OpenURL answers success as soon as it has started a helper that
    // starts the opener: an opener that is missing or fails goes unseen.
    return TLinkOpening::Start(text);
}

void SetKeepAwake(bool awake)
{
    if (awake)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}
