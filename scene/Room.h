#pragma once
// A room: a scene read from a room XML file.
#include "scene/EffectorListener.h"
#include "scene/GameSpace.h"

#include <string>

class TBaseRoom : public TGameSpace, public TShowPocketEffectorListener
{
public:
    ~TBaseRoom() override = default;
};

class TRoom : public TBaseRoom
{
public:
    // An empty room: nothing read, not activated.
    TRoom() = default;
    ~TRoom() override = default;
    TRoom(const TRoom&) = delete;
    TRoom& operator=(const TRoom&) = delete;

    // Opens the room file; when it opens, keeps its name and counts as
    // loaded. A file that does not open leaves the room empty.
    void Load(const std::string& fileName);
    // Prepares a loaded room for play; only the first call acts.
    void Activate(int mode);
    // Shows the room; the caller sets mShown first.
    void Show() override;
    void Update(float dt) override;
    void Draw() override;

    const std::string& FileName() const { return mFileName; }
    bool IsLoaded() const { return mLoaded; }
    bool IsActivated() const { return mActivated; }

    bool mShown = false;

private:
    std::string mFileName;
    bool mLoaded = false;
    bool mActivated = false;
};
