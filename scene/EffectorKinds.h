#pragma once
// The table of effector kinds the effector factory builds, and creation
// through the program's factory.
#include <memory>
#include <string>

class TEffector;
class TEffectorsFactory;

// Enters every kind by its "type": "" (TEffector), "cadr", "parent_signal",
// "random", "randomsv", "trajectory", "showpocket", "shake".
void RegisterEffectorKinds(TEffectorsFactory& factory);

// An effector of the type through the program's factory, which is made
// first when there is none yet; null for an unknown type.
std::unique_ptr<TEffector> CreateEffector(const std::string& type);
