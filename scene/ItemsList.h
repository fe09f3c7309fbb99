#pragma once
// ItemsList: a list of items to find in a room.
class ItemsList
{
public:
    virtual ~ItemsList() = default;
    virtual int ItemCount() const { return 0; }
    virtual void Update(float dt) { (void)dt; }
    virtual void LoadItemResources() {}
    virtual void UnloadItemResources() {}
};
