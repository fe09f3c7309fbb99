#pragma once
// The effector factory: makes effectors by the "type" of their room-file
// element. Kinds are entered explicitly by RegisterEffectorKinds at start-up.
#include <map>
#include <memory>
#include <string>

class TEffector;

class TBaseEffectorsFactory
{
public:
    virtual ~TBaseEffectorsFactory() = default;
    // A new effector of that type (compared exactly), or null.
    virtual std::unique_ptr<TEffector> Create(const std::string& type) const = 0;
};

class TEffectorsFactory : public TBaseEffectorsFactory
{
public:
    using Maker = std::unique_ptr<TEffector> (*)();

    // Enters every effector kind.
    TEffectorsFactory();

    std::unique_ptr<TEffector> Create(const std::string& type) const override;
    // Enters (or replaces) the maker of a type.
    void Register(const std::string& type, Maker maker);

private:
    std::map<std::string, Maker> mMakers;
};

// The table of effector kinds: "", "cadr", "parent_signal", "random",
// "randomsv", "trajectory", "showpocket", "shake".
void RegisterEffectorKinds(TEffectorsFactory& factory);

// Creates an effector through the program's factory, making the factory
// first when there is none yet; null for an unknown type.
std::unique_ptr<TEffector> CreateEffector(const std::string& type);
