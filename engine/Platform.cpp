/*
 * Holds the platform singleton and the folder work around it: the working directory is moved to
 * the executable's folder, and user folders are built as data folder, company folder, game folder.
 * Opening links and the screen saver go through SDL.
 */
#include "engine/Platform.h"

#include "engine/Log.h"

#include <SDL.h>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
TPlatform* gPlatform = nullptr;

int MakeFolder(const std::string& path)
{
    if (path.empty())
        return -1;
    // A folder that already exists also gives -1, as mkdir then fails with EEXIST.
    return mkdir(path.c_str(), 0755) == 0 ? 0 : -1;
}

// Creates every missing folder of path (like mkdir -p); failures are ignored.
void MakeFolders(const std::string& path)
{
    // Starting at 1 skips the leading slash: "/a/b" makes "/a", then "/a/b".
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/')
            MakeFolder(path.substr(0, i));
    }
}
} // namespace

TPlatform::TPlatform()
{
    gPlatform = this;
}

TPlatform::~TPlatform()
{
    if (gPlatform == this)
        gPlatform = nullptr;
}

TPlatform* TPlatform::Instance()
{
    // The constructor stores the new object in gPlatform, so the result of new needs no
    // assignment.
    if (!gPlatform)
        new TPlatform();
    return gPlatform;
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
    // When the change of directory fails, the executable folder is left empty as well.
    if (!folder.empty() && chdir(folder.c_str()) != 0)
        folder.clear();
    mExecutableFolder = folder;
    TLog::Instance()->Printf("Current Directory = %s", folder.c_str());
}

std::string GetAppDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative path or the bare root is passed over, and HOME is tried next under the same rule.
    if (xdg && xdg[0] == '/' && std::string(xdg) != "/")
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/' && std::string(home) != "/")
        return std::string(home) + "/.local/share";
    std::string folder;
    if (char* pref = SDL_GetPrefPath("", "")) {
        folder = pref;
        SDL_free(pref);
    }
    // Callers append "/" and a name, so trailing slashes go; a lone "/" stays and becomes "/tmp"
    // below.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || folder == "/")
        folder = "/tmp";
    return folder;
}

std::string TPlatform::GetCompanyFolder() const
{
    return GetAppDataFolder() + "/" + mCompanyFolderName;
}

std::string TPlatform::GetUserFolder() const
{
    return GetCompanyFolder() + "/" + mGameFolderName;
}

void TPlatform::MakeUserFolders()
{
    MakeFolders(GetCompanyFolder());
    MakeFolders(GetUserFolder());
    // Comes after both folders were attempted, since the log is told here that the user folder is
    // ready.
    TLog::Instance()->UserFolderReady();
}

int TPlatform::MakeUserSubdir(const std::string& name)
{
    // The parents come first because MakeFolder creates just one level.
    MakeFolders(GetUserFolder());
    return MakeFolder(GetUserFolder() + "/" + name);
}

bool ShellOpen(const std::string& text)
{
    if (SDL_OpenURL(text.c_str()) == 0)
        return true;
    TLog::Instance()->Printf("no handler opened \"%s\": %s", text.c_str(), SDL_GetError());
    return false;
}

void SetKeepAwake(bool awake)
{
    if (awake)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}
