#pragma once
// Object and style records of UI description files, found by name.
#include "gui/ui/UIBaseBox.h"
#include "gui/ui/UIStyle.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

class TUIInfoHolder
{
public:
    TUIInfoHolder() = default;
    virtual ~TUIInfoHolder() = default;
    TUIInfoHolder(const TUIInfoHolder&) = delete;
    TUIInfoHolder& operator=(const TUIInfoHolder&) = delete;

    // A new empty record for a type string, or null.
    virtual std::unique_ptr<TUIBaseBox> CreateObject(const std::string& type);
    // A new empty style for a type string, or null.
    virtual std::unique_ptr<TUIStyle> CreateStyle(const std::string& type);

    // Reads the "style" and then the "object" children of root (null: nothing).
    void Load(const TiXmlElement* root);
    // The first record of that exact name, or null.
    TUIBaseBox* FindObject(const std::string& name) const;
    // The first record of that name when it is of class T, or null.
    template <class T>
    T* Find(const std::string& name) const
    {
        return dynamic_cast<T*>(FindObject(name));
    }
    const TUIStyle* FindStyle(const std::string& name) const;

    std::vector<std::unique_ptr<TUIBaseBox>> mRecords;
    std::map<std::string, std::unique_ptr<TUIStyle>> mStyles;
    std::map<std::string, std::unique_ptr<TXmlAttributes>> mAttributeSets;
};

// The holder of the select-user window: knows "textselectuser" records and
// styles as well.
class TUIInfoHolderSelectUser : public TUIInfoHolder
{
public:
    std::unique_ptr<TUIBaseBox> CreateObject(const std::string& type) override;
    std::unique_ptr<TUIStyle> CreateStyle(const std::string& type) override;
};

// The holder of "ui/interface.xml" and "buy.xml", filled at start-up.
extern TUIInfoHolder GlobalUIInfoHolder;
