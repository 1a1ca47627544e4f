// SceneBuilder: turns the object descriptions of one scene or template file into objects,
// all or nothing.
//
// An object description:
//   {"name": "Gate", "tag": "obstacle", "active": true,
//    "position": [0, 0, 5], "rotation": [0, 90, 0], "scale": [1, 2, 1] (or one number),
//    "components": [{"type": "Rigidbody", "enabled": true, "mass": 1200}, ...],
//    "children": [ ...object descriptions... ]}
// or a copy of a template with overrides of its root:
//   {"template": "props/ramp", "name": "Ramp 1", "position": [...], "components": [...]}
// where each listed component sets fields of the root's component of that type (or adds one).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/data_value.h"
#include "engine/core/scene_object.h"

namespace velmoro::engine {

class World;

class SceneBuilder {
  public:
    // Loads a template by path (for template copies inside a file); throws SceneDataError.
    using TemplateLoader = std::function<SceneObject&(std::string_view path)>;
    // Checks that a template path can be loaded later; throws SceneDataError.
    using TemplateChecker = std::function<void(std::string_view path)>;

    SceneBuilder(World& world, const ComponentRegistry& registry, std::string label,
                 ObjectSpace space, TemplateLoader loadTemplate, TemplateChecker checkTemplate);

    // Builds a scene file's "objects" list as roots; throws SceneDataError, leaving nothing.
    std::vector<SceneObject*> buildRoots(const DataValue& objects);
    // Builds one template file's root object; throws SceneDataError, leaving nothing.
    SceneObject& buildTemplate(const DataValue& description);

  private:
    struct PendingFields {
        Component* component;
        const DataValue* description;
        SceneObject* holder;
        std::size_t firstField;  // in pendingFieldInfos_, one per key of the description
    };
    class FieldContext;

    SceneObject& buildObject(const DataValue& description, SceneObject* parent);
    struct ObjectKeys;
    void applyObjectKeys(SceneObject& object, const ObjectKeys& keys, bool isTemplateCopy);
    void addComponents(SceneObject& object, const DataValue& list, bool isTemplateCopy);
    void applyFields();
    void discardBuilt();
    [[noreturn]] void fail(const SceneObject* object, std::string_view where,
                           std::string_view message) const;
    SceneObject& resolve(SceneObject& holder, std::string_view path,
                         const FieldContext& at) const;

    World& world_;
    const ComponentRegistry& registry_;
    std::string label_;
    ObjectSpace space_;
    TemplateLoader loadTemplate_;
    TemplateChecker checkTemplate_;
    std::vector<SceneObject*> roots_;
    std::vector<PendingFields> pending_;
    // The fields the pending descriptions name, found once, when they are checked.
    std::vector<const FieldInfo*> pendingFieldInfos_;
};

}  // namespace velmoro::engine
