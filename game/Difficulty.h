#pragma once
// Difficulty: the four values that govern a level, the slider ranges of the
// custom difficulty and the preset difficulties read from "settings.xml".
#include <vector>

class TBaseBuffer;
class TiXmlElement;

// Difficulty indexes as the profile stores them.
enum DifficultyIndex
{
    kDifficultyCasual = 0,
    kDifficultyNormal = 1,
    kDifficultyExpert = 2,
    kDifficultyCustom = 3,
    kDifficultyNotChosen = 4,
};

// True for 0..3, the difficulties a level can be judged with.
bool IsPlayableDifficulty(int difficulty);

class TBaseVelmoraSettings
{
public:
    TBaseVelmoraSettings() = default;
    virtual ~TBaseVelmoraSettings() = default;
    TBaseVelmoraSettings(const TBaseVelmoraSettings&) = default;
    TBaseVelmoraSettings& operator=(const TBaseVelmoraSettings&) = default;

    // 16 bytes: recharge, use timer, maximum errors, seconds per region in
    // thousandths.
    virtual void ReadBinary(TBaseBuffer& buffer);
    // Each attribute present overrides the current value.
    virtual void ReadXml(const TiXmlElement* element);
    virtual void WriteBinary(TBaseBuffer& buffer) const;

    int mUseTimer = 0;
    int mFillColorRecharge = 30;
    int mMaxErrors = 0;
    float mSecsPerOneCell = 2.0f;
};

bool operator==(const TBaseVelmoraSettings& a, const TBaseVelmoraSettings& b);

class DifficultyRanges
{
public:
    // Reads the six ranges from the root of "settings.xml" and every
    // "settings" child as a preset, in file order.
    void Load(const TiXmlElement* root);

    // The preset at index: 0 casual, 1 normal, 2 expert, and 3 the values the
    // custom difficulty starts from. Null when the file gave none there.
    const TBaseVelmoraSettings* GetPreset(int index) const;
    int PresetCount() const { return static_cast<int>(mPresets.size()); }

    int mFillColorRechargeMin = 0;
    int mFillColorRechargeMax = 0;
    int mErrorsMin = 0;
    int mErrorsMax = 0;
    int mSecsPerOneCellMin = 0;
    int mSecsPerOneCellMax = 0;
    std::vector<TBaseVelmoraSettings> mPresets;
};

// The one record, created empty on first use.
DifficultyRanges* GetDifficultyRanges();
// Shutdown.
void FreeDifficultyRanges();
