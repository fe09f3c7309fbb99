#include "engine/files/UserInfoBase.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Log.h"

#include <algorithm>

TBaseUserInfo::TBaseUserInfo()
{
    SetDefaults();
}

bool TBaseUserInfo::Load(const std::string& path)
{
    TBufferBin buffer;
    if (!buffer.Load(path, true, kSaveCrcSeed))
        return false;
    buffer.ReadInt(); // format version, not checked
    ReadBody(buffer);
    ReadOwn(buffer);
    // The check value has passed, so the file comes from this program: a
    // shorter one (an older, smaller profile) reads what is missing as 0, and
    // bytes left over (a newer build's additions) are not needed here.
    return true;
}

bool TBaseUserInfo::Save(const std::string& path)
{
    if (mPairs.size() > kMaxPairs) {
        TLog::Instance()->Printf("profile %s not saved: %zu state pairs, at most %zu fit", path.c_str(),
                                 mPairs.size(), kMaxPairs);
        return false;
    }
    TBufferBin buffer;
    buffer.WriteInt(kFormatVersion);
    WriteBody(buffer);
    WriteOwn(buffer);
    // Refuses (and keeps the old file) when something could not be stored.
    return buffer.Save(path, true, kSaveCrcSeed);
}

void TBaseUserInfo::ReadBody(TBaseBuffer& buffer)
{
    mMusicLevel = buffer.ReadFloat();
    mVoiceLevel = buffer.ReadFloat();
    mSoundLevel = buffer.ReadFloat();
    mCounter = std::max(0, static_cast<int>(buffer.ReadInt()));
    mFlag = buffer.ReadByte();
    mSecondFlag = buffer.ReadByte() != 0;
    const int countLow = buffer.ReadByte();
    const int count = countLow | (buffer.ReadByte() << 8);
    mPairs.clear();
    for (int i = 0; i < count; ++i) {
        // A short file ends the list instead of filling it with empty pairs.
        if (buffer.IsReadAtEnd() || buffer.ReadFailed())
            break;
        StatePair pair;
        pair.key = buffer.ReadString();
        pair.value = buffer.ReadString();
        if (buffer.ReadFailed())
            break;
        mPairs.push_back(std::move(pair));
    }
}

void TBaseUserInfo::WriteBody(TBaseBuffer& buffer)
{
    // The levels go in the order music, voice, sound.
    buffer.WriteFloat(mMusicLevel);
    buffer.WriteFloat(mVoiceLevel);
    buffer.WriteFloat(mSoundLevel);
    buffer.WriteInt(mCounter);
    buffer.WriteByte(mFlag);
    buffer.WriteBool(mSecondFlag);
    const size_t count = std::min(mPairs.size(), kMaxPairs);
    buffer.WriteByte(static_cast<int>(count & 0xFF));
    buffer.WriteByte(static_cast<int>((count >> 8) & 0xFF));
    for (size_t i = 0; i < count; ++i) {
        buffer.WriteString(mPairs[i].key);
        buffer.WriteString(mPairs[i].value);
    }
}

void TBaseUserInfo::ReadOwn(TBaseBuffer&)
{
}

void TBaseUserInfo::WriteOwn(TBaseBuffer&)
{
}

bool TBaseUserInfo::HasKey(const std::string& key) const
{
    return std::any_of(mPairs.begin(), mPairs.end(), [&](const StatePair& p) { return p.key == key; });
}

bool TBaseUserInfo::HasValue(const std::string& key, const std::string& value) const
{
    return std::any_of(mPairs.begin(), mPairs.end(),
                       [&](const StatePair& p) { return p.key == key && p.value == value; });
}

void TBaseUserInfo::SetValue(const std::string& key, const std::string& value)
{
    auto it = std::find_if(mPairs.begin(), mPairs.end(), [&](const StatePair& p) { return p.key == key; });
    if (it == mPairs.end()) {
        AddPair(key, value);
        return;
    }
    if (it->value == value)
        return;
    it->value = value;
    if (mListener)
        mListener->OnValueChanged(key, value);
}

void TBaseUserInfo::AddPair(const std::string& key, const std::string& value)
{
    if (HasValue(key, value))
        return;
    // Copies first: key and value may refer into the list that grows here.
    StatePair pair{key, value};
    mPairs.push_back(pair);
    if (mListener)
        mListener->OnPairAdded(pair.key, pair.value);
}

void TBaseUserInfo::Reset()
{
    SetDefaults();
}

void TBaseUserInfo::SetDefaults()
{
    mFlag = 0;
    mPairs.clear();
    mMusicLevel = 0.4f;
    mSoundLevel = 0.5f;
    mVoiceLevel = 0.5f;
    mFourthLevel = 0.5f;
    mSecondFlag = false;
    mCounter = 0;
}

int TBaseUserInfo::AddToCounter(int n)
{
    const long long sum = static_cast<long long>(mCounter) + n;
    mCounter = sum < 0 ? 0 : static_cast<int>(std::min<long long>(sum, 0x7FFFFFFF));
    return n;
}

void TBaseUserInfo::SetFlag()
{
    mFlag = 1;
}

namespace {
TBaseUserInfo* gCurrentUserInfo = nullptr;
}

TBaseUserInfo* CurrentUserInfo()
{
    return gCurrentUserInfo;
}

void AddCurrentUserPair(const std::string& key, const std::string& value)
{
    if (gCurrentUserInfo)
        gCurrentUserInfo->AddPair(key, value);
}

void SetCurrentUserInfo(TBaseUserInfo* info)
{
    gCurrentUserInfo = info;
}

THopaBaseUserInfo* CurrentHopaUserInfo()
{
    return dynamic_cast<THopaBaseUserInfo*>(gCurrentUserInfo);
}

