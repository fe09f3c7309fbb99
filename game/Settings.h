#pragma once
// The settings shared by all players: display options and the list of
// players with the current one, kept in "user:settings.dat". The settings
// object also selects, adds, renames and deletes players and loads and saves
// the current player's profile.
#include <cstdint>
#include <string>
#include <vector>

class TBaseBuffer;

class TSettings
{
public:
    TSettings() = default;
    virtual ~TSettings() = default;
    TSettings(const TSettings&) = delete;
    TSettings& operator=(const TSettings&) = delete;

    virtual void Apply() {}
    // Names are UTF-8 and may hold any letters.
    virtual void AddUser(const std::string& name) { (void)name; }
    virtual void ResetCurrentUser();
    virtual void ResetProfile();
    virtual void RenameCurrentUser(const std::string& name) { (void)name; }
    virtual std::string GetCurrentUserFolder() const { return std::string(); }
    virtual std::string GetCurrentUserName() const { return std::string(); }
    virtual std::string GetUserName(int index) const
    {
        (void)index;
        return std::string();
    }
    virtual void SelectUser(int index) { (void)index; }
    virtual int GetCurrentUserIndex() const { return 0; }
    virtual int GetUserCount() const { return 0; }
    virtual void DeleteUser(int index) { (void)index; }
    virtual bool UserNameExists(const std::string& name) const
    {
        (void)name;
        return false;
    }
    virtual void ClearProfile() {}
    virtual bool IsFullscreen() const { return true; }
    virtual void ReadFullscreenState() {}
    virtual bool ToggleFullscreen() { return true; }
    virtual bool IsWidescreen() const { return true; }
    virtual bool LeaveWidescreen() { return true; }
    virtual bool IsCustomCursor() const { return true; }
    virtual void SetCustomCursor(bool value) { (void)value; }
    virtual bool LoadUser() { return true; }
    virtual bool LoadSettings() { return true; }
    virtual bool SaveUser() { return true; }
    virtual bool SaveSettings() { return true; }
    virtual void StoreUser() {}
    // The name the current player's profile is saved by ("" without one).
    virtual std::string CurrentProfilePath() const { return std::string(); }
    virtual void SetDisplayMode(bool fullscreen, bool apply)
    {
        (void)fullscreen;
        (void)apply;
    }

    // Kept in the settings file; nothing else reads them.
    uint8_t mFlag1 = 0;
    uint8_t mFlag2 = 0;
    int32_t mValue = 3;
};

struct UserEntry
{
    int id = 0;
    std::string name; // UTF-8
};

// What the settings file holds, as read from it.
struct SettingsFileData
{
    uint8_t flag1 = 0;
    uint8_t flag2 = 0;
    int32_t value = 3;
    bool fullscreen = true;
    bool widescreen = false;
    bool customCursor = true;
    int currentUser = -1;
    int lastUserId = 0;
    std::vector<UserEntry> users;
};

// Reads the settings file's bytes after the check value; false when the data
// is empty or ends too soon (out may then hold part of it).
bool ParseSettingsData(TBaseBuffer& buffer, SettingsFileData& out);

class TMySettings : public TSettings
{
public:
    // The format version at the start of the settings file.
    static constexpr int kFormatVersion = 1000;
    // Players the selection window can list.
    static constexpr int kMaxPlayers = 6;
    // Ids are stored in 16 bits.
    static constexpr int kMaxUserId = 32767;

    void Apply() override;
    void AddUser(const std::string& name) override;
    void ResetCurrentUser() override;
    void RenameCurrentUser(const std::string& name) override;
    std::string GetCurrentUserFolder() const override;
    std::string GetCurrentUserName() const override;
    std::string GetUserName(int index) const override;
    void SelectUser(int index) override;
    int GetCurrentUserIndex() const override { return mCurrentUser; }
    int GetUserCount() const override { return static_cast<int>(mUsers.size()); }
    void DeleteUser(int index) override;
    bool UserNameExists(const std::string& name) const override;
    void ClearProfile() override;
    bool IsFullscreen() const override { return mFullscreen; }
    void ReadFullscreenState() override;
    bool ToggleFullscreen() override;
    bool IsWidescreen() const override { return mWidescreen; }
    bool LeaveWidescreen() override;
    bool IsCustomCursor() const override { return mCustomCursor; }
    void SetCustomCursor(bool value) override { mCustomCursor = value; }
    bool LoadUser() override;
    bool LoadSettings() override;
    bool SaveUser() override;
    bool SaveSettings() override;
    void StoreUser() override { SaveUser(); }
    std::string CurrentProfilePath() const override;
    void SetDisplayMode(bool fullscreen, bool apply) override;

    // The profile file of a player id: "user:user<id>".
    static std::string ProfilePath(int id);
    // The settings file's bytes after the check value.
    void WriteTo(TBaseBuffer& buffer) const;
    // False (nothing changed) when the data is empty or ends too soon.
    bool ReadFrom(TBaseBuffer& buffer);

    bool mFullscreen = true;
    bool mWidescreen = false;
    bool mCustomCursor = true;
    std::vector<UserEntry> mUsers;
    int mCurrentUser = -1; // none
    int mLastUserId = 0;

private:
    const UserEntry* CurrentUser() const;
    // The first id after the last one handed out that no listed player has
    // and that names no profile file or folder in the user folder; 0 when
    // every id is taken.
    int NextFreeUserId() const;
    // With the settings file lost: lists the players found from their own
    // files (damagedCopy is where the damaged settings file was kept, or "").
    void RecoverPlayers(const std::string& damagedCopy);
};

// The current profile's volumes go to the sound manager.
void ApplyUserVolumes();

// A name as the settings file can hold it: at most 65535 bytes, cut
// between characters.
std::string FitUserName(const std::string& name);

// Lower-cases a UTF-8 name for comparing names without regard to case
// (Latin, Greek and Cyrillic letters).
std::string FoldNameCase(const std::string& name);

struct Resolution
{
    int width = 0;
    int height = 0;
};
// The real resolution for a desktop size: small desktops get a fixed window
// size, portrait displays the design width as their height.
Resolution ComputeRealResolution(int desktopWidth, int desktopHeight, bool portrait, bool fullscreen);
// On a desktop at most 600 pixels high the game stays full screen: a saved
// windowed setting opens full screen, and the options refuse to leave it.
bool DesktopAllowsWindow(int desktopHeight);

// Creates the settings object of a name ("mysettings") as the global one.
TSettings* CreateSettings(const std::string& name);
// The global settings object, or null before CreateSettings.
TSettings* GetSettings();
// Deletes the settings object (shutdown, after its last save).
void FreeSettings();
