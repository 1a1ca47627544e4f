// Building objects from scene data, all or nothing.
#include "engine/scene/scene_builder.h"

#include <iterator>

#include <fmt/format.h>

#include "engine/core/errors.h"
#include "engine/core/field_codecs.h"
#include "engine/core/world.h"

namespace velmoro::engine {
namespace {

// Builds scene objects from parsed descriptions in two passes. The first walks the descriptions
// depth first, creating objects or copying templates, setting names, tags and transforms, and
// adding components whose field names are checked and queued in pending_. The second, applyFields,
// loads the queued values, so a reference can name an object described later in the file. Errors
// go through fail as a SceneDataError; the two public build methods catch whatever is thrown,
// discard the roots listed in roots_ and throw it on.
constexpr std::string_view kObjectKeys[] = {
    "name", "tag", "active", "position", "rotation", "scale", "components", "children", "template"};

}  // namespace

// The values of an object description under each key it may have, found in one pass over its
// keys (the first of a key written twice), and the first key it may not have.
struct SceneBuilder::ObjectKeys {
    // Each value is the index of its key text in kObjectKeys, so the two lists must keep the same
    // order.
    enum Key {
        kName,
        kTag,
        kActive,
        kPosition,
        kRotation,
        kScale,
        kComponents,
        kChildren,
        kTemplate
    };
    // Catches a key added to one list only. It compares counts, not order, so two swapped entries
    // would still compile.
    static_assert(kTemplate + 1 == std::size(kObjectKeys));

    // Keeps pointers into the description, which must outlive this object.
    explicit ObjectKeys(const DataValue& description) {
        for (const auto& [key, value] : description.asMap()) {
            std::size_t k = 0;
            while (k < std::size(kObjectKeys) && kObjectKeys[k] != key) ++k;
            if (k == std::size(kObjectKeys)) {
                // Remembered rather than thrown here, because the message names the object, which
                // does not exist yet. applyObjectKeys reports it.
                if (unknown == nullptr) unknown = &key;
            } else if (values[k] == nullptr) {
                values[k] = &value;
            }
        }
    }
    const DataValue* operator[](Key key) const { return values[key]; }

    const DataValue* values[std::size(kObjectKeys)] = {};
    const std::string* unknown = nullptr;
};

// The reader's view of one field while it is applied. The field's place in messages is put
// into words only when a message needs it: thousands of fields are read at every start.
class SceneBuilder::FieldContext final : public LoadContext {
  public:
    // `where` names a key of the object ("position"); with a `field`, `where` names the
    // component class whose field it is.
    FieldContext(const SceneBuilder& builder, SceneObject& holder, std::string_view where,
                 std::string_view field = {})
        : builder_(builder), holder_(holder), where_(where), field_(field) {}

    World& world() override { return builder_.world_; }
    SceneObject& resolveObject(std::string_view path) override {
        return builder_.resolve(holder_, path, *this);
    }
    void checkTemplate(std::string_view path) override {
        // The checker's error knows nothing of the object or field being read, so its text is
        // passed through fail, which adds both.
        try {
            builder_.checkTemplate_(path);
        } catch (const SceneDataError& e) {
            fail(e.what());
        }
    }
    [[noreturn]] void fail(std::string_view message) override {
        builder_.fail(&holder_, where(), message);
    }
    // Gives "position" for a key of the object, or "Rigidbody field 'mass'" when a field is set.
    std::string where() const {
        return field_.empty() ? std::string(where_) : fmt::format("{} field '{}'", where_, field_);
    }

  private:
    const SceneBuilder& builder_;
    SceneObject& holder_;
    // Both views point at text owned elsewhere, which must outlive the context.
    std::string_view where_;
    std::string_view field_;
};

SceneBuilder::SceneBuilder(World& world, const ComponentRegistry& registry, std::string label,
                           ObjectSpace space, TemplateLoader loadTemplate,
                           TemplateChecker checkTemplate)
    : world_(world),
      registry_(registry),
      label_(std::move(label)),
      space_(space),
      loadTemplate_(std::move(loadTemplate)),
      checkTemplate_(std::move(checkTemplate)) {}

// Puts the message together from the outside in, leaving out the parts that are not given: with
// all of them, "label: object 'path', position: message". A null object is for errors with no
// object to name, such as a bad root description.
void SceneBuilder::fail(const SceneObject* object, std::string_view where,
                        std::string_view message) const {
    std::string text = label_;
    if (object != nullptr) text += fmt::format(": object '{}'", object->path());
    if (!where.empty()) text += fmt::format(", {}", where);
    throw SceneDataError(fmt::format("{}: {}", text, message));
}

// Only roots are listed, as children are created under their parents. The pending entries hold raw
// pointers to the discarded objects' components, so they are dropped as well.
void SceneBuilder::discardBuilt() {
    for (SceneObject* root : roots_) world_.discard(*root);
    roots_.clear();
    pending_.clear();
    pendingFieldInfos_.clear();
}

// Creates the roots in list order, then sets fields. roots_ stays filled on success, so a builder
// is meant for one build: a second call would return the earlier roots too, and a failure in it
// would discard them.
std::vector<SceneObject*> SceneBuilder::buildRoots(const DataValue& objects) {
    try {
        if (!objects.isList()) fail(nullptr, "", "\"objects\" must be a list of objects");
        for (const DataValue& description : objects.asList()) buildObject(description, nullptr);
        applyFields();
    } catch (...) {
        discardBuilt();
        throw;
    }
    return roots_;
}

// Same two passes as buildRoots for a single description. buildObject with no parent has listed
// exactly that object, so on a fresh builder front() is the new root.
SceneObject& SceneBuilder::buildTemplate(const DataValue& description) {
    try {
        buildObject(description, nullptr);
        applyFields();
    } catch (...) {
        discardBuilt();
        throw;
    }
    return *roots_.front();
}

// Creates one object, by copying a template or from nothing, then applies the keys, which recurses
// into the children. Errors found before the object exists are reported against the parent, or
// against the file alone for a root.
SceneObject& SceneBuilder::buildObject(const DataValue& description, SceneObject* parent) {
    if (!description.isMap()) {
        fail(parent, "",
             fmt::format("an object must be described by an object, found {}",
                         description.kindName()));
    }
    const ObjectKeys keys(description);
    SceneObject* object = nullptr;
    bool isTemplateCopy = false;
    if (const DataValue* templatePath = keys[ObjectKeys::kTemplate]) {
        if (!templatePath->isString()) fail(parent, "template", "expected a template path");
        SceneObject* source = nullptr;
        try {
            source = &loadTemplate_(templatePath->asString());
        } catch (const SceneDataError& e) {
            // Reports the loader's error again with this file's label and the parent, so the
            // message shows which description asked for the template.
            fail(parent, "template", e.what());
        }
        // The copy is what gets changed from here on; the overrides below do not touch the loaded
        // source.
        object = &world_.copyTree(*source, parent, space_);
        isTemplateCopy = true;
    } else {
        std::string name = "Object";
        if (const DataValue* n = keys[ObjectKeys::kName]) {
            if (!n->isString()) fail(parent, "name", "expected a text");
            name = n->asString();
        }
        object = &world_.createObject(std::move(name), parent, space_);
    }
    // Listed at once, so that a failure below still frees it.
    if (parent == nullptr) roots_.push_back(object);
    applyObjectKeys(*object, keys, isTemplateCopy);
    return *object;
}

// Applies the keys in a fixed order, whatever their order in the file. An absent key leaves the
// object as it was, which for a template copy means the template's value stays.
void SceneBuilder::applyObjectKeys(SceneObject& object, const ObjectKeys& keys,
                                   bool isTemplateCopy) {
    if (keys.unknown != nullptr) fail(&object, "", fmt::format("unknown key '{}'", *keys.unknown));
    // A new object got its name when it was created, so only a template copy still needs it set
    // here.
    if (const DataValue* v = keys[ObjectKeys::kName]; v != nullptr && isTemplateCopy) {
        if (!v->isString()) fail(&object, "name", "expected a text");
        object.setName(v->asString());
    }
    if (const DataValue* v = keys[ObjectKeys::kTag]) {
        if (!v->isString()) fail(&object, "tag", "expected a text");
        object.setTag(v->asString());
    }
    if (const DataValue* v = keys[ObjectKeys::kActive]) {
        if (!v->isBool()) fail(&object, "active", "expected true or false");
        object.setActive(v->asBool());
    }
    Transform& t = object.transform();
    if (const DataValue* v = keys[ObjectKeys::kPosition]) {
        FieldContext at(*this, object, "position");
        // Loaded into a local first, so the transform is set only once the whole value has been
        // read without error.
        Vec3 p{};
        FieldCodec<Vec3>::load(p, *v, at);
        t.setLocalPosition(p);
    }
    if (const DataValue* v = keys[ObjectKeys::kRotation]) {
        FieldContext at(*this, object, "rotation");
        Quat q{};
        FieldCodec<Quat>::load(q, *v, at);
        t.setLocalRotation(q);
    }
    if (const DataValue* v = keys[ObjectKeys::kScale]) {
        FieldContext at(*this, object, "scale");
        // One number scales the three axes alike: 2 gives (2, 2, 2).
        if (v->isNumber()) {
            t.setLocalScale(Vec3(readFloat(*v, at)));
        } else {
            Vec3 s{};
            FieldCodec<Vec3>::load(s, *v, at);
            t.setLocalScale(s);
        }
    }
    if (const DataValue* v = keys[ObjectKeys::kComponents]) {
        addComponents(object, *v, isTemplateCopy);
    }
    if (const DataValue* v = keys[ObjectKeys::kChildren]) {
        if (!v->isList()) fail(&object, "children", "expected a list of objects");
        // For a template copy, these children are added to the ones that came with the copy.
        for (const DataValue& child : v->asList()) buildObject(child, &object);
    }
}

// Finds or adds the component for each entry, sets its enabled flag at once, and checks the field
// names. The values wait in pending_ until applyFields.
void SceneBuilder::addComponents(SceneObject& object, const DataValue& list, bool isTemplateCopy) {
    if (!list.isList()) fail(&object, "components", "expected a list of components");
    for (const DataValue& description : list.asList()) {
        if (!description.isMap()) fail(&object, "components", "a component must be an object");
        const DataValue* type = description.find("type");
        if (type == nullptr || !type->isString()) {
            fail(&object, "components", "a component needs a \"type\"");
        }
        const ClassInfo* info = registry_.find(type->asString());
        if (info == nullptr) {
            fail(&object, "components",
                 fmt::format("unknown component type '{}'", type->asString()));
        }
        if (!info->canCreate()) {
            fail(&object, "components",
                 fmt::format("{} cannot be created from scene data", info->name()));
        }
        // A template copy changes the component it already has of that type. A new object adds one
        // per entry, so there the same type listed twice gives two components, while on a copy the
        // second entry finds the first one's component again.
        Component* component = isTemplateCopy ? object.getComponentByName(info->name()) : nullptr;
        if (component == nullptr) component = &object.addComponent(*info);
        if (const DataValue* enabled = description.find("enabled")) {
            if (!enabled->isBool())
                fail(&object, info->name() + " field 'enabled'", "expected true or false");
            component->setEnabled(enabled->asBool());
        }
        // Where this component's fields begin in the shared list. If earlier components queued 5
        // fields, this is 5, and three fields here fill places 5 to 7.
        const std::size_t firstField = pendingFieldInfos_.size();
        // Looks the names up now, so an unknown field fails before a single field value has been
        // loaded.
        for (const auto& [key, value] : description.asMap()) {
            if (key == "type" || key == "enabled") continue;
            const FieldInfo* field = info->field(key);
            if (field == nullptr) {
                fail(&object, info->name(), fmt::format("unknown field '{}'", key));
            }
            pendingFieldInfos_.push_back(field);
        }
        // Holds a pointer to the description, not a copy, so the parsed data must stay alive and
        // unmoved until applyFields has run.
        pending_.push_back(PendingFields{component, &description, &object, firstField});
    }
}

// Second pass: loads the queued values into their components, in the order the components were
// described. A failed load throws out of the loop and the caller discards the whole build.
void SceneBuilder::applyFields() {
    // References may point anywhere in the file, so fields are set once every object exists.
    for (const PendingFields& p : pending_) {
        const ClassInfo& info = p.component->classInfo();
        // Pairs keys with the fields found earlier by position alone. This loop must skip the same
        // keys, in the same order, as the one in addComponents, or values would go to the wrong
        // fields.
        std::size_t next = p.firstField;
        for (const auto& [key, value] : p.description->asMap()) {
            if (key == "type" || key == "enabled") continue;
            FieldContext ctx(*this, *p.holder, info.name(), key);
            pendingFieldInfos_[next++]->load(*p.component, value, ctx);
        }
    }
    pending_.clear();
    pendingFieldInfos_.clear();
}

// Turns a path written in a field into an object. "." is the holder itself and "./Door" is looked
// up below it. Other paths start from the root in a template, or from a root's name in a scene. An
// empty path is an error, not a null reference.
SceneObject& SceneBuilder::resolve(SceneObject& holder, std::string_view path,
                                   const FieldContext& at) const {
    // Has a return type so that callers can write "return notFound()", but it never returns: fail
    // throws.
    const auto notFound = [&]() -> SceneObject& {
        fail(&holder, at.where(), fmt::format("no object at path '{}'", path));
    };
    if (path.empty()) return notFound();
    if (path == ".") return holder;
    if (path.starts_with("./")) {
        Transform* t = holder.transform().find(path.substr(2));
        if (t == nullptr) return notFound();
        return t->object();
    }
    if (space_ == ObjectSpace::Template) {
        // A template file has one root, so its paths leave the root's name out: "Body/Wheel" is
        // looked up below the root, and "/" is the root itself.
        SceneObject& root = holder.transform().root().object();
        if (path == "/") return root;
        Transform* t = root.transform().find(path);
        if (t == nullptr) return notFound();
        return t->object();
    }
    // "Gate/Door" splits into the root name "Gate" and the rest "Door". With no slash, the whole
    // path is the root name, since substr stops at the end of the text.
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    // Searches only the roots built by this builder, not others in the world. Roots may share a
    // name: if the first "Gate" has no "Door", the search goes on to the next.
    for (SceneObject* root : roots_) {
        if (root->name() != rootName) continue;
        if (slash == std::string_view::npos) return *root;
        if (Transform* t = root->transform().find(path.substr(slash + 1))) return t->object();
    }
    return notFound();
}

}  // namespace velmoro::engine
