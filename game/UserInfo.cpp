/*
 * Holds the one user profile and its progress through the pictures of each mode. ReadOwn and
 * WriteOwn pass it through a buffer as a plain run of values without tags, so both must handle the
 * same fields in the same order. Reading replaces unknown difficulties, modes and positions
 * instead of failing, and then lengthens the result lists to match the stage lists. The methods
 * that add score or move the position work on the record of the current mode, mMode.
 */
#include "game/UserInfo.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"
#include "game/Rewards.h"

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<TUserInfo> gUserInfo;

// Size of one stored result: the three 4-byte values time, score and stars. Change it together
// with the result loops in ReadModeProgress and WriteModeProgress.
constexpr int kResultBytes = 12;

// Turns any unknown mode into the usual one, so the outcome can index mModes directly.
int ValidMode(int mode)
{
    return mode == kModeMixed ? kModeMixed : kModeUsual;
}

// Results of the first stage of list that satisfy pred.
template <class Pred>
int CountFirstStage(const std::vector<PictureResult>& results, const StageList& list, int& levels, Pred pred)
{
    // Results lie in stage order, so the first stage owns the indices from 0 to levels - 1. levels
    // reports the full stage length even when results is shorter; with 10 levels and 8 results the
    // count stays at 8 or less.
    levels = list.empty() ? 0 : list.front()->LevelCount();
    int count = 0;
    for (int i = 0; i < levels && static_cast<size_t>(i) < results.size(); ++i)
        if (pred(results[static_cast<size_t>(i)]))
            ++count;
    return count;
}

} // namespace

PictureResult* ModeProgress::GetResult(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= results.size())
        return nullptr;
    return &results[static_cast<size_t>(index)];
}

bool ModeProgress::IsFirstStageComplete(const StageList& list) const
{
    int levels = 0;
    const int scored = CountFirstStage(results, list, levels, [](const PictureResult& r) { return r.score != 0; });
    // An empty stage list counts as complete, 0 of 0.
    return scored == levels;
}

bool ModeProgress::HasFiveScoredInFirstStage(const StageList& list) const
{
    int levels = 0;
    return CountFirstStage(results, list, levels, [](const PictureResult& r) { return r.score > 0; }) >= 5;
}

TUserInfo::TUserInfo()
{
    // A virtual call inside a constructor reaches the class under construction, so the base
    // constructor can't run this override and it has to be called here.
    SetDefaults();
}

void TUserInfo::SetDefaults()
{
    TBaseUserInfo::SetDefaults();
    mMode = kModeUsual;
    mBackBrightness = 0.5f;
    mBackPickX = 1000;
    mBackPickY = 1000;
    mColorPickX = 1000;
    mColorPickY = 1000;
    mReserved = 0;
    mDifficulty = kDifficultyNotChosen;
    ResetModeProgress(kModeUsual);
    ResetModeProgress(kModeMixed);
}

void TUserInfo::ResetModeProgress(int mode)
{
    ModeProgress& progress = mModes[ValidMode(mode)];
    progress = ModeProgress();
    // Sized by the stage list as it stands now; if that list is longer later, ExtendResults adds
    // the difference.
    progress.results.assign(static_cast<size_t>(GetTotalLevels(GetStageList(mode))), PictureResult());
}

void TUserInfo::ExtendResults()
{
    for (int mode = 0; mode < kModeCount; ++mode) {
        const size_t levels = static_cast<size_t>(GetTotalLevels(GetStageList(mode)));
        if (mModes[mode].results.size() < levels)
            mModes[mode].results.resize(levels);
    }
}

ModeProgress& TUserInfo::GetModeProgress()
{
    return mModes[ValidMode(mMode)];
}

ModeProgress& TUserInfo::GetModeProgress(int mode)
{
    return mModes[ValidMode(mode)];
}

bool TUserInfo::HasProgress() const
{
    for (const ModeProgress& progress : mModes) {
        // The position and levelScore are not consulted, so they alone don't count as progress.
        if (progress.flagC || progress.totalScore != 0)
            return true;
        for (const PictureResult& result : progress.results)
            if (result.score != 0 || result.stars != 0 || result.time != 0)
                return true;
    }
    return false;
}

void TUserInfo::ChooseDifficulty(int difficulty)
{
    mDifficulty = difficulty;
    // Custom has no values to copy: mDifficultySettings stays as the player left it.
    if (difficulty == kDifficultyCustom)
        return;
    if (const TBaseVelmoraSettings* preset = GetDifficultyRanges()->GetPreset(difficulty))
        mDifficultySettings = *preset;
}

void TUserInfo::AddModeScore(int n)
{
    ModeProgress& progress = GetModeProgress();
    // Added in 64 bits, because a total near the int limit would overflow before the clamp could
    // act. A total of 100 with n = -150 gives -50 and is stored as 0.
    const long long sum = static_cast<long long>(progress.totalScore) + n;
    progress.totalScore = static_cast<int>(std::clamp<long long>(sum, 0, 0x7FFFFFFF));
    GetRewardConnector().modeTotal = progress.totalScore;
}

int TUserInfo::AdvanceToNextPicture()
{
    ModeProgress& progress = GetModeProgress();
    const StageList& list = GetStageList(mMode);
    const StageRecord* stage = GetStage(progress.stage, mMode);
    // The position is left alone in this case; stepping to the next picture is up to the caller.
    // In a stage of 10 levels, picture 8 still returns 1, while picture 9 falls through to the
    // stage change.
    if (stage && progress.picture < stage->LevelCount() - 1)
        return 1;
    // With three stages, stage 1 moves on to 2, and stage 2 wraps below. A stage number that has
    // no record wraps as well.
    if (stage && static_cast<size_t>(progress.stage) + 1 < list.size()) {
        ++progress.stage;
        progress.picture = -1;
        return 0;
    }
    progress.stage = 0;
    progress.picture = -1;
    return 2;
}

void TUserInfo::ReadOwn(TBaseBuffer& buffer)
{
    mDifficulty = buffer.ReadByte();
    if (mDifficulty > kDifficultyNotChosen) {
        TLog::Instance()->Printf("profile: difficulty %d unknown, not chosen yet", mDifficulty);
        mDifficulty = kDifficultyNotChosen;
    }
    mMode = buffer.ReadByte();
    if (mMode != kModeUsual && mMode != kModeMixed) {
        TLog::Instance()->Printf("profile: game mode %d unknown, usual mode", mMode);
        mMode = kModeUsual;
    }
    mReserved = buffer.ReadInt();
    mBackBrightness = std::clamp(buffer.ReadFloat(), 0.0f, 1.0f);
    for (int mode = 0; mode < kModeCount; ++mode)
        ReadModeProgress(buffer, mode);
    mBackPickX = buffer.ReadInt();
    mBackPickY = buffer.ReadInt();
    mColorPickX = buffer.ReadInt();
    mColorPickY = buffer.ReadInt();
    mDifficultySettings.ReadBinary(buffer);
}

void TUserInfo::ReadModeProgress(TBaseBuffer& buffer, int mode)
{
    ModeProgress& progress = mModes[mode];
    progress.stage = buffer.ReadInt();
    progress.picture = buffer.ReadInt();
    progress.levelScore = buffer.ReadInt();
    progress.totalScore = buffer.ReadInt();
    progress.reserved = buffer.ReadInt();
    progress.flagD = buffer.ReadByte() != 0;
    progress.flagE = buffer.ReadByte() != 0;
    progress.flagC = buffer.ReadByte() != 0;
    progress.flagA = buffer.ReadByte() != 0;
    progress.flagB = buffer.ReadByte() != 0;

    const int count = buffer.ReadInt();
    progress.results.clear();
    // A count beyond what the file holds stops at its end.
    const size_t fits = buffer.BytesLeft() / kResultBytes;
    // The sign is tested before the cast, since a negative count would turn into a huge size. A
    // count of 1000 with 120 bytes left gives 10 results.
    const size_t wanted = count > 0 ? std::min(static_cast<size_t>(count), fits) : 0;
    progress.results.resize(wanted);
    for (PictureResult& result : progress.results) {
        result.time = buffer.ReadInt();
        result.score = buffer.ReadInt();
        result.stars = buffer.ReadInt();
    }

    // Pictures added to the game since the profile was saved start unplayed;
    // a longer list keeps every result it read.
    ExtendResults();

    // A position that names no level of the list (the content changed, or a
    // damaged file) goes back to the start.
    const StageRecord* stage = GetStage(progress.stage, mode);
    if (!stage) {
        // The default position also gets here when the mode has no stages; that is no mismatch, so
        // it is not logged.
        if (progress.stage != 0 || progress.picture != -1)
            TLog::Instance()->Printf("profile: stage %d of mode %d not in the game, back to the start",
                                     progress.stage, mode);
        progress.stage = 0;
        progress.picture = -1;
    } else if (progress.picture < -1 || progress.picture >= stage->LevelCount()) {
        // The stage is kept and only the picture is dropped. A stage of 10 levels accepts -1 to 9,
        // where -1 means no picture.
        TLog::Instance()->Printf("profile: picture %d of stage %d not in the game", progress.picture, progress.stage);
        progress.picture = -1;
    }
}

void TUserInfo::WriteOwn(TBaseBuffer& buffer)
{
    buffer.WriteByte(mDifficulty);
    buffer.WriteByte(mMode);
    buffer.WriteInt(mReserved);
    buffer.WriteFloat(mBackBrightness);
    for (const ModeProgress& progress : mModes)
        WriteModeProgress(buffer, progress);
    buffer.WriteInt(mBackPickX);
    buffer.WriteInt(mBackPickY);
    buffer.WriteInt(mColorPickX);
    buffer.WriteInt(mColorPickY);
    mDifficultySettings.WriteBinary(buffer);
}

void TUserInfo::WriteModeProgress(TBaseBuffer& buffer, const ModeProgress& progress) const
{
    buffer.WriteInt(progress.stage);
    buffer.WriteInt(progress.picture);
    buffer.WriteInt(progress.levelScore);
    buffer.WriteInt(progress.totalScore);
    buffer.WriteInt(progress.reserved);
    // The flags are stored in the order D, E, C, A, B, which differs from their declaration, and
    // are read back as one byte each.
    buffer.WriteBool(progress.flagD);
    buffer.WriteBool(progress.flagE);
    buffer.WriteBool(progress.flagC);
    buffer.WriteBool(progress.flagA);
    buffer.WriteBool(progress.flagB);
    // The count precedes the results, because the reader sizes its list from it.
    buffer.WriteInt(static_cast<int32_t>(progress.results.size()));
    for (const PictureResult& result : progress.results) {
        buffer.WriteInt(result.time);
        buffer.WriteInt(result.score);
        buffer.WriteInt(result.stars);
    }
}

TUserInfo* GetUserInfo()
{
    if (!gUserInfo) {
        gUserInfo = std::make_unique<TUserInfo>();
        // The engine gets a plain pointer to the profile; ownership stays with gUserInfo.
        SetCurrentUserInfo(gUserInfo.get());
    }
    return gUserInfo.get();
}

void FreeUserInfo()
{
    // Cleared before the profile is destroyed, so the engine is not left with a pointer to freed
    // memory. A later GetUserInfo would create a new profile with default values.
    SetCurrentUserInfo(nullptr);
    gUserInfo.reset();
}
