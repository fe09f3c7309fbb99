#pragma once
// ItemsList: a list of items to find in a room.
class TObject;

class ItemsList
{
public:
    virtual ~ItemsList() = default;
    virtual int ItemCount() const { return 0; }
    // The index of the item that the object makes, or -1.
    virtual int FindItemContaining(const TObject* object) const { (void)object; return -1; }
    // The item counts now (its active mark).
    virtual bool IsItemActive(int index) const { (void)index; return false; }
    // Every item of the list has been found.
    virtual bool IsComplete() const { return false; }
    virtual void Update(float dt) { (void)dt; }
    virtual void LoadItemResources() {}
    virtual void UnloadItemResources() {}
};
