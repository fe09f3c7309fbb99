#pragma once
// How a space gives its objects their effectors: a copy of an effector for
// every further object that names it, the binding of objects and effectors
// by name, and the checks made once they are bound.
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TEffector;
class TObject;

// Logs every effector that no object names (it never runs) and every object,
// at any depth, that names an effector the space doesn't have (it stays
// still); fileName identifies the space's file in the lines.
void LogUnboundEffectors(const std::string& fileName, const std::vector<std::unique_ptr<TEffector>>& effectors,
                         const std::vector<std::unique_ptr<TObject>>& objects);

// Keys the effectors of one space hold together, copies included. An
// effector named by more objects than its copies can afford moves only the
// first of them (in creation order); the others are logged and stay still.
constexpr size_t kMaxSpaceEffectorKeys = size_t{1} << 20;

// Copies effectors for the objects that name them, over the effector names
// of the objects a space has loaded so far (in creation order).
class TEffectorCopies
{
public:
    TEffectorCopies(const std::vector<std::string*>& names, const std::vector<std::unique_ptr<TEffector>>& held,
                    const std::string& fileName);

    // Appends the effector to effectors. When n objects name it, the first
    // n - 1 of them are renamed "<name>_n", ..., "<name>_2" and a copy under
    // each new name goes before it; the last keeps the name and the
    // effector itself.
    void Add(std::unique_ptr<TEffector> effector, std::vector<std::unique_ptr<TEffector>>& effectors);

private:
    // Renames object i, which then counts under its new name.
    void Rename(size_t i, const std::string& name);

    const std::vector<std::string*>& mNames;
    // Indexes into mNames by the name they hold, ascending.
    std::unordered_map<std::string, std::vector<size_t>> mByName;
    size_t mKeys = 0;
    std::string mFileName;
};

// Every object, at any depth, whose effector name an effector bears keeps
// that effector (the last of the name) and becomes its target; below an
// object that took a name, the objects of that name take nothing.
void BindEffectorsByName(const std::vector<std::unique_ptr<TObject>>& objects,
                         const std::vector<std::unique_ptr<TEffector>>& effectors);
