#pragma once
// Executers: stateless strategies that a scene object consults when it is
// pressed, clicked, given a tool, moved over, released or updated, and that
// give its hint text. An object names them with "exe" and "hintexe"; one
// instance of each kind serves every object.
#include "scene/SceneTypes.h"

#include <string>
#include <vector>

class TObject;

class TExecuter
{
public:
    virtual ~TExecuter() = default;
    virtual bool AcceptsTool(TObject* object, const std::string& tool);
    // False ignores the press.
    virtual bool MayPress(TObject* object, const TMouseRecord& mouse);
    virtual bool OnClick(TObject* object, const TMouseRecord& mouse);
    virtual bool OnTool(TObject* object, const TMouseRecord& mouse);
    virtual bool Exec5(int a, int b);
    virtual bool OnMouseMove(TObject* object, const TMouseRecord& mouse);
    virtual bool OnMouseUp(TObject* object, const TMouseRecord& mouse);
    virtual void Update(TObject* object, float dt);
};

// A found hidden-object item.
class TXOExecuter : public TExecuter
{
public:
    bool OnClick(TObject* object, const TMouseRecord& mouse) override;
};

// A click that misses the items.
class TXOMissExecuter : public TExecuter
{
public:
    bool OnClick(TObject* object, const TMouseRecord& mouse) override;
};

// An item that counts twice.
class TXODoubleScoresExecuter : public TExecuter
{
public:
    bool OnClick(TObject* object, const TMouseRecord& mouse) override;
};

// A click hands out a tool.
class TGiveTool : public TExecuter
{
public:
    bool OnClick(TObject* object, const TMouseRecord& mouse) override;
};

// A tool use hands out a tool.
class TGiveToolAfterTool : public TExecuter
{
public:
    bool OnTool(TObject* object, const TMouseRecord& mouse) override;
};

// Clicks and tool uses each mark the tool-use entry of their step.
class TToolToolExecuter : public TExecuter
{
public:
    bool OnClick(TObject* object, const TMouseRecord& mouse) override;
    bool OnTool(TObject* object, const TMouseRecord& mouse) override;
};

// The hint text of an object.
class THintExecuter : public TExecuter
{
public:
    virtual void GetText(std::string& out, TObject* object, const TMouseRecord& mouse);
};

// An interaction with an item of the current list.
class TIteractionExecuter : public TExecuter
{
public:
    bool OnClick(TObject* object, const TMouseRecord& mouse) override;
};

// Fills the registry from the table of kinds and installs it as the objects'
// executer lookup; a second call does nothing.
void RegisterExecuters();
// Deletes every executer, empties the registry and removes the lookup.
void FreeExecuters();
// The registered executer of that name; logs "Wrong executer %s" and answers
// null for a name the registry doesn't hold.
TExecuter* FindRegisteredExecuter(const std::string& name);
// The names in the registry, in its order.
std::vector<std::string> RegisteredExecuterNames();
