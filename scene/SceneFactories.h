#pragma once
// The scene's object, room and effector factories, kept in global pointers
// from start-up to shutdown.
#include <map>
#include <string>
#include <vector>

class TEffector;
class TObject;
class TRoom;

// One row of the object kind table: the "type" string of an "object"
// element, the class it names and the kind id that class reports.
struct TObjectKindRow
{
    const char* type;
    const char* className;
    int kind;
};

// Every type string a room file may name, in the order they are compared.
const std::vector<TObjectKindRow>& ObjectKindTable();
// The row of a type string (exact, case-sensitive), or null.
const TObjectKindRow* FindObjectKind(const std::string& type);

using TObjectMaker = TObject* (*)();

class TBaseObjectFactory
{
public:
    virtual ~TBaseObjectFactory() = default;
    // A new object for the type, owned by the caller; null when no class
    // is built for it. An empty type builds a plain TObject.
    virtual TObject* MakeObject(const std::string& type) = 0;
};

class TObjectFactory : public TBaseObjectFactory
{
public:
    // Registers every kind class built so far.
    TObjectFactory();
    TObject* MakeObject(const std::string& type) override;
    // Makes the type build its class; the type must be in the kind table.
    void Register(const std::string& type, TObjectMaker maker);
    bool HasMaker(const std::string& type) const;

private:
    std::map<std::string, TObjectMaker> mMakers;
};

// Fills the factory from the kind registration table (scene/objects/).
void RegisterObjectKinds(TObjectFactory& factory);

class TBaseRoomFactory
{
public:
    virtual ~TBaseRoomFactory() = default;
    virtual TRoom* Create(int a, int b) = 0;
};

class TRoomFactory : public TBaseRoomFactory
{
public:
    TRoom* Create(int a, int b) override;
};

class TBaseEffectorsFactory
{
public:
    virtual ~TBaseEffectorsFactory() = default;
    // A new effector for the type, owned by the caller; null when unknown.
    virtual TEffector* MakeEffector(const std::string& type) = 0;
};

using TEffectorMaker = TEffector* (*)();

class TEffectorsFactory : public TBaseEffectorsFactory
{
public:
    // Registers every effector kind (RegisterEffectorKinds).
    TEffectorsFactory();
    TEffector* MakeEffector(const std::string& type) override;
    void Register(const std::string& type, TEffectorMaker maker);

private:
    std::map<std::string, TEffectorMaker> mMakers;
};

extern TBaseObjectFactory* gObjectFactory;
extern TBaseRoomFactory* gRoomFactory;
extern TBaseEffectorsFactory* gEffectorsFactory;

// Creates the object, room and effector factories in that order, each only
// when its pointer is empty.
void CreateSceneFactories();
// Deletes the effector, object and room factories in that order and empties
// their pointers.
void FreeSceneFactories();
// The object factory, created when its pointer is empty.
TBaseObjectFactory& ObjectFactory();
