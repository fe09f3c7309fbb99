// The game's save files: the settings file with the player list and the
// game's profile (the engine's profile base followed by the game's block).
// Byte 0 picks the file (even: settings, odd: profile); the rest is the
// data after the check value, which the target puts in front. Whatever is
// read must survive being written and read again.
#include "engine/files/BufferBin.h"
#include "fuzz/FuzzEnv.h"
#include "game/Settings.h"
#include "game/UserInfo.h"

#include <vector>

namespace {

class Bytes : public TBaseBuffer
{
public:
    Bytes(const uint8_t* data, size_t size) { Assign(std::vector<uint8_t>(data, data + size)); }
};

void Settings(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    TMySettings settings;
    if (!settings.ReadFrom(in))
        return;
    FUZZ_CHECK(settings.mCurrentUser >= -1 && settings.mCurrentUser < settings.GetUserCount());
    TBufferBin out;
    settings.WriteTo(out);
    FUZZ_CHECK(!out.WriteFailed());
    TMySettings again;
    FUZZ_CHECK(again.ReadFrom(out));
    FUZZ_CHECK(again.GetUserCount() == settings.GetUserCount());
    FUZZ_CHECK(again.mCurrentUser == settings.mCurrentUser);
    for (int i = 0; i < settings.GetUserCount(); ++i)
        FUZZ_CHECK(again.GetUserName(i) == settings.GetUserName(i));
}

void Profile(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file(4);
    const uint32_t crc = size ? Crc32(data, size, kSaveCrcSeed) : 0u;
    for (int i = 0; i < 4; ++i)
        file[static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
    file.insert(file.end(), data, data + size);
    if (!FuzzWriteUserFile("user:fuzz_user", file.data(), file.size()))
        return;
    TUserInfo profile;
    profile.Load("user:fuzz_user");
    FUZZ_CHECK(profile.mMode == kModeUsual || profile.mMode == kModeMixed);
    FUZZ_CHECK(profile.mDifficulty >= 0 && profile.mDifficulty <= kDifficultyNotChosen);
    FUZZ_CHECK(profile.mBackBrightness >= 0.0f && profile.mBackBrightness <= 1.0f);
    profile.GetModeProgress();
    profile.AddModeScore(100);
    profile.AdvanceToNextPicture();

    TBufferBin out;
    out.WriteInt(TBaseUserInfo::kFormatVersion);
    profile.WriteBody(out);
    profile.WriteOwn(out);
    FUZZ_CHECK(!out.WriteFailed());
    out.ReadInt();
    TUserInfo again;
    again.ReadBody(out);
    again.ReadOwn(out);
    FUZZ_CHECK(out.IsReadAtEnd() && !out.ReadFailed());
    for (int mode = 0; mode < TUserInfo::kModeCount; ++mode)
        FUZZ_CHECK(again.mModes[mode].results.size() == profile.mModes[mode].results.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0)
        Settings(data + 1, size - 1);
    else
        Profile(data + 1, size - 1);
    return 0;
}
