#pragma once

#include <string>
#include <vector>

namespace rv {

class World;

/// What is wrong with how the objects of `world` are wired: every required field left unset and every
/// operation a button calls by name that its target does not have, one line each ("OBJECT: TYPE.FIELD
/// is not set"). Empty when all is well.
std::vector<std::string> SceneWiringFaults(const World& world);

/// Throws one std::runtime_error naming every fault SceneWiringFaults finds. The engine runs it on
/// every scene it builds, so a scene wired wrongly fails once, when it is built, instead of at some
/// later Start or Update, and again every frame.
void CheckSceneWiring(const World& world);

}  // namespace rv
