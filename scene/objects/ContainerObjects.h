#pragma once
// Container kinds: objects whose main job is to hand the mouse to their
// children. A transparent frame passes presses to the child on top; a
// bring-to-top frame also lifts the pressed child above its siblings; groups
// spread their lock, visibility, start and cursor to their children; a
// mouse-events group gives every event to all of its children.
#include "scene/Object.h"

#include <vector>

class TTransparentObject : public TObject
{
public:
    int GetKind() const override { return 40; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse, bool& claimed) override;
    bool OnMouseUp(const TMouseRecord& mouse) override;
    bool AcceptsDrop(int arg) override;
};

class TBringToTopObject : public TTransparentObject
{
public:
    int GetKind() const override { return 41; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    void LoadState(TBaseBuffer& buffer) override;
    void OnLoaded() override;
    void SaveState(TBaseBuffer& buffer) override;

private:
    // The children in the room file's order, then any added since.
    std::vector<TObject*> FileOrder() const;
    // Puts the children in the order given (children it doesn't name keep
    // their order after those it does).
    void ArrangeChildren(const std::vector<TObject*>& order);

    std::vector<TObject*> mFileOrder; // not owned
};

class TGroupObject : public TTransparentObject
{
public:
    void SetVisible(bool value) override;
    int GetKind() const override { return 42; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    void OnLoaded() override;
    void Start(int step, int px, int py) override;
    void Unlock() override;
    void Lock() override;
    void CollectHintTargets(std::vector<TObject*>& list) override;
};

class TFoudedGroupObject : public TGroupObject
{
public:
    bool OnMouseDown(const TMouseRecord& mouse) override;
};

class TMouseEventsGroup : public TObject
{
public:
    int GetKind() const override { return 55; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse, bool& claimed) override;
    bool OnMouseUp(const TMouseRecord& mouse) override;
    bool AcceptsDrop(int arg) override;
};
