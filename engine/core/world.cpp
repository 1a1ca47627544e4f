// The world: objects, lifecycle callbacks, the frame, scene loads.
#include "engine/core/world.h"

#include <algorithm>

#include <fmt/format.h>

namespace velmoro::engine {

namespace {

// Appends the objects of a tree to order, parents before children, children in order.
void appendTreeInOrder(SceneObject& at, std::vector<SceneObject*>& order) {
    order.push_back(&at);
    for (Transform* child : at.transform().children()) appendTreeInOrder(child->object(), order);
}

// A snapshot, so callers may relink or mark the objects while they go through it.
std::vector<SceneObject*> treeInOrder(SceneObject& root) {
    std::vector<SceneObject*> order;
    appendTreeInOrder(root, order);
    return order;
}

}  // namespace

World::World() : scheduler_(time_, log_) {}

World::~World() {
    // Callbacks first, while every service and subsystem still exists.
    destroyEverything();
    // Objects still here were not freed at the end of a frame: templates, which are in no root's
    // tree, and whatever end() kept. The scheduler must let go of their components before they are
    // freed.
    for (auto& object : objects_) {
        for (auto& c : object->components_) scheduler_.forget(*c);
    }
    // The raw pointers go before the components they point to, and the versions move so that no
    // cached list still counts as current.
    live_.clear();
    ++liveVersion_;
    ++liveCompactions_;
    ++hierarchyVersion_;
    objects_.clear();
    while (!subsystems_.empty()) subsystems_.pop_back();
}

void World::end() {
    // Set first, so that endOfFrame() runs the destroy callbacks but leaves the memory of objects
    // and components in place until the destructor.
    keepsDestroyed_ = true;
    destroyEverything();
    while (!subsystems_.empty()) subsystems_.pop_back();
}

void World::destroyEverything() {
    if (hasDestroyedEverything_) return;
    // Set before any callback, so the destructor does nothing here after end() has run.
    hasDestroyedEverything_ = true;
    // The endOfFrame() below would otherwise load the waiting scene into a world that is being
    // taken down.
    pendingScene_.reset();
    for (SceneObject* root : std::vector<SceneObject*>(roots_)) {
        if (!root->isDestroyPending_) destroy(*root);
    }
    endOfFrame();
}

// --- Objects ------------------------------------------------------------------------------

SceneObject& World::createObject(std::string name, SceneObject* parent) {
    return createObject(std::move(name), parent, ObjectSpace::Scene);
}

SceneObject& World::createObject(std::string name, SceneObject* parent, ObjectSpace space) {
    // Each object is held by its own pointer, so references to it stay good when objects_ grows.
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name), space));
    SceneObject& object = *objects_.back();
    ++hierarchyVersion_;
    if (parent != nullptr) {
        // Linked by hand rather than through setParent(): the object is new and has no components,
        // so there is no world pose to keep and nobody to call back.
        object.transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&object.transform_);
        object.transform_.changed();
    } else if (space == ObjectSpace::Scene) {
        roots_.push_back(&object);
    }
    if (space == ObjectSpace::Scene) {
        // Stored without callbacks; later components read it when they are attached. An object
        // made under a hidden parent starts out hidden.
        object.isActiveInTree_ =
            object.isActiveSelf_ && (parent == nullptr || parent->activeInTree());
    }
    return object;
}

void World::attachComponent(SceneObject& object, Component& component) {
    component.sequence_ = nextSequence_++;
    component.isLive_ = true;
    live_.push_back(&component);
    ++liveVersion_;
    ++hierarchyVersion_;
    // The component is listed before its first callback. Under a hidden object nothing is called
    // now; refreshActive() does it when the object is shown.
    if (component.enabled_ && object.activeInTree()) componentBecameActive(component);
}

// Leads a component through awake (once), onEnable (each time it becomes active) and the queue for
// start (once). Each flag is set before its callback, so a callback that comes back in here does
// not repeat the step. A call for a component that is already active does nothing.
void World::componentBecameActive(Component& c) {
    if (c.isDestroyPending_) return;
    if (!c.hasAwoken_) {
        c.hasAwoken_ = true;
        c.awake();
        // awake may have hidden the object or disabled the component.
        if (!c.isActiveAndEnabled() || c.isDestroyPending_) return;
    }
    if (!c.isEnabledCalled_) {
        c.isEnabledCalled_ = true;
        ++hierarchyVersion_;
        c.onEnable();
    }
    // Checked again because onEnable may have disabled the component. start itself waits for
    // runPendingStarts(), and the queued flag keeps the component from being listed twice.
    if (!c.hasStarted_ && !c.isStartQueued_ && c.isActiveAndEnabled()) {
        c.isStartQueued_ = true;
        startQueue_.push_back(&c);
    }
}

void World::componentBecameInactive(Component& c) {
    // onDisable answers an earlier onEnable; a component that was never enabled hears nothing.
    if (!c.isEnabledCalled_) return;
    c.isEnabledCalled_ = false;
    ++hierarchyVersion_;
    c.onDisable();
}

// Brings the stored flag in line with the object's own switch and its parent's flag, then tells
// the components and goes on to the children. A parent must be up to date before its children,
// since they read its stored flag.
void World::refreshActive(SceneObject& object) {
    if (object.space_ != ObjectSpace::Scene) return;
    const SceneObject* parent = object.parent();
    const bool isActive = object.isActiveSelf_ && (parent == nullptr || parent->isActiveInTree_);
    // The children's state depends on this flag alone, so when it stands the whole subtree can be
    // skipped.
    if (isActive == object.isActiveInTree_) return;
    object.isActiveInTree_ = isActive;
    ++hierarchyVersion_;
    if (!isActive) {
        // Goes by index and reads the size each time, because a callback may add components and
        // make the vector move.
        for (std::size_t i = 0; i < object.components_.size(); ++i) {
            Component& c = *object.components_[i];
            if (!c.isLive_) continue;
            scheduler_.stopRoutines(c);
            componentBecameInactive(c);
        }
    } else {
        for (std::size_t i = 0; i < object.components_.size(); ++i) {
            Component& c = *object.components_[i];
            if (!object.isActiveInTree_) return;  // a callback hid the object again
            if (c.isLive_ && c.enabled_) componentBecameActive(c);
        }
    }
    // Callbacks may reparent children, so walk a copy.
    const std::vector<Transform*> children = object.transform_.children_;
    for (Transform* child : children) {
        // A child that a callback moved elsewhere was already refreshed by its setParent().
        if (child->parent_ == &object.transform_) refreshActive(child->object());
    }
}

// Copies the structure and the plain state, and notes each original with its copy. Component
// fields are left to stagedCopy(), since a field may refer to an object that has no copy yet.
SceneObject& World::copyTreeInto(const SceneObject& original, SceneObject* parent,
                                 ObjectSpace space,
                                 std::vector<std::pair<const SceneObject*, SceneObject*>>& objects,
                                 std::vector<std::pair<const Component*, Component*>>& components) {
    SceneObject& copy = createObject(original.name_, parent, space);
    copy.tag_ = original.tag_;
    copy.isActiveSelf_ = original.isActiveSelf_;
    // Written straight into the members, with a single changed() afterwards instead of one for
    // each setter.
    copy.transform_.localPosition_ = original.transform_.localPosition_;
    copy.transform_.localRotation_ = original.transform_.localRotation_;
    copy.transform_.localScale_ = original.transform_.localScale_;
    copy.transform_.changed();
    objects.emplace_back(&original, &copy);
    copy.components_.reserve(original.components_.size());
    copy.transform_.children_.reserve(original.transform_.children_.size());
    for (const auto& c : original.components_) {
        // Not attached through attachComponent(): the copy is neither live nor numbered until
        // commitTrees(), so setting enabled_ here calls nothing.
        auto made = c->classInfo().create();
        made->enabled_ = c->enabled_;
        made->object_ = &copy;
        made->classInfo_ = c->classInfo_;
        components.emplace_back(c.get(), made.get());
        copy.components_.push_back(std::move(made));
    }
    // createObject() appends each child to its parent, so the copies keep the originals' order.
    for (const Transform* child : original.transform_.children_) {
        copyTreeInto(child->object(), &copy, space, objects, components);
    }
    return copy;
}

namespace {

// Originals to copies, as sorted lists: a copy is most often a few objects, for which a search
// in a short list beats building hash tables.
class CopyMap final : public RemapContext {
  public:
    CopyMap(std::vector<std::pair<const SceneObject*, SceneObject*>> objects,
            std::vector<std::pair<const Component*, Component*>> components)
        : objects_(std::move(objects)), components_(std::move(components)) {
        // Sorted by the original's address, the order that find() searches in.
        std::sort(objects_.begin(), objects_.end());
        std::sort(components_.begin(), components_.end());
    }

    SceneObject* mapObject(SceneObject* original) const override { return find(objects_, original); }
    Component* mapComponent(Component* original) const override {
        return find(components_, original);
    }
    const std::vector<std::pair<const Component*, Component*>>& components() const {
        return components_;
    }

  private:
    template <class T>
    static T* find(const std::vector<std::pair<const T*, T*>>& pairs, const T* original) {
        // Finds the first original not below the wanted one, which may be a different one: among
        // addresses 10, 20 and 30, a search for 25 lands on 30, hence the equality test. Null
        // means the original lies outside the copied tree.
        const auto it = std::lower_bound(pairs.begin(), pairs.end(), original,
                                         [](const auto& pair, const T* p) { return pair.first < p; });
        return it != pairs.end() && it->first == original ? it->second : nullptr;
    }

    std::vector<std::pair<const SceneObject*, SceneObject*>> objects_;
    std::vector<std::pair<const Component*, Component*>> components_;
};

}  // namespace

SceneObject& World::stagedCopy(const SceneObject& original, std::size_t* treeSize) {
    std::size_t objectCount = 0;
    std::size_t componentCount = 0;
    // A lambda cannot name itself, so it is handed to itself as self for the recursion.
    const auto count = [&](const SceneObject& at, const auto& self) -> void {
        ++objectCount;
        componentCount += at.components_.size();
        for (const Transform* child : at.transform_.children_) self(child->object(), self);
    };
    // Counting first lets the lists be sized once; the caller can pass the object count on to
    // commitTrees() for the same use.
    count(original, count);
    if (treeSize != nullptr) *treeSize = objectCount;
    std::vector<std::pair<const SceneObject*, SceneObject*>> objects;
    std::vector<std::pair<const Component*, Component*>> components;
    objects.reserve(objectCount);
    components.reserve(componentCount);
    objects_.reserve(objects_.size() + objectCount);
    // Built unattached and unlisted, so that no callback runs while fields are still missing.
    SceneObject& copy = copyTreeInto(original, nullptr, ObjectSpace::Staging, objects, components);
    // Each component's fields are copied on their own, so the map's order serves as well as the
    // tree's.
    const CopyMap map(std::move(objects), std::move(components));
    // Runs when the whole tree exists, so a field that refers to a later sibling or child already
    // finds its copy. Both sides come from the same class, so one list of fields serves for the
    // two.
    for (auto [from, to] : map.components()) {
        for (const FieldInfo& f : from->classInfo().fields()) f.copy(*to, *from, map);
    }
    return copy;
}

SceneObject& World::copyTree(const SceneObject& original, SceneObject* parent, ObjectSpace space) {
    SceneObject& copy = stagedCopy(original);
    if (space == ObjectSpace::Template) {
        // Only the space changes. A template gets no live components and no place in roots_, so
        // the frame does not reach it.
        for (SceneObject* object : treeInOrder(copy)) object->space_ = ObjectSpace::Template;
    }
    // The local pose is kept, so the copy sits to its new parent as the original does to its own.
    if (parent != nullptr) copy.transform_.setParent(&parent->transform_, false);
    if (space == ObjectSpace::Scene) commitStaged(copy);
    return copy;
}

SceneObject& World::instantiate(const SceneObject& original, SceneObject* parent) {
    std::size_t treeSize = 0;
    SceneObject& copy = stagedCopy(original, &treeSize);
    // Placed under its parent before anything is called back, so that awake sees its place.
    if (parent != nullptr) copy.transform_.setParent(&parent->transform_, false);
    SceneObject* const roots[] = {&copy};
    commitTrees(roots, treeSize);
    return copy;
}

SceneObject& World::instantiate(const SceneObject& original, const Vec3& position,
                                const Quat& rotation, SceneObject* parent) {
    std::size_t treeSize = 0;
    SceneObject& copy = stagedCopy(original, &treeSize);
    if (parent != nullptr) copy.transform_.setParent(&parent->transform_, false);
    // After the parent is set, because the world pose is turned into a local one through that
    // parent.
    copy.transform_.setPositionAndRotation(position, rotation);
    SceneObject* const roots[] = {&copy};
    commitTrees(roots, treeSize);
    return copy;
}

// An empty reference or a world without a scene source gives null quietly. A SceneDataError ends
// the run through failRun(), also when it comes out of a callback made during the commit.
SceneObject* World::instantiate(const TemplateRef& ref, SceneObject* parent) {
    if (ref.empty() || sceneSource_ == nullptr) return nullptr;
    try {
        return &instantiate(sceneSource_->templateRoot(*this, ref.path()), parent);
    } catch (const SceneDataError& e) {
        failRun(e);
        return nullptr;
    }
}

SceneObject* World::instantiate(const TemplateRef& ref, const Vec3& position, const Quat& rotation,
                                SceneObject* parent) {
    if (ref.empty() || sceneSource_ == nullptr) return nullptr;
    try {
        return &instantiate(sceneSource_->templateRoot(*this, ref.path()), position, rotation,
                            parent);
    } catch (const SceneDataError& e) {
        failRun(e);
        return nullptr;
    }
}

void World::commitStaged(SceneObject& root) {
    SceneObject* const roots[] = {&root};
    commitTrees(roots);
}

void World::commitStaged(const std::vector<SceneObject*>& roots) {
    commitTrees(roots);
}

// Works in two passes: first every object of every tree is marked, numbered and listed, then the
// components are called back. objectCount only sizes the list.
void World::commitTrees(std::span<SceneObject* const> roots, std::size_t objectCount) {
    // Every object joins the scene before the first callback, so that finds made from awake
    // see the whole scene.
    std::vector<SceneObject*> order;
    order.reserve(objectCount);
    for (SceneObject* root : roots) {
        // Where this root's objects begin in order: after a first tree of 3, the second starts at
        // 3, so the first is not numbered and listed again.
        const std::size_t first = order.size();
        appendTreeInOrder(*root, order);
        for (std::size_t i = first; i < order.size(); ++i) {
            SceneObject* object = order[i];
            object->space_ = ObjectSpace::Scene;
            const SceneObject* parent = object->parent();
            // Parents come before children in order, so the parent's flag is already settled. It
            // is stored directly, as refreshActive() would start the callbacks too early.
            object->isActiveInTree_ =
                object->isActiveSelf_ && (parent == nullptr || parent->isActiveInTree_);
            for (auto& c : object->components_) {
                c->sequence_ = nextSequence_++;
                c->isLive_ = true;
                live_.push_back(c.get());
            }
            ++liveVersion_;
            ++hierarchyVersion_;
        }
        // A copy that was placed under a parent is reached through it and must not be listed as a
        // root as well.
        if (root->transform_.parent_ == nullptr) roots_.push_back(root);
    }
    // A callback may hide or destroy what comes later, so each object is checked as it comes.
    for (SceneObject* object : order) {
        for (std::size_t i = 0; i < object->components_.size(); ++i) {
            Component& c = *object->components_[i];
            // A component that an earlier callback already activated passes through here without
            // hearing anything twice. destroy() from a callback only queues, so the pointers in
            // order still hold.
            if (object->isActiveInTree_ && c.enabled_ && c.isLive_) componentBecameActive(c);
        }
    }
}

// Frees a tree at once and without callbacks. It leaves live_, the start queue and the scheduler
// alone, so it suits only a tree that was never committed.
void World::discard(SceneObject& root) {
    const std::vector<SceneObject*> order = treeInOrder(root);
    unlinkObject(root);
    for (SceneObject* object : order) {
        object->lifetime_.end();
        for (auto& c : object->components_) c->lifetime_.end();
    }
    std::erase_if(objects_, [&](const std::unique_ptr<SceneObject>& o) {
        return std::find(order.begin(), order.end(), o.get()) != order.end();
    });
}

void World::destroy(SceneObject& object) {
    if (object.isDestroyPending_) return;
    ++hierarchyVersion_;  // what is about to go is no longer found
    // The whole subtree is marked and queued now: nothing is called back on it meanwhile, and a
    // child moved out of it before the end of the frame still goes.
    for (SceneObject* o : treeInOrder(object)) {
        o->isDestroyPending_ = true;
        for (auto& c : o->components_) c->isDestroyPending_ = true;
        // Destroying a child and then its parent in one frame queues the child twice; endOfFrame()
        // passes over the second entry because the child's lifetime has ended.
        destroyQueue_.push_back(o);
    }
}

void World::destroy(Component& component) {
    if (component.isDestroyPending_) return;
    ++hierarchyVersion_;
    // From here on the component gets no more updates, only onDisable and onDestroy at the end of
    // the frame.
    component.isDestroyPending_ = true;
    componentDestroyQueue_.push_back(&component);
}

void World::keepAcrossSceneLoads(SceneObject& object) {
    // Marked on the root, since loadSceneNow() looks only at roots: the whole tree around the
    // object stays.
    object.transform_.root().object().survivesSceneLoads_ = true;
}

void World::unlinkObject(SceneObject& object) {
    ++hierarchyVersion_;
    Transform& t = object.transform_;
    if (t.parent_ != nullptr) {
        std::erase(t.parent_->children_, &t);
        // Unlike setParent(nullptr), this does not list the object as a root, because it is on its
        // way out.
        t.parent_ = nullptr;
        t.changed();
    } else {
        std::erase(roots_, &object);
    }
}

// The order is onDisable, then onDestroy, then the end of the lifetime, so both callbacks still
// run on a living component. One that never awoke gets no onDestroy.
void World::destroyComponentNow(Component& c, bool callBack) {
    if (callBack && c.isLive_) componentBecameInactive(c);
    if (callBack && c.hasAwoken_) {
        scheduler_.forget(c);
        c.onDestroy();
    }
    scheduler_.forget(c);  // onDestroy may have scheduled more
    c.lifetime_.end();
    if (c.isLive_) {
        c.isLive_ = false;
        // Only noted here; compactLive() takes all the dead out of live_ in one sweep.
        isLiveDirty_ = true;
    }
    // A start still waiting would otherwise leave a pointer to a component about to be freed.
    std::erase(startQueue_, &c);
}

// Ends the object's own components first, then its children. Nothing is freed or unlinked here, so
// callbacks still find the tree in place.
void World::destroyNow(SceneObject& object, bool callBack) {
    object.isDestroyPending_ = true;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        c.isDestroyPending_ = true;
        destroyComponentNow(c, callBack);
    }
    // Copied after the component callbacks, so children that they added go as well.
    const std::vector<Transform*> children = object.transform_.children_;
    for (Transform* child : children) destroyNow(child->object(), callBack);
    object.lifetime_.end();
}

void World::compactLive() {
    if (!isLiveDirty_) return;
    // Must run before dead components are freed, since live_ holds plain pointers. The new version
    // makes componentsIn() drop them from its lists.
    std::erase_if(live_, [](const Component* c) { return !c->isLive_; });
    ++liveVersion_;
    ++liveCompactions_;
    ++hierarchyVersion_;
    isLiveDirty_ = false;
}

void World::endOfFrame() {
    // Destroy callbacks may destroy more, so run until nothing is left.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Component*> components;
        // The queue is swapped out, so that what callbacks destroy goes into an empty one and is
        // taken in the next round.
        components.swap(componentDestroyQueue_);
        // Freed only after the dispatch list has let go of them.
        std::vector<std::unique_ptr<Component>> graveyard;
        for (Component* c : components) {
            if (!c->lifetime_.isAlive()) continue;  // went with its object
            destroyComponentNow(*c, true);
            if (keepsDestroyed_) continue;
            auto& owned = c->object().components_;
            auto it = std::find_if(owned.begin(), owned.end(),
                                   [c](const auto& p) { return p.get() == c; });
            if (it != owned.end()) {
                // live_ still points at the component. The graveyard keeps it until the end of
                // this round, after compactLive() has run.
                graveyard.push_back(std::move(*it));
                owned.erase(it);
            }
        }
        std::vector<SceneObject*> objects;
        objects.swap(destroyQueue_);
        std::vector<SceneObject*> freed;
        for (SceneObject* o : objects) {
            // destroy() queued the whole subtree, but destroyNow() on its top already ended the
            // objects below, so their own entries are passed over.
            if (!o->lifetime_.isAlive()) continue;
            destroyNow(*o, true);
            unlinkObject(*o);
            freed.push_back(o);
        }
        compactLive();
        if (!freed.empty() && !keepsDestroyed_) {
            // Goes by lifetime rather than by freed, which lacks the children that went with their
            // parents.
            std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) {
                return !o->lifetime_.isAlive();
            });
        }
    }
    compactLive();
    if (pendingScene_) {
        const int index = *pendingScene_;
        // Cleared before the load, which runs endOfFrame() itself and would otherwise start the
        // same load again.
        pendingScene_.reset();
        doSceneLoad(index);
    }
}

// --- Finding ------------------------------------------------------------------------------

namespace {

SceneObject* findActiveByName(SceneObject& at, std::string_view name) {
    // Everything under a hidden object is hidden too, so the search can turn back here.
    if (!at.activeInTree()) return nullptr;
    if (at.name() == name) return &at;
    for (Transform* child : at.transform().children()) {
        if (SceneObject* found = findActiveByName(child->object(), name)) return found;
    }
    return nullptr;
}

void collectTagged(SceneObject& at, std::string_view tag, std::vector<SceneObject*>& found) {
    if (!at.activeInTree()) return;
    if (at.tag() == tag) found.push_back(&at);
    for (Transform* child : at.transform().children()) collectTagged(child->object(), tag, found);
}

}  // namespace

SceneObject* World::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        SceneObject* found = findPath(nameOrPath);
        // The path search ignores visibility, so a hidden first match gives null even when a
        // visible object has the same path.
        return found != nullptr && found->activeInTree() ? found : nullptr;
    }
    for (SceneObject* root : roots_) {
        if (SceneObject* found = findActiveByName(*root, nameOrPath)) return found;
    }
    return nullptr;
}

// Several roots may share a name, and each is tried: with two roots "Level", of which only the
// second holds "Door", "Level/Door" is found. Below the root, Transform::find() settles on the
// first match at each step.
SceneObject* World::findPath(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (SceneObject* root : roots_) {
        if (root->name() != rootName) continue;
        if (rest.empty()) return root;
        if (Transform* t = root->transform().find(rest)) return &t->object();
    }
    return nullptr;
}

SceneObject* World::findWithTag(std::string_view tag) const {
    auto all = findAllWithTag(tag);
    // The first in tree order; the whole world is searched even so.
    return all.empty() ? nullptr : all.front();
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> found;
    for (SceneObject* root : roots_) collectTagged(*root, tag, found);
    return found;
}

// --- Scenes -------------------------------------------------------------------------------

void World::loadScene(int buildIndex) {
    // Only noted; endOfFrame() does the load, and a later request in the same frame replaces this
    // one. The index is checked then, not here.
    pendingScene_ = buildIndex;
}

void World::loadScene(std::string_view name) {
    const auto index = sceneSource_ == nullptr ? std::nullopt : sceneSource_->sceneIndex(name);
    // An unknown name is logged and the run goes on; a load asked for earlier stays in place.
    if (!index) {
        log_.error(fmt::format("there is no scene named '{}'", name));
        return;
    }
    pendingScene_ = *index;
}

// Source and index are checked before anything is destroyed, so a bad index throws with the
// current scene untouched.
void World::loadSceneNow(int buildIndex) {
    if (sceneSource_ == nullptr) throw SceneDataError("no scene data to load scenes from");
    const auto name = sceneSource_->sceneName(buildIndex);
    if (!name)
        throw SceneDataError(fmt::format("there is no scene with build index {}", buildIndex));
    for (SceneObject* root : std::vector<SceneObject*>(roots_)) {
        if (!root->survivesSceneLoads_) destroy(*root);
    }
    // Set aside while the old scene goes, as the endOfFrame() below would otherwise load it in the
    // middle of this load.
    const std::optional<int> stillPending = pendingScene_;
    pendingScene_.reset();
    endOfFrame();
    pendingScene_ = stillPending;
    const int previousIndex = activeSceneIndex_;
    const std::string previousName = activeSceneName_;
    // Set before populate(), so that code run while the scene is being filled reads the new index
    // and name.
    activeSceneIndex_ = buildIndex;
    activeSceneName_ = *name;
    try {
        sceneSource_->populate(*this, buildIndex);
    } catch (...) {
        // Only the index and name go back; the old scene's objects were already destroyed above.
        activeSceneIndex_ = previousIndex;
        activeSceneName_ = previousName;
        throw;
    }
}

void World::doSceneLoad(int buildIndex) {
    try {
        loadSceneNow(buildIndex);
    } catch (const SceneDataError& e) {
        failRun(e);
    }
}

void World::failRun(const SceneDataError& e) {
    // The first error is the one to tell; what follows from it is only logged.
    if (!fatalError_) fatalError_ = e.what();
    log_.error(e.what());
    quit();
}

// --- The frame ----------------------------------------------------------------------------

void World::forEachActiveComponent(const std::function<void(Component&)>& f) {
    // The count is fixed up front, so components attached by a callback are not visited this time.
    // Indexing stays good when live_ grows. Components that have not started yet are called as
    // well.
    const std::size_t count = live_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = live_[i];
        if (c->isLive_ && !c->isDestroyPending_ && c->isActiveAndEnabled()) f(*c);
    }
}

void World::runPendingStarts() {
    while (!startQueue_.empty()) {
        std::vector<Component*> due;
        // What a start() brings in lands in the emptied queue and is started in the next round,
        // before this returns.
        due.swap(startQueue_);
        for (Component* c : due) {
            // Cleared even when the start is skipped, so a component disabled while waiting can be
            // queued again when it is next enabled.
            c->isStartQueued_ = false;
            if (c->hasStarted_ || !c->isLive_ || c->isDestroyPending_ || !c->isActiveAndEnabled()) {
                continue;
            }
            c->hasStarted_ = true;
            c->start();
        }
    }
}

const std::vector<Component*>& World::componentsIn(PhaseList& list) {
    // The list is kept between frames and built anew only when live_ or the known idle phases
    // changed. A component is left out when it or its class has this phase's idle bit set.
    if (list.liveVersion != liveVersion_ || list.idleVersion != idleVersion_) {
        list.components.clear();
        for (Component* c : live_) {
            const unsigned idle = c->idlePhases_ | c->classInfo_->idlePhases();
            if ((idle & list.idleBit) == 0) list.components.push_back(c);
        }
        list.liveVersion = liveVersion_;
        list.idleVersion = idleVersion_;
    }
    return list.components;
}

// Goes through the list as it stood at the start, so a component attached during the phase waits
// for a later run. The flags are tested just before each call, because an earlier call may have
// hidden or destroyed the component.
template <class Call>
void World::runPhase(PhaseList& list, Call call) {
    for (Component* c : componentsIn(list)) {
        if (c->hasStarted_ && c->isLive_ && !c->isDestroyPending_ && c->isActiveAndEnabled()) {
            call(*c);
            // A component that shows the phase's idle bit after its call has it noted for its
            // class, and the new version makes the lists leave it out.
            if ((c->idlePhases_ & list.idleBit) != 0) {
                c->classInfo_->noteIdlePhases(list.idleBit);
                ++idleVersion_;
            }
        }
    }
}

void World::physicsSteps() {
    time_.fixedAccumulator_ += time_.deltaTime_;
    constexpr double kEpsilon = 1e-9;
    // Whole steps are taken and the rest carries over: if a step were 0.02, a gathered 0.05 would
    // give two steps and leave 0.01. The epsilon lets a sum that rounding left just short of a
    // step still count.
    while (time_.fixedAccumulator_ + kEpsilon >= Time::kFixedDeltaTime) {
        if (time_.timeScale_ <= 0.0f) {
            // Paused from inside a step: no more steps until play resumes.
            time_.fixedAccumulator_ = 0.0;
            break;
        }
        time_.fixedAccumulator_ -= Time::kFixedDeltaTime;
        charged(PhaseProfiler::Phase::Game, [this] {
            // runPhase() skips what has not started, so components made in the previous step need
            // their start before this one.
            runPendingStarts();
            time_.fixedTime_ += Time::kFixedDeltaTime;
            time_.isInPhysicsStep_ = true;
            runPhase(fixedUpdaters_, [](Component& c) { c.fixedUpdate(); });
        });
        forEachSubsystem(physicsStepHooks_,
                         [this](Subsystem& s) { s.physicsStep(*this, Time::kFixedDeltaTime); });
        // The flag stays on through the subsystems' part of the step and is off while pending
        // starts run.
        time_.isInPhysicsStep_ = false;
    }
}

// Runs one frame: physics, input, updates, scheduled work, late updates, drawing, then destroys
// and a waiting scene load. A negative time counts as 0.
void World::frame(float unscaledDt) {
    const float dt = std::max(0.0f, unscaledDt);
    ++time_.frameCount_;
    time_.unscaledDeltaTime_ = dt;
    time_.unscaledTime_ += dt;
    // A long frame is cut to the maximum before scaling, so the game slows down rather than taking
    // a burst of physics steps. The unscaled times and clock_ get the full length.
    time_.deltaTime_ = std::min(dt, Time::kMaxDeltaTime) * time_.timeScale_;
    time_.time_ += time_.deltaTime_;
    clock_.advanceSeconds(dt);

    const double start = profiler_ != nullptr ? PhaseProfiler::threadCpuSeconds() : 0.0;
    const double chargedBefore = profiler_ != nullptr ? chargedSeconds() : 0.0;
    physicsSteps();
    forEachSubsystem(inputHooks_, [this](Subsystem& s) { s.input(*this); });

    charged(PhaseProfiler::Phase::Game, [this] {
        runPendingStarts();
        runPhase(updaters_, [](Component& c) { c.update(); });
        scheduler_.run();
        runPhase(lateUpdaters_, [](Component& c) { c.lateUpdate(); });
    });
    // With no test set, drawing goes ahead.
    if (!isDrawingAllowed_ || isDrawingAllowed_()) {
        forEachSubsystem(renderHooks_, [this](Subsystem& s) { s.render(*this); });
    }
    endOfFrame();
    // After the world's own clean-up, so subsystems see it without the destroyed objects and with
    // a newly loaded scene.
    forEachSubsystem(endOfFrameHooks_, [this](Subsystem& s) { s.endOfFrame(*this); });
    if (profiler_ != nullptr) {
        // What no phase was charged with: destroys, scene loads, unassigned subsystems' calls.
        const double spent = PhaseProfiler::threadCpuSeconds() - start;
        // Of 10 ms spent with 7 ms charged during this frame, 3 ms go to Other; rounding below
        // zero counts as 0.
        profiler_->charge(PhaseProfiler::Phase::Other,
                          std::max(0.0, spent - (chargedSeconds() - chargedBefore)));
    }
}

// Without a profiler the work just runs and no clock is read. Calls must not be nested, or the
// inner time would be counted in both phases.
template <class F>
void World::charged(PhaseProfiler::Phase phase, F&& work) {
    if (profiler_ == nullptr) {
        work();
        return;
    }
    const double start = PhaseProfiler::threadCpuSeconds();
    work();
    profiler_->charge(phase, PhaseProfiler::threadCpuSeconds() - start);
}

template <class F>
void World::forEachSubsystem(HookList& hooks, F&& call) {
    for (std::size_t i = 0; i < hooks.subsystems.size();) {
        Subsystem& s = *hooks.subsystems[i];
        // A subsystem in Other is not charged here, because frame() already counts its time in the
        // remainder.
        if (profiler_ == nullptr || profiler_->phaseOf(s) == PhaseProfiler::Phase::Other) {
            call(s);
        } else {
            charged(profiler_->phaseOf(s), [&] { call(s); });
        }
        if ((s.idleHooks_ & hooks.idleBit) != 0) {
            // A subsystem that shows the hook's idle bit after its call is not asked again. The
            // index stays, since the next one has moved into its place.
            hooks.subsystems.erase(hooks.subsystems.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

double World::chargedSeconds() const {
    double total = 0.0;
    // The last phase is left out of the sum. profiler_ is not checked, so callers must know that
    // it is set.
    for (int p = 0; p < PhaseProfiler::kPhaseCount - 1; ++p)
        total += profiler_->seconds(static_cast<PhaseProfiler::Phase>(p));
    return total;
}

// --- Application --------------------------------------------------------------------------

void World::notifyFocus(bool hasFocus) {
    // Stored first, so that callbacks asking the world get the new state.
    hasFocus_ = hasFocus;
    forEachActiveComponent([hasFocus](Component& c) { c.onApplicationFocus(hasFocus); });
}

void World::notifyPause(bool isPaused) {
    forEachActiveComponent([isPaused](Component& c) { c.onApplicationPause(isPaused); });
}

}  // namespace velmoro::engine
