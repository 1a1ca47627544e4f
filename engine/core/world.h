// World: owns every scene object and component, runs the frame, loads scenes, and holds the
// services components reach (time, clock, random source, log, preference store, subsystems).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/field_codecs.h"
#include "engine/core/log.h"
#include "engine/core/phase_profiler.h"
#include "engine/core/random.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/scene_source.h"
#include "engine/core/scheduler.h"
#include "engine/core/subsystem.h"
#include "engine/core/template_ref.h"
#include "engine/core/time.h"

namespace velmoro::engine {

class PreferenceStore;
class SceneDataError;

class World {
  public:
    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // Destroys every object (calling onDisable and onDestroy), then the subsystems.
    ~World();
    // Ends the world as the destructor would: every object is destroyed (onDisable and
    // onDestroy, in the same order), then the subsystems go; but the objects' memory is kept
    // until the destructor. A world that lives to the end of the program leaves it to the
    // process's exit, which takes it back at once: freeing thousands of objects one by one
    // costs more than the frame that made them. Nothing but the destructor may follow.
    void end();

    // --- Services -------------------------------------------------------------------------
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Clock& clock() { return clock_; }
    Random& random() { return random_; }
    Log& log() { return log_; }
    Scheduler& scheduler() { return scheduler_; }
    // The preference store; must be set before any component asks for it.
    PreferenceStore& prefs() const { return *prefs_; }
    void setPrefs(PreferenceStore* prefs) { prefs_ = prefs; }
    void setSceneSource(SceneSource* source) { sceneSource_ = source; }
    // Charges each frame's CPU time to its phases from now on (null: no more).
    void setProfiler(PhaseProfiler* profiler) { profiler_ = profiler; }
    SceneSource* sceneSource() const { return sceneSource_; }

    // Adds a subsystem, reachable by its type through subsystem<T>(); called in the order added.
    template <class T>
    T& addSubsystem(std::unique_ptr<T> subsystem) {
        T& added = *subsystem;
        const std::size_t slot = typeSlot<T, Subsystem>();
        if (slot >= subsystemsBySlot_.size()) subsystemsBySlot_.resize(slot + 1, nullptr);
        subsystemsBySlot_[slot] = subsystem.get();
        for (HookList* hooks : {&physicsStepHooks_, &inputHooks_, &renderHooks_, &endOfFrameHooks_})
            hooks->subsystems.push_back(subsystem.get());
        subsystems_.push_back(std::move(subsystem));
        return added;
    }
    // Components ask for subsystems many times a frame, so this is an index, not a search.
    template <class T>
    T* subsystem() const {
        const std::size_t slot = typeSlot<T, Subsystem>();
        return slot < subsystemsBySlot_.size() ? static_cast<T*>(subsystemsBySlot_[slot]) : nullptr;
    }

    // --- Objects ----------------------------------------------------------------------------
    // A new, active object in the running scene (under parent when given).
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // A new object in another space (templates and the scene loader's staging area).
    SceneObject& createObject(std::string name, SceneObject* parent, ObjectSpace space);

    // Copies an object tree (a template or a live object) into the running scene, under parent
    // when given, keeping the original's local pose; the copy's callbacks run before it returns.
    SceneObject& instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject& instantiate(const SceneObject& original, const Vec3& position,
                             const Quat& rotation, SceneObject* parent = nullptr);
    // Copies a template by path; null (and a log line) when the template cannot be loaded.
    SceneObject* instantiate(const TemplateRef& ref, SceneObject* parent = nullptr);
    SceneObject* instantiate(const TemplateRef& ref, const Vec3& position, const Quat& rotation,
                             SceneObject* parent = nullptr);
    // Copies a tree into a space without calling anything back (the scene loader's copy).
    SceneObject& copyTree(const SceneObject& original, SceneObject* parent, ObjectSpace space);

    // Destroys the object and its subtree, or one component, at the end of the frame. From this
    // call on, nothing of it is called back but onDisable and onDestroy at the end of the frame.
    void destroy(SceneObject& object);
    void destroy(Component& component);
    // Keeps a root object (and its subtree) alive across scene loads.
    void keepAcrossSceneLoads(SceneObject& object);

    // Moves staged trees into the running scene and calls them back; the scene loader's commit.
    // Every tree joins the scene before the first callback of any of them.
    void commitStaged(SceneObject& root);
    void commitStaged(const std::vector<SceneObject*>& roots);
    // Frees a staged or template tree at once, calling nothing back.
    void discard(SceneObject& root);

    // The first object active in the tree with this name, depth first over the roots in order;
    // a name with '/' is a path from a root.
    SceneObject* find(std::string_view nameOrPath) const;
    // An object by path from a root ("Canvas/Panel/Button"), active or not.
    SceneObject* findPath(std::string_view path) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    // Components of a type on objects active in the tree, in creation order.
    template <class T>
    std::vector<T*> findComponents() const {
        std::vector<T*> found;
        for (Component* c : componentsOfType<T>()) {
            if (c->isDestroyPending_ || !c->object().activeInTree()) continue;
            found.push_back(static_cast<T*>(c));
        }
        return found;
    }
    // The same, one by one and without making a list; f must not add, remove, show or hide
    // anything (search with it, act after it).
    template <class T, class F>
    void visitComponents(F&& f) const {
        for (Component* c : componentsOfType<T>()) {
            if (c->isDestroyPending_ || !c->object().activeInTree()) continue;
            f(*static_cast<T*>(c));
        }
    }
    template <class T>
    T* findComponent() const {
        for (Component* c : componentsOfType<T>()) {
            if (c->isDestroyPending_ || !c->object().activeInTree()) continue;
            return static_cast<T*>(c);
        }
        return nullptr;
    }
    // Root objects of the running scene (survivors included), in order.
    const std::vector<SceneObject*>& roots() const { return roots_; }
    std::size_t liveComponentCount() const { return live_.size(); }
    // Changes whenever the running scene's shape may have changed: an object or component
    // joined, was marked to be destroyed or left, an object moved in the hierarchy, an object's
    // active flag in the tree or a component's enabled state changed. Caches of the tree's
    // shape compare it.
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }

    // --- Scenes -----------------------------------------------------------------------------
    // Loads a scene at the end of this frame; every object not kept across loads is destroyed.
    void loadScene(int buildIndex);
    void loadScene(std::string_view name);
    // Loads a scene now (the first scene, and tools); throws SceneDataError.
    void loadSceneNow(int buildIndex);
    int activeSceneIndex() const { return activeSceneIndex_; }
    const std::string& activeSceneName() const { return activeSceneName_; }
    bool isSceneLoadPending() const { return pendingScene_.has_value(); }
    // Set when a scene load or a template copy failed during the run (bad scene data is never
    // played around); the run should end with a usage error.
    const std::optional<std::string>& fatalError() const { return fatalError_; }

    // --- The frame --------------------------------------------------------------------------
    // Runs one frame of unscaledDt seconds (see component.h for the order).
    void frame(float unscaledDt);
    // Asked in each frame just before it is drawn: while it answers false, the frame's render
    // hooks are left out and the picture on screen stays the last one drawn. A host that must
    // not show a state before it is saved (the browser's, whose saves land later) holds it so.
    // Unset, every frame is drawn.
    void setDrawingGate(std::function<bool()> isDrawingAllowed) {
        isDrawingAllowed_ = std::move(isDrawingAllowed);
    }

    // --- Application services ---------------------------------------------------------------
    void quit() { isQuitRequested_ = true; }
    bool isQuitRequested() const { return isQuitRequested_; }
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // Focus and pause notifications, delivered at once to every active, enabled component.
    void notifyFocus(bool hasFocus);
    void notifyPause(bool isPaused);
    bool hasFocus() const { return hasFocus_; }

    // --- For the scene loader and subsystems -------------------------------------------------
    // Calls f on every live, active and enabled component in creation order.
    void forEachActiveComponent(const std::function<void(Component&)>& f);
    // Contact delivery for the physics subsystem.
    static void deliverTriggerEnter(Component& c, Collider& other) { c.onTriggerEnter(other); }
    static void deliverCollisionEnter(Component& c, const Collision& collision) {
        c.onCollisionEnter(collision);
    }

  private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;

    void attachComponent(SceneObject& object, Component& component);
    void refreshActive(SceneObject& object);
    void activateTree(SceneObject& object);
    void componentBecameActive(Component& c);
    void componentBecameInactive(Component& c);
    void runPendingStarts();
    // Runs work, charging its CPU time to phase when there is a profiler.
    template <class F>
    void charged(PhaseProfiler::Phase phase, F&& work);
    // The subsystems that may have a hook of their own, in the order added: one whose hook
    // turns out to be the idle default leaves the list, so that a frame does not even look at
    // it again.
    struct HookList {
        unsigned idleBit = 0;
        std::vector<Subsystem*> subsystems;
    };
    // Calls call on every subsystem of the list, each charged to its own phase.
    template <class F>
    void forEachSubsystem(HookList& hooks, F&& call);
    // What the profiler holds for every phase but Other.
    double chargedSeconds() const;
    void physicsSteps();
    void endOfFrame();
    // Destroys every object, calling back (the first part of end()).
    void destroyEverything();
    void destroyNow(SceneObject& object, bool callBack);
    void destroyComponentNow(Component& c, bool callBack);
    void unlinkObject(SceneObject& object);
    void compactLive();
    void doSceneLoad(int buildIndex);
    // Ends the run for scene data that cannot be loaded.
    void failRun(const SceneDataError& e);
    // objectCount: how many objects the trees hold, when known (room is made for them at once).
    void commitTrees(std::span<SceneObject* const> roots, std::size_t objectCount = 0);
    // The copy, unattached; treeSize (when given) receives how many objects it holds.
    SceneObject& stagedCopy(const SceneObject& original, std::size_t* treeSize = nullptr);
    SceneObject& copyTreeInto(const SceneObject& original, SceneObject* parent, ObjectSpace space,
                              std::vector<std::pair<const SceneObject*, SceneObject*>>& objects,
                              std::vector<std::pair<const Component*, Component*>>& components);

    Time time_;
    Clock clock_;
    Random random_;
    Log log_;
    Scheduler scheduler_;
    PreferenceStore* prefs_ = nullptr;
    SceneSource* sceneSource_ = nullptr;

    std::vector<std::unique_ptr<SceneObject>> objects_;  // every object, any space
    std::vector<SceneObject*> roots_;                    // running-scene roots, in order
    std::vector<Component*> live_;                       // dispatch list, creation order
    // The live components of each type asked for, in creation order: finding by type is a
    // per-frame query of the renderer and others. Components join the dispatch list at its end,
    // so a list only looks at those added since it was last asked for, and is made again only
    // when the dispatch list has let go of some.
    struct TypedComponents {
        std::uint64_t compactions = 0;
        std::size_t scanned = 0;  // how much of the dispatch list has been looked at
        std::vector<Component*> components;
    };
    // By componentKind<T>(); a deque, so that a list held by reference stays where
    // it is when a search for another type adds its entry.
    mutable std::deque<TypedComponents> typed_;
    std::uint64_t liveVersion_ = 1;
    // Counts the times the dispatch list let go of components.
    std::uint64_t liveCompactions_ = 1;
    std::uint64_t hierarchyVersion_ = 1;
    // The live components of a phase's loop, in creation order: all but those whose class
    // turned out to have no callback of its own for it (hidden components of such a class too,
    // so that a scene's hidden panels cost nothing).
    struct PhaseList {
        unsigned idleBit = 0;
        std::uint64_t liveVersion = 0;
        std::uint64_t idleVersion = 0;
        std::vector<Component*> components;
    };
    PhaseList fixedUpdaters_{Component::kIdleFixedUpdate, 0, 0, {}};
    PhaseList updaters_{Component::kIdleUpdate, 0, 0, {}};
    PhaseList lateUpdaters_{Component::kIdleLateUpdate, 0, 0, {}};
    std::uint64_t idleVersion_ = 1;
    // Brought up to date here only, at the start of a loop, so that what a callback adds or
    // drops meanwhile counts from the next loop.
    const std::vector<Component*>& componentsIn(PhaseList& list);
    // Calls one phase's callback on every started, active and enabled component of its list.
    template <class Call>
    void runPhase(PhaseList& list, Call call);
    template <class T>
    const std::vector<Component*>& componentsOfType() const {
        const std::size_t slot = componentKind<T>();
        if (slot >= typed_.size()) typed_.resize(slot + 1);
        TypedComponents& entry = typed_[slot];
        if (entry.compactions != liveCompactions_) {
            entry.components.clear();
            entry.scanned = 0;
            entry.compactions = liveCompactions_;
        }
        for (; entry.scanned < live_.size(); ++entry.scanned) {
            Component* c = live_[entry.scanned];
            if (c->classInfo_->isKindOf<T>(*c)) entry.components.push_back(c);
        }
        return entry.components;
    }
    std::vector<Component*> startQueue_;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::uint64_t nextSequence_ = 1;
    bool isLiveDirty_ = false;

    std::optional<int> pendingScene_;
    int activeSceneIndex_ = -1;
    std::string activeSceneName_;
    std::optional<std::string> fatalError_;

    bool hasDestroyedEverything_ = false;
    // Set by end(): destroyed objects and components stay where they are until the destructor.
    bool keepsDestroyed_ = false;
    bool isQuitRequested_ = false;
    bool hasFocus_ = true;
    int targetFrameRate_ = 60;
    std::function<bool()> isDrawingAllowed_;

    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    HookList physicsStepHooks_{Subsystem::kIdlePhysicsStep, {}};
    HookList inputHooks_{Subsystem::kIdleInput, {}};
    HookList renderHooks_{Subsystem::kIdleRender, {}};
    HookList endOfFrameHooks_{Subsystem::kIdleEndOfFrame, {}};
    PhaseProfiler* profiler_ = nullptr;
    // By typeSlot<T, Subsystem>() of the type each was added as.
    std::vector<Subsystem*> subsystemsBySlot_;

    // A small number for each type T of a kind (subsystems, components), handed out on first use
    // and the same in every world: per-type lookups of a frame index a vector by it.
    template <class Kind>
    static std::size_t nextTypeSlot() {
        static std::atomic<std::size_t> next{0};
        return next.fetch_add(1, std::memory_order_relaxed);
    }
    template <class T, class Kind>
    static std::size_t typeSlot() {
        static const std::size_t slot = nextTypeSlot<Kind>();
        return slot;
    }
};

// --- Templates that need the world --------------------------------------------------------

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

template <class T, class... Args>
T& SceneObject::addComponent(Args&&... args) {
    return static_cast<T&>(
        attach(std::make_unique<T>(std::forward<Args>(args)...), classInfoOf<T>()));
}

}  // namespace velmoro::engine
