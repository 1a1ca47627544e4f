// Dumping the live object tree.
#include "engine/scene/tree_dump.h"

#include "engine/core/world.h"
#include "engine/scene/json_data.h"

namespace velmoro::engine {

// Turns live objects into plain data by walking the tree depth first, and writes that as JSON
// text. dumpTreeJson calls dumpTree, which adds the active scene's name and index and calls
// dumpObject for each root. Entries are appended in a fixed order, and nothing in the world is
// changed.
DataValue dumpObject(const SceneObject& object) {
    DataValue::List components;
    for (const auto& c : object.components()) {
        DataValue::Map fields;
        for (const FieldInfo& f : c->classInfo().fields()) fields.emplace_back(f.name, f.dump(*c));
        DataValue::Map entry;
        entry.emplace_back("type", c->classInfo().name());
        entry.emplace_back("enabled", c->enabled());
        // Fields get a map of their own, unlike in scene files where they stand beside "type" and
        // "enabled", so a field's name cannot clash with those two.
        entry.emplace_back("fields", std::move(fields));
        components.push_back(std::move(entry));
    }
    DataValue::List children;
    for (const Transform* child : object.transform().children()) {
        children.push_back(dumpObject(child->object()));
    }
    const Transform& t = object.transform();
    DataValue::Map node;
    node.emplace_back("path", object.path());
    node.emplace_back("name", object.name());
    node.emplace_back("tag", object.tag());
    // The object's own flag and the state in the tree are both written, since they can differ, as
    // when a parent is switched off.
    node.emplace_back("active", object.activeSelf());
    node.emplace_back("activeInTree", object.activeInTree());
    node.emplace_back("position", FieldCodec<Vec3>::dump(t.position()));
    node.emplace_back("rotation", FieldCodec<Quat>::dump(t.rotation()));
    node.emplace_back("components", std::move(components));
    node.emplace_back("children", std::move(children));
    return node;
}

// A world without roots still gives both keys, with an empty "objects" list.
DataValue dumpTree(const World& world) {
    DataValue::Map scene;
    scene.emplace_back("name", world.activeSceneName());
    scene.emplace_back("index", world.activeSceneIndex());
    DataValue::List objects;
    for (const SceneObject* root : world.roots()) objects.push_back(dumpObject(*root));
    DataValue::Map tree;
    tree.emplace_back("scene", std::move(scene));
    tree.emplace_back("objects", std::move(objects));
    return tree;
}

std::string dumpTreeJson(const World& world) {
    return toJson(dumpTree(world), 1);
}

}  // namespace velmoro::engine
