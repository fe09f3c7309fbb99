#pragma once
// The platform object: executable folder, folder names of the user folder,
// and the game window.
#include "engine/process/LinkOpener.h"
#include "engine/display/WindowPlace.h"
#include "engine/files/UserFolderFault.h"

#include <memory>
#include <string>

struct SDL_Window;

class TPlatform
{
public:
    TPlatform();
    ~TPlatform();
    TPlatform(const TPlatform&) = delete;
    TPlatform& operator=(const TPlatform&) = delete;

    // The one instance, created on first use.
    static TPlatform* Instance();
    static bool Exists();
    // Deletes the instance (shutdown).
    static void Destroy();

    // Changes to the executable's folder, remembers it and logs it.
    void SetWorkingDirectory();

    // Empty when no application-data folder is known.
    std::string GetCompanyFolder() const;
    // Empty when no application-data folder is known or the folder was
    // refused: then nothing is read from or written to it.
    std::string GetUserFolder() const;
    // Creates the company and the user folder. A folder that is a link, not
    // a folder or another user's, or one that can't be made, is refused
    // (logged); a file is written in the user folder and removed again, to
    // know that saves can be kept. Once the folders exist the log moves its
    // file into the user folder.
    void MakeUserFolders();
    // Makes the folders as MakeUserFolders does and takes the user folder for
    // this process alone while it runs: a lock on the folder itself, which
    // nothing put inside it can stand in the way of and which the system lets
    // go when the process ends, however it ends. When another running copy of
    // the game holds it, the folder is refused as in use (logged): nothing is
    // read from or written to it in this run. When no lock can be taken at
    // all, the folder is used unguarded (logged).
    void ClaimUserFolder();
    // Another running copy of the game holds the user folder.
    bool UserFolderInUse() const { return mUserFolderInUse; }
    // No lock could be taken on the user folder: a second copy of the game
    // would not be kept out.
    bool UserFolderUnguarded() const { return mUserFolderUnguarded; }
    // Why nothing can be saved in this run: the user folder was refused, or
    // a file could not be written in it (its files are still read then).
    // No fault when saves work, and none for a folder in use by another
    // copy (UserFolderInUse).
    const UserFolderFault& SaveFault() const { return mSaveFault; }
    // Creates the user folder and user folder/name; 0 when created, -1 when not.
    int MakeUserSubdir(const std::string& name);

    const std::string& ExecutableFolder() const { return mExecutableFolder; }
    const std::string& GameFolderName() const { return mGameFolderName; }
    const std::string& CompanyFolderName() const { return mCompanyFolderName; }
    void SetGameFolderName(const std::string& name) { mGameFolderName = name; }
    void SetCompanyFolderName(const std::string& name) { mCompanyFolderName = name; }

    SDL_Window* Window() const { return mWindow; }
    void SetWindow(SDL_Window* window)
    {
        mWindow = window;
        mWindowReturn = {};
    }
    // Switches the window between full screen (a real mode change) and
    // windowed at the given size. Back from full screen, the window goes
    // where it was before (its centre kept when its size changed); otherwise
    // it is centred, in the window manager's work area (its frame never
    // beyond it).
    void SetWindowMode(int width, int height, bool fullscreen);

    // The game's one page opener (engine/process/LinkOpener.h): the opening
    // under way lives as long as the platform object, whatever screen shows.
    TLinkOpener& LinkOpener() { return mLinkOpener; }

private:
    void PrepareUserFolders(bool claim);
    enum class Claim { Taken, InUse, NoLock };
    // Takes the lock of the user folder.
    Claim LockUserFolder(const std::string& folder);
    void ReleaseUserFolder();

    std::string mExecutableFolder;
    std::string mGameFolderName;
    std::string mCompanyFolderName;
    SDL_Window* mWindow = nullptr;
    WindowReturn mWindowReturn;
    bool mUserFolderRefused = false;
    bool mUserFolderInUse = false;
    bool mUserFolderUnguarded = false;
    UserFolderFault mSaveFault;
    int mLockFd = -1;
    TLinkOpener mLinkOpener;
};

// The user's application-data folder: $XDG_DATA_HOME when it is absolute,
// else $HOME/.local/share, else the home folder of the password database
// followed by /.local/share; empty when none is known. Never the root.
std::string GetAppDataFolder();
// The home folder the application-data folder lies in when it is taken from
// the home (no usable XDG_DATA_HOME); empty otherwise.
std::string AppDataHome();

// Longest folder name SafeFolderName accepts.
constexpr size_t kMaxFolderNameBytes = 64;
// text when it is one safe path component (not empty, not "." or "..", no
// separator or control character, at most kMaxFolderNameBytes); otherwise
// fallback, and the refusal is logged.
std::string SafeFolderName(const std::string& text, const std::string& fallback);

// Opens a document or address with the desktop's default handler
// ("xdg-open"); what came of it is learnt from the opening answered. The
// caller hands it to the platform's LinkOpener, which keeps one page opened
// at a time.
std::shared_ptr<TLinkOpening> ShellOpen(const std::string& text);

// Keeps the display awake (true) or lets the screen saver run again (false).
void SetKeepAwake(bool awake);
