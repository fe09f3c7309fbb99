#include "game/PlayerRecovery.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "engine/files/Platform.h"
#include "engine/text/StringUtils.h"
#include "engine/text/Terms.h"
#include "engine/text/Utf.h"

#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// A user folder is not expected to hold more; the rest is not looked at.
constexpr int kMaxEntriesScanned = 20000;

// The id written in decimal, as ids are written: no sign, no leading zero.
int IdFromDigits(const std::string& text)
{
    if (text.empty() || text.size() > 5 || text[0] == '0')
        return 0;
    int id = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        id = id * 10 + (c - '0');
    }
    return id <= TMySettings::kMaxUserId ? id : 0;
}

struct PlayerFiles
{
    std::set<int> profiles; // regular files "user<id>"
    std::set<int> folders;  // folders "<id>"
    int highestId = 0;
};

PlayerFiles ScanUserFolder()
{
    PlayerFiles found;
    const std::string folder = TPlatform::Instance()->GetUserFolder();
    if (folder.empty())
        return found;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    int seen = 0;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        if (++seen > kMaxEntriesScanned) {
            TLog::Instance()->Printf("settings: more than %d entries in the user folder, the rest not looked at",
                                     kMaxEntriesScanned);
            break;
        }
        const std::string name = it->path().filename().string();
        const bool profileName = name.compare(0, 4, "user") == 0;
        const int id = IdFromDigits(profileName ? name.substr(4) : name);
        if (id == 0)
            continue;
        found.highestId = std::max(found.highestId, id);
        std::error_code statusError;
        const fs::file_status status = it->symlink_status(statusError);
        if (statusError)
            continue;
        if (profileName && fs::is_regular_file(status))
            found.profiles.insert(id);
        else if (!profileName && fs::is_directory(status))
            found.folders.insert(id);
    }
    return found;
}

// The names and the current player of a damaged settings file, read past its
// check value as far as its list goes.
struct SalvagedList
{
    std::map<int, std::string> names;
    int currentId = 0;
};

SalvagedList SalvageList(const std::string& damagedSettings)
{
    SalvagedList salvaged;
    TBufferBin buffer;
    if (damagedSettings.empty() || !buffer.Load(damagedSettings, false, 0) || buffer.Size() < 4)
        return salvaged;
    for (int i = 0; i < 4; ++i)
        buffer.ReadByte(); // the check value that failed
    SettingsFileData data;
    ParseSettingsData(buffer, data);
    for (const UserEntry& user : data.users)
        salvaged.names.emplace(user.id, user.name); // the first entry of an id counts
    if (data.currentUser >= 0 && data.currentUser < static_cast<int>(data.users.size()))
        salvaged.currentId = data.users[static_cast<size_t>(data.currentUser)].id;
    return salvaged;
}

// A name read from a damaged file is used only when it is text a player could
// have entered.
bool IsPlainName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    size_t pos = 0;
    while (pos < name.size()) {
        const size_t start = pos;
        const char32_t c = DecodeUtf8(name, pos);
        if (pos <= start || c == 0xFFFD || c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

class NameChooser
{
public:
    explicit NameChooser(const std::vector<UserEntry>& known)
    {
        for (const UserEntry& user : known)
            mTaken.insert(FoldNameCase(user.name));
    }

    std::string Choose(int id, const std::string& salvaged)
    {
        if (IsPlainName(salvaged) && Take(salvaged))
            return salvaged;
        std::string base = TTerms::Instance()->GetText("defaultname");
        if (base.empty() || base == "defaultname")
            base = "Player";
        std::string name = FormatString("%s %d", base.c_str(), id);
        for (int n = 2; !Take(name); ++n)
            name = FormatString("%s %d (%d)", base.c_str(), id, n);
        return name;
    }

private:
    bool Take(const std::string& name) { return mTaken.insert(FoldNameCase(name)).second; }

    std::set<std::string> mTaken;
};

bool ProfileReads(int id)
{
    TBufferBin buffer;
    return buffer.Load(TMySettings::ProfilePath(id), true, kSaveCrcSeed);
}

} // namespace

RecoveredPlayers FindPlayers(const std::string& damagedSettings, const std::vector<UserEntry>& known, int room)
{
    RecoveredPlayers recovered;
    const PlayerFiles files = ScanUserFolder();
    recovered.highestId = files.highestId;
    if (files.profiles.empty() && files.folders.empty())
        return recovered;
    const SalvagedList salvaged = SalvageList(damagedSettings);
    NameChooser names(known);
    TLog* log = TLog::Instance();
    auto listed = [&known](int id) {
        return std::any_of(known.begin(), known.end(), [id](const UserEntry& user) { return user.id == id; });
    };

    // The players whose profile reads, in the order of their ids.
    std::vector<int> readable;
    std::set<int> ids = files.profiles;
    ids.insert(files.folders.begin(), files.folders.end());
    for (int id : ids) {
        if (listed(id))
            continue;
        if (!files.profiles.count(id)) {
            log->Printf("settings: folder %d has no player profile; it is kept as it is", id);
            continue;
        }
        if (!ProfileReads(id)) {
            KeepDamagedFile(TMySettings::ProfilePath(id));
            log->Printf("settings: player %d not listed again: the profile can't be read%s", id,
                        files.folders.count(id) ? FormatString("; folder %d is kept as it is", id).c_str() : "");
            continue;
        }
        readable.push_back(id);
    }

    // With more players than room, those the damaged list still names come
    // first, then the others from the lowest id.
    std::set<int> chosen;
    for (int pass = 0; pass < 2; ++pass) {
        for (int id : readable) {
            const bool named = salvaged.names.count(id) != 0;
            if (static_cast<int>(chosen.size()) < room && named == (pass == 0))
                chosen.insert(id);
        }
    }
    for (int id : readable) {
        if (!chosen.count(id)) {
            log->Printf("settings: player %d not listed again: %d players at most; the files are kept", id,
                        TMySettings::kMaxPlayers);
            continue;
        }
        const auto name = salvaged.names.find(id);
        UserEntry user{id, names.Choose(id, name != salvaged.names.end() ? name->second : std::string())};
        log->Printf("settings: player %d \"%s\" listed again from the profile file", id, user.name.c_str());
        if (id == salvaged.currentId)
            recovered.current = static_cast<int>(recovered.users.size());
        recovered.users.push_back(std::move(user));
    }
    return recovered;
}

void LogUnlistedPlayers(const std::vector<UserEntry>& listed)
{
    const PlayerFiles files = ScanUserFolder();
    for (int id : files.profiles) {
        const bool known =
            std::any_of(listed.begin(), listed.end(), [id](const UserEntry& user) { return user.id == id; });
        if (!known && ProfileReads(id))
            TLog::Instance()->Printf("settings: player %d (profile user%d) is not in the list of players; its files "
                                     "are kept as they are",
                                     id, id);
    }
}

bool PlayerIdInUse(int id)
{
    const TPlatform* platform = TPlatform::Instance();
    const std::string folder = platform->GetUserFolder();
    if (folder.empty())
        return false;
    // A name that can't be looked at may hide another player's files, which
    // a new player's saves must not overwrite; where nothing can be saved
    // there is nothing to overwrite, and the new player plays this session.
    const bool saving = !platform->SaveFault().IsFault();
    auto present = [saving](const std::string& path) {
        struct stat info{};
        return ::lstat(path.c_str(), &info) == 0 || (saving && errno != ENOENT);
    };
    return present(folder + FormatString("/user%d", id)) || present(folder + FormatString("/%d", id));
}
