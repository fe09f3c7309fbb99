#pragma once
// TEffector: animates one scene object over time. A room builds effectors
// from its "effector" elements through the effector factory, clones one for
// every further object that names it and binds each to its object.
#include <string>

class TObject;
class TiXmlElement;
class TBaseBuffer;

class TEffector
{
public:
    TEffector() = default;
    virtual ~TEffector() = default;
    TEffector(const TEffector&) = default;
    TEffector& operator=(const TEffector&) = delete;

    // Reads the element's attributes ("name" and the kind's own).
    virtual void LoadFromXml(const TiXmlElement* element);
    // A new effector of the same kind and settings, not bound to an object.
    virtual TEffector* Clone() const = 0;
    virtual void SetTarget(TObject* target) { mTarget = target; }
    virtual bool Update(float dt) { (void)dt; return false; }
    virtual void Start() {}
    virtual void Stop() {}

    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }
    TObject* GetTarget() const { return mTarget; }

    std::string mName;
    TObject* mTarget = nullptr; // not owned
};
