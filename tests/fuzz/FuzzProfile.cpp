// Profile file reader. The input is the profile's data after the check
// value; the target puts the right check value in front so that the body
// reader sees every input, writes the file and loads it. What was read must
// survive being written and read again.
#include "engine/files/BufferBin.h"
#include "engine/files/UserInfoBase.h"
#include "fuzz/FuzzEnv.h"

#include <vector>

namespace {

bool SameProfile(const TBaseUserInfo& a, const TBaseUserInfo& b)
{
    if (a.mPairs.size() != b.mPairs.size())
        return false;
    for (size_t i = 0; i < a.mPairs.size(); ++i)
        if (a.mPairs[i].key != b.mPairs[i].key || a.mPairs[i].value != b.mPairs[i].value)
            return false;
    return a.mFlag == b.mFlag && a.mSecondFlag == b.mSecondFlag && a.mCounter == b.mCounter &&
           FloatToThousandths(a.mMusicLevel) == FloatToThousandths(b.mMusicLevel) &&
           FloatToThousandths(a.mVoiceLevel) == FloatToThousandths(b.mVoiceLevel) &&
           FloatToThousandths(a.mSoundLevel) == FloatToThousandths(b.mSoundLevel);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint32_t stored = size ? Crc32(data, size, kSaveCrcSeed) : 0u;
    std::vector<uint8_t> file;
    file.reserve(size + 4);
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<uint8_t>(stored >> (8 * i)));
    file.insert(file.end(), data, data + size);
    if (!FuzzWriteUserFile("user:fuzz_profile.dat", file.data(), file.size()))
        return 0;

    TBaseUserInfo profile;
    profile.Load("user:fuzz_profile.dat");
    FUZZ_CHECK(profile.mCounter >= 0);
    FUZZ_CHECK(profile.mPairs.size() <= TBaseUserInfo::kMaxPairs);

    // The same file without a valid check value is refused and changes nothing.
    file[0] ^= 0x5A;
    FuzzWriteUserFile("user:fuzz_profile.dat", file.data(), file.size());
    TBaseUserInfo untouched;
    untouched.SetValue("kept", "yes");
    FUZZ_CHECK(!untouched.Load("user:fuzz_profile.dat"));
    FUZZ_CHECK(untouched.HasValue("kept", "yes") && untouched.mPairs.size() == 1);

    // What was read is written back (as Save lays it out) and read again
    // unchanged.
    TBufferBin out;
    out.WriteInt(TBaseUserInfo::kFormatVersion);
    profile.WriteBody(out);
    profile.WriteOwn(out);
    FUZZ_CHECK(!out.WriteFailed());
    FUZZ_CHECK(out.ReadInt() == TBaseUserInfo::kFormatVersion);
    TBaseUserInfo again;
    again.ReadBody(out);
    again.ReadOwn(out);
    FUZZ_CHECK(out.IsReadAtEnd() && !out.ReadFailed());
    FUZZ_CHECK(SameProfile(profile, again));
    return 0;
}
