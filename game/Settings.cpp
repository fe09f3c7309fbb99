/*
 * Keeps the display options and the player list in memory, stores them in one file with a check
 * value, and moves the single in-memory profile from player to player. The current index decides
 * which profile file SaveUser and LoadUser use, so a switch saves first, then clears the profile,
 * changes the index and loads. LoadSettings parses the file into a plain record that is taken over
 * only when it reads to its end; otherwise the players are listed again from their own files.
 * CreateSettings has to run before GetSettings has an object to give.
 */
#include "game/Settings.h"

#include "engine/files/BufferBin.h"
#include "engine/display/Display.h"
#include "engine/app/EngineGlobals.h"
#include "engine/files/Files.h"
#include "engine/files/Log.h"
#include "engine/files/Platform.h"
#include "engine/files/SaveWriter.h"
#include "engine/text/StringUtils.h"
#include "engine/text/Utf.h"
#include "game/PlayerRecovery.h"
#include "game/UserInfo.h"
#include "sound/SoundManager.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

std::unique_ptr<TSettings> gSettings;

const char* const kSettingsFile = "user:settings.dat";
const char* const kUsersTag = "userslist";

// Low byte first. An index of -1 (no current player) goes out as FF FF, and the cast to int16_t in
// Read16 turns 65535 back into -1. Values have to fit a signed 16-bit number, which is why ids end
// at 32767.
void Write16(TBaseBuffer& buffer, int value)
{
    buffer.WriteByte(value & 0xFF);
    buffer.WriteByte((value >> 8) & 0xFF);
}

int Read16(TBaseBuffer& buffer)
{
    const int low = buffer.ReadByte();
    const int high = buffer.ReadByte();
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

// Gives the small letter of a capital and returns everything else unchanged. In Latin Extended-A
// the two are neighbours, but the capitals are even up to 0x137, odd from 0x139, even from 0x14A
// and odd again from 0x179, so these ranges can't be merged. 0x130 is left out because its
// neighbour 0x131, the dotless i, is a different letter.
char32_t FoldLetter(char32_t c)
{
    if (c >= U'A' && c <= U'Z')
        return c + 0x20;
    // 0xD7 is the multiplication sign, which has no small form.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) // Latin-1 capitals
        return c + 0x20;
    if (c >= 0x100 && c <= 0x137 && c != 0x130 && (c & 1) == 0) // Latin Extended-A, even capitals
        return c + 1;
    if (c >= 0x139 && c <= 0x148 && (c & 1) == 1)
        return c + 1;
    if (c >= 0x14A && c <= 0x177 && (c & 1) == 0)
        return c + 1;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x179 && c <= 0x17E && (c & 1) == 1)
        return c + 1;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) // Greek capitals
        return c + 0x20;
    if (c == 0x386) // Greek capitals with tonos
        return 0x3AC;
    if (c >= 0x388 && c <= 0x38A)
        return c + 0x25;
    if (c == 0x38C)
        return 0x3CC;
    if (c == 0x38E || c == 0x38F)
        return c + 0x3F;
    if (c >= 0x400 && c <= 0x40F) // Cyrillic capitals with marks
        return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) // Cyrillic capitals
        return c + 0x20;
    return c;
}

} // namespace

std::string FitUserName(const std::string& name)
{
    if (name.size() <= kMaxBufferString)
        return name;
    // Cut before the character that would not fit whole.
    size_t end = kMaxBufferString;
    // A byte of the form 10xxxxxx continues a character. With a two-byte letter at 65534 and
    // 65535, end steps back once to the letter's first byte, and the cut keeps the 65534 bytes
    // before it.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

std::string FoldNameCase(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    size_t pos = 0;
    while (pos < name.size()) {
        const size_t start = pos;
        const char32_t c = DecodeUtf8(name, pos);
        // At least one byte is used up each round, so the loop ends whatever the decoder does with
        // bad input.
        if (pos <= start)
            pos = start + 1;
        if (c == 0xFFFD) // not UTF-8: the bytes are compared as they are
            out.append(name, start, pos - start);
        else
            AppendUtf8(out, FoldLetter(c));
    }
    return out;
}

void TSettings::ResetCurrentUser()
{
    mValue = 3;
    GetUserInfo()->SetDefaults();
}

void TSettings::ResetProfile()
{
    GetUserInfo()->SetDefaults();
}

std::string TMySettings::ProfilePath(int id)
{
    return FormatString("user:user%d", id);
}

const UserEntry* TMySettings::CurrentUser() const
{
    if (mCurrentUser < 0 || mCurrentUser >= GetUserCount())
        return nullptr;
    // Points into mUsers: adding or erasing a player can leave it dangling, so it is not to be
    // kept across such a change.
    return &mUsers[static_cast<size_t>(mCurrentUser)];
}

void ApplyUserVolumes()
{
    const TUserInfo* user = GetUserInfo();
    TSoundManager* sound = TSoundManager::Instance();
    sound->SetMusicVolume(user->mMusicLevel);
    sound->SetSoundVolume(0, user->mSoundLevel);
    sound->SetSoundVolume(1, user->mVoiceLevel);
}

void TMySettings::Apply()
{
    SetDisplayMode(mFullscreen, true);
    ApplyUserVolumes();
}

void TMySettings::AddUser(const std::string& name)
{
    // A new player never takes over the profile or the pictures of another,
    // even when the settings file was lost and the last id with it.
    const int id = NextFreeUserId();
    if (id == 0) {
        TLog::Instance()->Printf("no player id is free: player not added");
        return;
    }
    // What the current player changed since the last save stays theirs.
    SaveUser();
    ClearProfile();
    // The count before the push is the new entry's index: with two players listed, the new one
    // gets 2.
    mCurrentUser = GetUserCount();
    mLastUserId = id;
    mUsers.push_back({id, FitUserName(name)});
    TPlatform::Instance()->MakeUserSubdir(FormatString("%d", id));
    SaveSettings();
    // Has to come after the index has moved: it also saves, and so writes the default profile to
    // the new player's file rather than the previous player's.
    ResetCurrentUser();
}

int TMySettings::NextFreeUserId() const
{
    const int last = std::clamp(mLastUserId, 0, kMaxUserId);
    for (int step = 1; step <= kMaxUserId; ++step) {
        // Walks all ids once, starting after the last one and wrapping from 32767 to 1. With last
        // = 5, step 1 gives 5 % 32767 + 1 = 6; with last = 32767 it gives 0 + 1 = 1. The final
        // step comes back to last itself, or to 32767 when last is 0.
        const int id = (last + step - 1) % kMaxUserId + 1;
        const bool listed =
            std::any_of(mUsers.begin(), mUsers.end(), [id](const UserEntry& user) { return user.id == id; });
        if (!listed && !PlayerIdInUse(id))
            return id;
    }
    return 0;
}

void TMySettings::RecoverPlayers(const std::string& damagedCopy)
{
    RecoveredPlayers found = FindPlayers(damagedCopy, mUsers, kMaxPlayers - GetUserCount());
    // Raised even when no player could be listed, so that the search for a new id starts beyond
    // the files that were seen.
    mLastUserId = std::max(mLastUserId, found.highestId);
    if (found.users.empty())
        return;
    const int first = GetUserCount();
    for (UserEntry& user : found.users)
        mUsers.push_back(std::move(user));
    // A valid current player stays. Otherwise the found index is shifted past the players listed
    // before: with two of them and found.current = 1, the result is 3. A found.current of -1
    // selects the first player found.
    if (mCurrentUser < 0 || mCurrentUser >= GetUserCount())
        mCurrentUser = first + std::max(found.current, 0);
    // The list found is kept at once: the next start finds it in place.
    SaveSettings();
}

void TMySettings::ResetCurrentUser()
{
    TSettings::ResetCurrentUser();
    SaveUser();
}

void TMySettings::RenameCurrentUser(const std::string& name)
{
    if (mCurrentUser < 0 || mCurrentUser >= GetUserCount())
        return;
    mUsers[static_cast<size_t>(mCurrentUser)].name = FitUserName(name);
    SaveSettings();
}

std::string TMySettings::GetCurrentUserFolder() const
{
    const UserEntry* user = CurrentUser();
    return user ? FormatString("%d", user->id) : std::string();
}

std::string TMySettings::GetCurrentUserName() const
{
    const UserEntry* user = CurrentUser();
    return user ? user->name : std::string();
}

std::string TMySettings::GetUserName(int index) const
{
    if (index < 0 || index >= GetUserCount())
        return std::string();
    return mUsers[static_cast<size_t>(index)].name;
}

void TMySettings::SelectUser(int index)
{
    if (index < 0 || index >= GetUserCount())
        return;
    // What the current player changed since the last save stays theirs.
    SaveUser();
    ClearProfile();
    mCurrentUser = index;
    // The result isn't needed: a profile that won't load leaves defaults in place, and the switch
    // goes through all the same.
    LoadUser();
    ApplyUserVolumes();
    SaveSettings();
}

void TMySettings::DeleteUser(int index)
{
    if (index < 0 || index >= GetUserCount())
        return;
    // The index has to keep naming the same player once the entry is erased: with current = 3,
    // deleting 1 makes it 2. Deleting the current player leaves none selected, and SaveUser then
    // writes nothing, so the profile still in memory can't bring the deleted file back.
    if (mCurrentUser == index)
        mCurrentUser = -1;
    else if (mCurrentUser > index)
        --mCurrentUser;
    const int userId = mUsers[static_cast<size_t>(index)].id;
    const std::string profile = ProfilePath(userId);
    RemoveFile(profile);
    RemoveFile(profile + "_main");
    RemoveFile(profile + "_bonus");
    // The player's folder with the progress of every picture goes too, so a
    // later player never finds it.
    DrainSaves();
    std::error_code error;
    // With the error code passed in, a folder that can't be removed raises no filesystem
    // exception; the player leaves the list anyway.
    std::filesystem::remove_all(ResolvePath(FormatString("user:%d", userId)), error);
    mUsers.erase(mUsers.begin() + index);
    SaveSettings();
}

bool TMySettings::UserNameExists(const std::string& name) const
{
    const std::string folded = FoldNameCase(name);
    // Both sides are folded, so "ANNA" matches "anna". The current player is compared too, so a
    // rename that changes only the case of a name finds that player's own entry.
    return std::any_of(mUsers.begin(), mUsers.end(),
                       [&](const UserEntry& user) { return FoldNameCase(user.name) == folded; });
}

void TMySettings::ClearProfile()
{
    GetUserInfo()->SetDefaults();
}

void TMySettings::ReadFullscreenState()
{
    // The window's real state is taken over into the setting, which the next SaveSettings then
    // stores.
    mFullscreen = IsWindowFullscreen();
    SetGameFullscreen(mFullscreen);
}

bool TMySettings::ToggleFullscreen()
{
    // Starts from the window's real state, not from mFullscreen, which may differ from it.
    SetDisplayMode(!IsWindowFullscreen(), true);
    return true;
}

bool TMySettings::LeaveWidescreen()
{
    TPlatform::Instance()->SetWindowMode(GetDesignWidth(), GetDesignHeight(), IsWindowFullscreen());
    mWidescreen = false;
    return true;
}

bool TMySettings::LoadUser()
{
    const UserEntry* user = CurrentUser();
    TUserInfo* info = GetUserInfo();
    // Without a current player nothing is loaded and no defaults are set; only the result entries
    // are extended, and the answer is false.
    const bool loaded = user && info->Load(ProfilePath(user->id));
    if (user && !loaded) {
        // A profile that failed part way may have been read in part.
        const std::string path = ProfilePath(user->id);
        // A file that is there but didn't load counts as damaged and is kept aside; a missing one
        // is only logged.
        const bool damaged = FileExists(path);
        TLog::Instance()->Printf("profile %s %s, using defaults", path.c_str(), damaged ? "is damaged" : "not found");
        // The next save must not cost what may still be recovered from it.
        if (damaged)
            KeepDamagedFile(path);
        info->SetDefaults();
    }
    // Whatever was loaded, every picture of the game has a result entry.
    info->ExtendResults();
    return loaded;
}

std::string TMySettings::CurrentProfilePath() const
{
    const UserEntry* user = CurrentUser();
    return user ? ProfilePath(user->id) : std::string();
}

bool TMySettings::SaveUser()
{
    const UserEntry* user = CurrentUser();
    return user && GetUserInfo()->Save(ProfilePath(user->id));
}

void TMySettings::WriteTo(TBaseBuffer& buffer) const
{
    // The order and sizes here are what ParseSettingsData expects, so the two have to change
    // together. The reader steps over the version without looking at it, so a new number alone
    // doesn't make it read another layout.
    buffer.WriteInt(kFormatVersion);
    buffer.WriteByte(mFlag1 ? 1 : 0);
    buffer.WriteByte(mFlag2 ? 1 : 0);
    buffer.WriteInt(mValue);
    buffer.WriteBool(mFullscreen);
    buffer.WriteBool(mWidescreen);
    buffer.WriteBool(mCustomCursor);
    buffer.WriteString(kUsersTag);
    Write16(buffer, mCurrentUser);
    Write16(buffer, mLastUserId);
    Write16(buffer, GetUserCount());
    for (const UserEntry& user : mUsers) {
        Write16(buffer, user.id);
        buffer.WriteString(user.name);
    }
}

bool ParseSettingsData(TBaseBuffer& buffer, SettingsFileData& out)
{
    // Version, two flags, the value, three display flags.
    constexpr size_t kHeadBytes = 4 + 1 + 1 + 4 + 1 + 1 + 1;
    // Current index, last id, count.
    constexpr size_t kListHeadBytes = 2 + 2 + 2;
    // The fixed head is 13 bytes. Checking it once here covers the reads up to the tag, which is a
    // string and reports its own failure.
    if (buffer.BytesLeft() < kHeadBytes)
        return false;
    buffer.ReadFloat(); // format version, not checked
    out.flag1 = buffer.ReadByte() != 0;
    out.flag2 = buffer.ReadByte() != 0;
    out.value = buffer.ReadInt();
    out.fullscreen = buffer.ReadByte() != 0;
    out.widescreen = buffer.ReadByte() != 0;
    out.customCursor = buffer.ReadByte() != 0;
    // Read only to get past it; the text is not compared with kUsersTag.
    buffer.ReadString(); // the list's tag
    if (buffer.ReadFailed() || buffer.BytesLeft() < kListHeadBytes)
        return false;
    out.currentUser = Read16(buffer);
    out.lastUserId = Read16(buffer);
    const int count = Read16(buffer);
    out.users.clear();
    // A count of zero or below reads no entry and still succeeds with an empty list. A count
    // larger than the data holds fails at the first entry that is cut short.
    for (int i = 0; i < count; ++i) {
        if (buffer.BytesLeft() < 2)
            return false;
        UserEntry user;
        user.id = Read16(buffer);
        user.name = buffer.ReadString();
        if (buffer.ReadFailed())
            return false;
        out.users.push_back(std::move(user));
    }
    return true;
}

bool TMySettings::ReadFrom(TBaseBuffer& buffer)
{
    // Parsed into a local record first, so a failure part way leaves the members untouched.
    SettingsFileData data;
    if (!ParseSettingsData(buffer, data))
        return false;
    // Checked before duplicates are dropped, because the stored index counts the entries as the
    // file lists them.
    if (data.currentUser < -1 || data.currentUser >= static_cast<int>(data.users.size())) {
        TLog::Instance()->Printf("settings: current player %d of %zu unknown, none selected", data.currentUser,
                                 data.users.size());
        data.currentUser = -1;
    }
    // Two entries of one id would share one profile and one folder: the
    // first keeps them, the later ones go (the current one moves with them).
    std::vector<UserEntry> users;
    int current = -1;
    // Rebuilds the list and the current index together. Ids 4, 7, 4 with current 2 become 4, 7
    // with current 0, the entry that was kept. Ids 4, 4, 7 with current 2 become 4, 7 with current
    // 1. A current of -1 matches no entry and stays -1.
    for (size_t i = 0; i < data.users.size(); ++i) {
        UserEntry& user = data.users[i];
        const auto first = std::find_if(users.begin(), users.end(),
                                        [&user](const UserEntry& kept) { return kept.id == user.id; });
        if (first != users.end()) {
            TLog::Instance()->Printf("settings: player %d \"%s\" is listed twice; the later entry is dropped", user.id,
                                     user.name.c_str());
            if (static_cast<int>(i) == data.currentUser)
                current = static_cast<int>(first - users.begin());
            continue;
        }
        if (static_cast<int>(i) == data.currentUser)
            current = static_cast<int>(users.size());
        users.push_back(std::move(user));
    }
    data.currentUser = current;
    data.users = std::move(users);
    mFlag1 = data.flag1;
    mFlag2 = data.flag2;
    mValue = data.value;
    mFullscreen = data.fullscreen;
    SetGameFullscreen(mFullscreen);
    mWidescreen = data.widescreen;
    mCustomCursor = data.customCursor;
    mCurrentUser = data.currentUser;
    mLastUserId = data.lastUserId;
    mUsers = std::move(data.users);
    return true;
}

bool TMySettings::LoadSettings()
{
    TBufferBin buffer;
    // The content is parsed only after the file has loaded with its check value; a failure of
    // either step leads to recovery.
    if (!buffer.Load(kSettingsFile, true, kSaveCrcSeed) || !ReadFrom(buffer)) {
        // Nothing has changed: the values in memory stay.
        const bool damaged = FileExists(kSettingsFile);
        TLog::Instance()->Printf("settings file %s %s, using defaults", kSettingsFile,
                                 damaged ? "is damaged" : "not found");
        // The damaged file is kept before RecoverPlayers runs, since that may save a new settings
        // file under the same name.
        const std::string keptAs = damaged ? KeepDamagedFile(kSettingsFile) : std::string();
        // The players' own files are still there: they are listed again,
        // and no new player is ever given one of them.
        RecoverPlayers(keptAs);
        // False even when players were found again: it says that the file didn't read, not that
        // the list is empty.
        return false;
    }
    // A player the list lost some other way is not lost without a word.
    LogUnlistedPlayers(mUsers);
    return true;
}

bool TMySettings::SaveSettings()
{
    TBufferBin buffer;
    WriteTo(buffer);
    return buffer.Save(kSettingsFile, true, kSaveCrcSeed);
}

TSettings* CreateSettings(const std::string& name)
{
    // Any other name gives the base class, which has no players and whose load and save calls do
    // nothing but answer true. An object created earlier is deleted here, so pointers to it from
    // GetSettings are no longer valid.
    if (name == "mysettings")
        gSettings = std::make_unique<TMySettings>();
    else
        gSettings = std::make_unique<TSettings>();
    // The game's fullscreen flag follows the new object's default until ReadFrom brings in the
    // stored value.
    SetGameFullscreen(gSettings->IsFullscreen());
    return gSettings.get();
}

TSettings* GetSettings()
{
    return gSettings.get();
}

void FreeSettings()
{
    // Nothing is saved here, so changes since the last save are lost. GetSettings answers null
    // from now on.
    gSettings.reset();
    SetGameFullscreen(false);
}
