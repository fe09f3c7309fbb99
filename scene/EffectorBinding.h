#pragma once
// Checks made once a space has bound its effectors to its objects.
#include <memory>
#include <string>
#include <vector>

class TEffector;
class TObject;

// Logs every effector that no object names (it never runs) and every object,
// at any depth, that names an effector the space doesn't have (it stays
// still); fileName identifies the space's file in the lines.
void LogUnboundEffectors(const std::string& fileName, const std::vector<std::unique_ptr<TEffector>>& effectors,
                         const std::vector<std::unique_ptr<TObject>>& objects);
