#pragma once
// TTool: a tool the player holds and applies to scene objects.
#include <string>

class TTool
{
public:
    virtual ~TTool() = default;
    virtual const std::string& GetName() const { return mName; }
    virtual bool IsComplete() const { return true; }
    virtual int GetKind() const { return 0; }
    virtual void StartPower(float power) { (void)power; }
    virtual void OnApply(int x, int y, int step) { (void)x; (void)y; (void)step; }
    virtual void LoadResources() {}
    virtual void UnloadResources() {}

    std::string mName;
};
