#pragma once
// The engine's part of the current user's profile: sound levels, key/value
// state pairs, a counter and two flags, and the profile file that stores
// them. The game derives its profile from it and adds its own block to the
// same file through ReadOwn/WriteOwn.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TBaseBuffer;

struct StatePair
{
    std::string key;
    std::string value;
};

class TBaseUserInfoListener
{
public:
    virtual ~TBaseUserInfoListener() = default;
    virtual void OnPairAdded(const std::string& /*key*/, const std::string& /*value*/) {}
    virtual void OnValueChanged(const std::string& /*key*/, const std::string& /*value*/) {}
    // The profile's difficulty record has changed.
    virtual void OnSettingsChanged() {}
};

class TBaseUserInfo
{
public:
    // The first field of every profile file.
    static constexpr int kFormatVersion = 1000;
    // Most state pairs a profile file can hold.
    static constexpr size_t kMaxPairs = 0xFFFF;

    TBaseUserInfo();
    virtual ~TBaseUserInfo() = default;

    // Reads the profile file. False, with nothing changed, when the file is
    // missing or damaged; false also when bytes are left over after the
    // profile (its values are taken all the same). Values missing at the end
    // of a short file read as 0.
    virtual bool Load(const std::string& path);
    // Writes the profile file whole; false when it could not be written.
    virtual bool Save(const std::string& path);
    virtual bool HasKey(const std::string& key) const;
    virtual bool HasValue(const std::string& key, const std::string& value) const;
    // Changes the first pair with the key, or adds one.
    virtual void SetValue(const std::string& key, const std::string& value);
    // Appends a pair unless exactly this pair exists.
    virtual void AddPair(const std::string& key, const std::string& value);
    virtual void Reset();
    // Every field to its default except the listener.
    virtual void SetDefaults();
    // Adds n to the counter, which never goes below 0; answers n.
    virtual int AddToCounter(int n);
    virtual void SetFlag();
    virtual void ReadBody(TBaseBuffer& buffer);
    virtual void WriteBody(TBaseBuffer& buffer);
    // The derived block; nothing in the base.
    virtual void ReadOwn(TBaseBuffer& buffer);
    virtual void WriteOwn(TBaseBuffer& buffer);

    uint8_t mFlag = 0;
    TBaseUserInfoListener* mListener = nullptr; // not owned
    std::vector<StatePair> mPairs;              // in insertion order
    float mMusicLevel = 0.4f;                   // the music volume
    float mSoundLevel = 0.5f;                   // sound channel 0
    float mVoiceLevel = 0.5f;                   // sound channel 1
    float mFourthLevel = 0.5f;                  // sound channel 2; not saved
    bool mSecondFlag = false;
    int mCounter = 0;                           // never below 0
};

// The hidden-object kind of profile: a key/value test, storing a pair and a
// settings record with the periodic-hint interval and the hint-effect
// switch. Scene features that need it stay off for any other profile.
class THopaBaseUserInfo : public TBaseUserInfo
{
public:
    struct HintSettings
    {
        // Seconds between periodic hints; 0 or less: none.
        int hintInterval = 0;
        bool hintEffect = false;
        // Map locations with work left show their task marker.
        bool mapTasks = false;
    };

    bool TestValue(const std::string& key, const std::string& value) const { return HasValue(key, value); }
    void StoreValue(const std::string& key, const std::string& value) { AddPair(key, value); }
    const HintSettings& GetHintSettings() const { return mHintSettings; }

    HintSettings mHintSettings;
};

// The current user's profile, or null; the game sets it when it makes its
// profile and clears it when the profile goes.
TBaseUserInfo* CurrentUserInfo();
void SetCurrentUserInfo(TBaseUserInfo* info);
// Adds a pair to the current user's profile; nothing when there is none.
void AddCurrentUserPair(const std::string& key, const std::string& value);
// The current profile when it is a hidden-object profile, else null.
THopaBaseUserInfo* CurrentHopaUserInfo();

