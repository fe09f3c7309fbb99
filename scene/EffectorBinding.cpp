#include "scene/EffectorBinding.h"

#include "engine/Log.h"
#include "scene/Effector.h"
#include "scene/Object.h"

namespace {

void LogObjectsWithoutEffector(const std::string& fileName, const std::vector<std::unique_ptr<TObject>>& objects)
{
    for (const auto& object : objects) {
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
