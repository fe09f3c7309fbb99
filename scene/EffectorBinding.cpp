/*
 * Matches effectors to scene objects by name. TEffectorCopies::Add splits a name shared by several
 * objects into separate names, with a copy of the effector under each new one, within a key
 * budget. BindEffectorsByName walks the object trees and sets the pointers both ways, object to
 * effector and effector to target. LogUnboundEffectors reads those pointers, so its lines mean
 * something only after the binding.
 */
#include "scene/EffectorBinding.h"

#include "engine/files/Log.h"
#include "scene/Effector.h"
#include "scene/Object.h"

#include <algorithm>

namespace {

using EffectorsByName = std::unordered_map<std::string, std::vector<TEffector*>>;

// Walks depth first. taken holds the names bound by the current object's ancestors, so a
// descendant of the same name can't pull the effector away from them. It points into the objects,
// which must stay in place during the walk.
void BindTree(TObject& object, const EffectorsByName& byName, std::vector<const std::string*>& taken)
{
    const auto found = byName.find(object.mEffectorName);
    const bool binds = found != byName.end() &&
                       std::none_of(taken.begin(), taken.end(),
                                    [&object](const std::string* name) { return *name == object.mEffectorName; });
    if (binds) {
        for (TEffector* effector : found->second) {
            object.mEffector = effector;
            effector->SetTarget(&object);
        }
        taken.push_back(&object.mEffectorName);
    }
    for (const auto& child : object.Children())
        BindTree(*child, byName, taken);
    // Freed once the subtree is done, so a sibling tree may take the name again.
    if (binds)
        taken.pop_back();
}

void LogObjectsWithoutEffector(const std::string& fileName, const std::vector<std::unique_ptr<TObject>>& objects)
{
    for (const auto& object : objects) {
        // Objects whose name Add cleared have an empty one here and are not reported a second
        // time.
        if (!object->mEffectorName.empty() && !object->mEffector)
            TLog::Instance()->Printf("%s: object \"%s\" names effector \"%s\", which does not exist",
                                     fileName.c_str(), object->name.c_str(), object->mEffectorName.c_str());
        LogObjectsWithoutEffector(fileName, object->Children());
    }
}

} // namespace

void LogUnboundEffectors(const std::string& fileName, const std::vector<std::unique_ptr<TEffector>>& effectors,
                         const std::vector<std::unique_ptr<TObject>>& objects)
{
    for (const auto& effector : effectors)
        if (!effector->GetTarget())
            TLog::Instance()->Printf("%s: effector \"%s\" animates no object, skipped", fileName.c_str(),
                                     effector->GetName().c_str());
    LogObjectsWithoutEffector(fileName, objects);
}

// names is kept by reference and indexed by position, so it must outlive this object and keep its
// order.
TEffectorCopies::TEffectorCopies(const std::vector<std::string*>& names,
                                 const std::vector<std::unique_ptr<TEffector>>& held, const std::string& fileName)
    : mNames(names), mFileName(fileName)
{
    for (size_t i = 0; i < names.size(); ++i)
        mByName[*names[i]].push_back(i);
    for (const auto& effector : held)
        mKeys += std::max<size_t>(effector->KeyCount(), 1);
}

void TEffectorCopies::Rename(size_t i, const std::string& name)
{
    *mNames[i] = name;
    std::vector<size_t>& indexes = mByName[name];
    // Keeps the indexes ascending, so "the first objects" in Add still means creation order.
    indexes.insert(std::lower_bound(indexes.begin(), indexes.end(), i), i);
}

void TEffectorCopies::Add(std::unique_ptr<TEffector> effector, std::vector<std::unique_ptr<TEffector>>& effectors)
{
    const std::string name = effector->GetName();
    std::vector<size_t> naming;
    if (const auto found = mByName.find(name); found != mByName.end()) {
        // Taken out of the map before any renaming, because Rename inserts into the same map.
        naming = std::move(found->second);
        mByName.erase(found);
    }
    const size_t keys = std::max<size_t>(effector->KeyCount(), 1);
    // With 1,048,000 keys held and 100 in this effector, 576 / 100 leaves room for 5. The
    // comparison keeps the unsigned subtraction from wrapping once the budget is passed.
    const size_t affordable = mKeys < kMaxSpaceEffectorKeys ? (kMaxSpaceEffectorKeys - mKeys) / keys : 0;
    // The effector itself is kept whatever it holds, as a room file gives it.
    size_t moving = std::max<size_t>(naming.size(), 1);
    if (moving > affordable && moving > 1) {
        const size_t kept = std::max<size_t>(affordable, 1);
        TLog::Instance()->Printf("%s: effector \"%s\" (%d keys) is named by %d objects; only the first %d move, "
                                 "more copies would pass %d keys in the room",
                                 mFileName.c_str(), name.c_str(), static_cast<int>(keys),
                                 static_cast<int>(naming.size()), static_cast<int>(kept),
                                 static_cast<int>(kMaxSpaceEffectorKeys));
        for (size_t i = kept; i < naming.size(); ++i)
            mNames[naming[i]]->clear();
        naming.resize(kept);
        moving = kept;
    }
    // Three objects naming "a" become "a_3", "a_2" and "a"; the loop stops before the last one,
    // which gets the original.
    for (size_t i = 0; i + 1 < naming.size(); ++i) {
        const std::string copyName = name + "_" + std::to_string(naming.size() - i);
        Rename(naming[i], copyName);
        std::unique_ptr<TEffector> copy(effector->Clone());
        if (copy) {
            copy->SetName(copyName);
            effectors.push_back(std::move(copy));
        }
    }
    if (!naming.empty())
        mByName[name].push_back(naming.back());
    mKeys += keys * moving;
    effectors.push_back(std::move(effector));
}

void BindEffectorsByName(const std::vector<std::unique_ptr<TObject>>& objects,
                         const std::vector<std::unique_ptr<TEffector>>& effectors)
{
    EffectorsByName byName;
    for (const auto& effector : effectors)
        byName[effector->GetName()].push_back(effector.get());
    std::vector<const std::string*> taken;
    for (const auto& object : objects)
        BindTree(*object, byName, taken);
}
