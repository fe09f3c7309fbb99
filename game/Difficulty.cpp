/*
 * Holds level settings and the limits for choosing them, and moves settings between XML, binary
 * buffers and memory. DifficultyRanges::Load fills a record from an XML root, building each preset
 * through ReadXml, and GetDifficultyRanges hands out the shared record. Until Load has run, that
 * record has zero limits and no presets, so GetPreset returns null.
 */
#include "game/Difficulty.h"

#include "engine/files/BufferBin.h"
#include "engine/files/Xml.h"

#include <tinyxml.h>

#include <memory>

namespace {
std::unique_ptr<DifficultyRanges> gRanges;
}

bool IsPlayableDifficulty(int difficulty)
{
    return difficulty >= kDifficultyCasual && difficulty <= kDifficultyCustom;
}

void TBaseVelmoraSettings::ReadBinary(TBaseBuffer& buffer)
{
    // The order must stay the same as in WriteBinary, as nothing in the data marks which value is
    // which.
    mFillColorRecharge = buffer.ReadInt();
    mUseTimer = buffer.ReadInt();
    mMaxErrors = buffer.ReadInt();
    mSecsPerOneCell = buffer.ReadFloat();
}

void TBaseVelmoraSettings::ReadXml(const TiXmlElement* element)
{
    mUseTimer = XmlGetInt(element, "usetimer", mUseTimer);
    mFillColorRecharge = XmlGetInt(element, "fillcolorrecharge", mFillColorRecharge);
    mMaxErrors = XmlGetInt(element, "maxerrorscount", mMaxErrors);
    mSecsPerOneCell = XmlGetFloat(element, "secsperonecell", mSecsPerOneCell);
}

void TBaseVelmoraSettings::WriteBinary(TBaseBuffer& buffer) const
{
    buffer.WriteInt(mFillColorRecharge);
    buffer.WriteInt(mUseTimer);
    buffer.WriteInt(mMaxErrors);
    buffer.WriteFloat(mSecsPerOneCell);
}

bool operator==(const TBaseVelmoraSettings& a, const TBaseVelmoraSettings& b)
{
    return a.mUseTimer == b.mUseTimer && a.mFillColorRecharge == b.mFillColorRecharge &&
           a.mMaxErrors == b.mMaxErrors && a.mSecsPerOneCell == b.mSecsPerOneCell;
}

void DifficultyRanges::Load(const TiXmlElement* root)
{
    mFillColorRechargeMin = XmlGetInt(root, "fillcolorrechargemin", 30);
    mFillColorRechargeMax = XmlGetInt(root, "fillcolorrechargemax", 120);
    mErrorsMin = XmlGetInt(root, "errorsmin", 1);
    mErrorsMax = XmlGetInt(root, "errorsmax", 15);
    mSecsPerOneCellMin = XmlGetInt(root, "secsperonecellmin", 2);
    mSecsPerOneCellMax = XmlGetInt(root, "secsperonecellmax", 10);
    // Emptied so that a second Load replaces the presets instead of adding to them.
    mPresets.clear();
    std::vector<TiXmlElement*> children;
    XmlGetChildren(root, "settings", children);
    for (const TiXmlElement* child : children) {
        // A fresh object for each child: an attribute left out falls back to the class default,
        // such as 30 for the recharge, not to the previous preset's value.
        TBaseVelmoraSettings preset;
        preset.ReadXml(child);
        mPresets.push_back(preset);
    }
}

const TBaseVelmoraSettings* DifficultyRanges::GetPreset(int index) const
{
    if (index < 0 || index >= PresetCount())
        return nullptr;
    // Points into mPresets, so it holds only until the next Load or FreeDifficultyRanges.
    return &mPresets[static_cast<size_t>(index)];
}

DifficultyRanges* GetDifficultyRanges()
{
    if (!gRanges)
        gRanges = std::make_unique<DifficultyRanges>();
    return gRanges.get();
}

void FreeDifficultyRanges()
{
    // Pointers from GetDifficultyRanges dangle after this; a later call makes a new empty record.
    gRanges.reset();
}
