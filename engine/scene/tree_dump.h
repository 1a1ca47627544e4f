// The live object tree as data: scene, paths, names, tags, active flags, components and their
// fields (a widget's bindings among them).
#pragma once

#include <string>

#include "engine/core/data_value.h"

namespace velmoro::engine {

class SceneObject;
class World;

// One object and everything under it, as dumpTree writes each object.
DataValue dumpObject(const SceneObject& object);
DataValue dumpTree(const World& world);
std::string dumpTreeJson(const World& world);

}  // namespace velmoro::engine
