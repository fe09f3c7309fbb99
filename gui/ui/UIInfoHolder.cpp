/*
 * Turns the children of a UI description into records that screens look up by name. Load reads the
 * styles first, then makes an object for each known type string, reads it, applies its style and
 * stores it under its name. The virtual Create methods let a derived holder add types without
 * changing Load. The holder owns all styles and records, and the Find methods lend out plain
 * pointers. Repeated calls of Load add to what is already there.
 */
#include "gui/ui/UIInfoHolder.h"

#include "engine/files/Xml.h"
#include "gui/ui/UIButtonRecords.h"
#include "gui/ui/UITextRecords.h"
#include "gui/ui/UIWindowRecords.h"

#include <tinyxml.h>

// Other holders fall back on this one for styles while they load, so it has to be filled before
// them for its styles to be found.
TUIInfoHolder GlobalUIInfoHolder;

// The comparison is exact, including case. An unknown type gives null, which Load takes as a sign
// to skip the element.
std::unique_ptr<TUIBaseBox> TUIInfoHolder::CreateObject(const std::string& type)
{
    if (type == "image")
        return std::make_unique<TUIMyImage>();
    if (type == "button")
        return std::make_unique<TUIMyButton>();
    if (type == "hintbox")
        return std::make_unique<TUIHintBox>();
    if (type == "backbox")
        return std::make_unique<TUIBackBox>();
    if (type == "taskbox")
        return std::make_unique<TUITaskBox>();
    if (type == "listbox")
        return std::make_unique<TUIListBox>();
    if (type == "toolholder")
        return std::make_unique<TUIToolHolder>();
    if (type == "regenerbutton2")
        return std::make_unique<TUIRegenerateButton2Info>();
    if (type == "text")
        return std::make_unique<TUIText>();
    if (type == "imagetext")
        return std::make_unique<TUIImageText>();
    if (type == "tutorialwindow")
        return std::make_unique<TUITutorialWindow>();
    if (type == "tutorial")
        return std::make_unique<TUITutorial>();
    if (type == "window")
        return std::make_unique<TUIClassicWindow>();
    if (type == "flywindow")
        return std::make_unique<TUIFlyWindow>();
    if (type == "slider")
        return std::make_unique<TUIBaseSlider>();
    if (type == "edit")
        return std::make_unique<TUIEdit>();
    // An object with an empty type becomes a plain box.
    if (type == "rect" || type.empty())
        return std::make_unique<TUIBaseBox>();
    if (type == "regenervideobutton2")
        return std::make_unique<TRegenerateVideoButton2Info>();
    if (type == "lockinterfbtn")
        return std::make_unique<TUILockInterfButton>();
    if (type == "progressbarcomplete")
        return std::make_unique<TUIProgressBarComplete>();
    return nullptr;
}

// The class chosen here matters later: a button record takes its button values only from a
// TUIButtonStyle, not from the plain style that an empty type gives.
std::unique_ptr<TUIStyle> TUIInfoHolder::CreateStyle(const std::string& type)
{
    if (type.empty())
        return std::make_unique<TUIStyle>();
    if (type == "text")
        return std::make_unique<TUITextStyle>();
    if (type == "button")
        return std::make_unique<TUIButtonStyle>();
    if (type == "slider")
        return std::make_unique<TUISliderStyle>();
    if (type == "progressbarcomplete")
        return std::make_unique<TUIProgressBarCompleteStyle>();
    return nullptr;
}

std::unique_ptr<TUIBaseBox> TUIInfoHolderSelectUser::CreateObject(const std::string& type)
{
    // The extra type is tried first and the rest is left to the base method, so this holder still
    // knows the ordinary types.
    if (type == "textselectuser")
        return std::make_unique<TUITextSelected>();
    return TUIInfoHolder::CreateObject(type);
}

std::unique_ptr<TUIStyle> TUIInfoHolderSelectUser::CreateStyle(const std::string& type)
{
    if (type == "textselectuser")
        return std::make_unique<TUISelectedTextStyle>();
    return TUIInfoHolder::CreateStyle(type);
}

void TUIInfoHolder::Load(const TiXmlElement* root)
{
    if (!root)
        return;
    std::vector<TiXmlElement*> styles;
    // All styles are read before any object, so an object may name a style that stands further
    // down in the same description.
    XmlGetChildren(root, "style", styles);
    for (const TiXmlElement* element : styles) {
        const std::string name = XmlGetString(element, "name");
        std::unique_ptr<TUIStyle> style = CreateStyle(XmlGetString(element, "type"));
        if (!style)
            continue;
        style->Read(element);
        mStyles.emplace(name, std::move(style));  // the first style of a name wins
    }

    std::vector<TiXmlElement*> objects;
    XmlGetChildren(root, "object", objects);
    for (const TiXmlElement* element : objects) {
        auto attributes = std::make_unique<TXmlAttributes>();
        attributes->Load(element);
        const std::string name = XmlGetString(element, "name");
        std::unique_ptr<TUIBaseBox> record = CreateObject(XmlGetString(element, "type"));
        if (!record)
            continue;
        record->Read(element);
        // Must follow Read, which sets mStyle and the sizes that ApplyStyle tests for zero.
        if (!record->mStyle.empty()) {
            const TUIStyle* style = FindStyle(record->mStyle);
            // The holder's own styles come first, so a local style hides a global one of the same
            // name. The address test spares the global holder a second search of itself. A name
            // found in neither place leaves the record as read.
            if (!style && this != &GlobalUIInfoHolder)
                style = GlobalUIInfoHolder.FindStyle(record->mStyle);
            if (style)
                record->ApplyStyle(*style);
        }
        // Read does not set the name, and it has to be stored before the move below empties the
        // pointer.
        record->mName = name;
        mRecords.push_back(std::move(record));
        // For a repeated name the last attribute set replaces the earlier one, while both records
        // stay in the list and FindObject answers the first.
        mAttributeSets[name] = std::move(attributes);
    }
}

// Searches in loading order, in time that grows with the number of records. The pointer stays good
// when later loads extend the list, as only the owning pointers move, not the records.
TUIBaseBox* TUIInfoHolder::FindObject(const std::string& name) const
{
    for (const auto& record : mRecords)
        if (record->mName == name)
            return record.get();
    return nullptr;
}

// The style still belongs to the map, so the caller must not delete it or keep it longer than the
// holder.
const TUIStyle* TUIInfoHolder::FindStyle(const std::string& name) const
{
    const auto it = mStyles.find(name);
    return it == mStyles.end() ? nullptr : it->second.get();
}
