// Scripted fingers and widget checks.
#include "engine/ui/ui_actions.h"

#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "engine/core/portability.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/script/script_runner.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/steering_wheel.h"
#include "engine/ui/text.h"

namespace velmoro::engine {
namespace {

// Scripted fingers keep clear of the mouse's finger and of a touch screen's first fingers.
constexpr int kFirstScriptFinger = 1000;
// Used by wait-active when the script gives no timeout.
constexpr double kDefaultWaitSeconds = 30.0;

// One running gesture of a script line: which finger, how far along.
struct Gesture {
    int finger = 0;
    // For a tap, 1 means the finger is down and 2 that it has come up. For a drag, 1 is moving, 2
    // is arrived at the end point and 3 is up. Press and release store 1 and just look for the
    // entry.
    int step = 0;
    Vec2 start{0.0f};
    Vec2 delta{0.0f};
    double seconds = 0.0;
};

// State shared by the finger actions. An action that returns Waiting is called again, and finds
// its progress here under its line number. The entry must be erased when the line finishes, or a
// later run of the same line would carry on the old gesture.
struct ScriptFingers {
    std::map<int, Gesture> gestures;  // by script line number
    std::map<std::string, int> held;  // press PATH -> finger, until release PATH

    // True, and the line forgotten, when the line's finger has already moved a frame ago.
    bool hasWaited(int line) { return gestures.erase(line) > 0; }

    // Returns the lowest id from 1000 up that neither map uses: with 1000 held by a press, a tap
    // gets 1001. The id is not reserved by this call, so the caller must store it in gestures or
    // held before the next allocation.
    int allocate() const {
        for (int id = kFirstScriptFinger;; ++id) {
            bool isUsed = false;
            for (const auto& [line, g] : gestures) isUsed = isUsed || g.finger == id;
            for (const auto& [path, finger] : held) isUsed = isUsed || finger == id;
            if (!isUsed) return id;
        }
    }
};

bool parseFloat(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    const auto result = fromChars(text.data(), end, out);
    // The whole string must be one finite number, so an empty string, "12px" and "inf" are
    // refused. out may have been written even when the result is false.
    return !text.empty() && result.ec == std::errc() && result.ptr == end && std::isfinite(out);
}

InputSystem& inputOf(const ScriptActionContext& ctx) {
    InputSystem* input = ctx.world().subsystem<InputSystem>();
    // fail must not return, since the pointer is dereferenced right after; the other lookups here
    // depend on the same.
    if (input == nullptr) ctx.fail("this run has no input system to put fingers on");
    return *input;
}

EventSystem& eventsOf(const ScriptActionContext& ctx) {
    EventSystem* events = ctx.world().subsystem<EventSystem>();
    if (events == nullptr) ctx.fail("this run has no event system, so no widget can be touched");
    return *events;
}

// The object at path, active in the tree; the failure names the object that hides it.
SceneObject& activeObject(const ScriptActionContext& ctx, const std::string& path) {
    SceneObject* object = ctx.world().findPath(path);
    if (object == nullptr) ctx.fail(fmt::format("there is no object {}", path));
    if (!object->activeInTree()) {
        const SceneObject* hidden = object;
        // Walks up to the root and keeps the last inactive object met, which is the topmost. If
        // both a menu and a panel inside it are switched off, the message names the menu, because
        // showing the panel alone would not help.
        for (const SceneObject* o = object; o != nullptr; o = o->parent()) {
            if (!o->activeSelf()) hidden = o;
        }
        ctx.fail(hidden == object
                     ? fmt::format("{} is inactive", path)
                     : fmt::format("{} is inactive: {} is hidden", path, hidden->path()));
    }
    return *object;
}

// The widget must take a press, and an interactable one.
void checkPressable(const ScriptActionContext& ctx, const SceneObject& object) {
    // Disabled components are passed over. One enabled Button, Slider or SteeringWheel that is not
    // interactable fails the check, even if another component on the object would take the press.
    bool takesPress = false;
    for (const auto& c : object.components()) {
        if (!c->enabled()) continue;
        if (const auto* button = dynamic_cast<const Button*>(c.get())) {
            if (!button->isInteractable)
                ctx.fail(fmt::format("{} is not interactable", object.path()));
            takesPress = true;
        } else if (const auto* slider = dynamic_cast<const Slider*>(c.get())) {
            if (!slider->isInteractable)
                ctx.fail(fmt::format("{} is not interactable", object.path()));
            takesPress = true;
        } else if (const auto* wheel = dynamic_cast<const SteeringWheel*>(c.get())) {
            if (!wheel->isInteractable)
                ctx.fail(fmt::format("{} is not interactable", object.path()));
            takesPress = true;
        } else if (dynamic_cast<const EventTrigger*>(c.get()) != nullptr) {
            takesPress = true;
        }
    }
    if (!takesPress)
        ctx.fail(fmt::format("{} has no Button, EventTrigger, Slider or SteeringWheel to touch",
                             object.path()));
}

// The centre of the object's visible part, checked to reach it: a press target must be the
// object itself, a drag may start on anything inside it.
Vec2 reachablePoint(const ScriptActionContext& ctx, const SceneObject& object, bool isDrag) {
    EventSystem& events = eventsOf(ctx);
    // Refreshed before any rect is read, so that the rects and the hit test below belong to the
    // same layout. isCurrent then rules out a RectTransform that this layout does not cover.
    const CanvasLayout& layout = events.refreshLayout(ctx.world());
    const RectTransform* rect = object.getComponent<RectTransform>();
    if (rect == nullptr || !layout.isCurrent(*rect)) {
        ctx.fail(fmt::format(
            "{} is not a widget on an active canvas (it needs a RectTransform under a Canvas)",
            object.path()));
    }
    // Aiming at the visible part lets a half-scrolled widget be touched: one spanning x 0 to 100,
    // clipped to 60 to 200, is touched at x 80 rather than at its hidden middle, 50.
    const UiRect visible = rect->screenRect().intersect(rect->clipRect());
    if (visible.isEmpty())
        ctx.fail(fmt::format("{} is off screen or scrolled out of view", object.path()));
    const Vec2 point = visible.center();
    const LaidOutWidget* hit = layout.hitTest(point);
    // Tested before the two cases below, since both of their messages name the object that was
    // hit.
    if (hit == nullptr) {
        ctx.fail(
            fmt::format("nothing at the centre of {} takes touches (no image or text there does)",
                        object.path()));
    }
    if (isDrag) {
        // A drag also accepts a hit on a descendant, such as an image inside a scrolling area. A
        // press instead asks the EventSystem which object would receive it.
        if (!hit->object->transform().isChildOf(object.transform()) && hit->object != &object) {
            ctx.fail(fmt::format("{} is covered at its centre by {}", object.path(),
                                 hit->object->path()));
        }
    } else if (events.pressTargetAt(point) != &object) {
        ctx.fail(
            fmt::format("{} is covered at its centre by {}", object.path(), hit->object->path()));
    }
    return point;
}

// A tap: finger down in the first call, up in the next, done in the one after (once the
// EventSystem has seen the finger come up).
ActionStatus startTap(ScriptActionContext& ctx, ScriptFingers& fingers, const SceneObject& object) {
    // Both checks come before the finger is allocated and pushed, so a refused tap leaves no
    // finger down and no gesture behind.
    checkPressable(ctx, object);
    const Vec2 point = reachablePoint(ctx, object, false);
    const int finger = fingers.allocate();
    inputOf(ctx).pushFingerDown(finger, point);
    fingers.gestures[ctx.line().number] = Gesture{finger, 1};
    return ActionStatus::Waiting;
}

// The next step of the tap this line started, or nothing when it has not started one.
std::optional<ActionStatus> continueTap(ScriptActionContext& ctx, ScriptFingers& fingers) {
    // No entry for this line means that the tap has yet to start, and the caller goes on to
    // startTap.
    auto it = fingers.gestures.find(ctx.line().number);
    if (it == fingers.gestures.end()) return std::nullopt;
    Gesture& g = it->second;
    if (g.step == 1) {
        inputOf(ctx).pushFingerUp(g.finger);
        g.step = 2;
        return ActionStatus::Waiting;
    }
    // Frees the finger's id and lets the same script line tap again later.
    fingers.gestures.erase(it);
    return ActionStatus::Done;
}

// Compares by the type of the bound argument. A bool matches just the words true and false, a
// string must be equal, and a number is compared by value, so "2" and "2.0" both match 2. A
// binding without an argument matches no wanted text.
bool argumentMatches(const BindArg& arg, const std::string& wanted) {
    return std::visit(
        [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, std::monostate>) {
                return false;
            } else if constexpr (std::is_same_v<A, bool>) {
                return wanted == (a ? "true" : "false");
            } else if constexpr (std::is_same_v<A, std::string>) {
                return a == wanted;
            } else {
                double value = 0.0;
                return parseFloat(wanted, value) && value == static_cast<double>(a);
            }
        },
        arg);
}

bool isBoundTo(const EventList& list, std::string_view className, std::string_view method,
               const std::optional<std::string>& arg) {
    // Bindings whose method is unset or whose component is gone are skipped. Without a wanted
    // argument, the first binding with the right class and method is enough, whatever it passes.
    for (const Binding& b : list.bindings()) {
        const Component* c = b.component.get();
        if (b.method == nullptr || c == nullptr || b.method->name != method ||
            c->classInfo().name() != className) {
            continue;
        }
        if (!arg || argumentMatches(b.arg, *arg)) return true;
    }
    return false;
}

// className and method are views, so the handler string they are cut from must outlive the search.
struct BoundSearch {
    std::string_view className;
    std::string_view method;
    std::optional<std::string> arg;
    SceneObject* found = nullptr;
    std::string firstRefusal;  // why the first bound widget that did not qualify was passed over

    // Searches depth first, a parent before its children, and stops at the first widget that is
    // bound, active and interactable.
    void visit(SceneObject& object) {
        if (found != nullptr) return;
        bool isBound = false;
        bool isInteractable = true;
        for (const auto& c : object.components()) {
            if (!c->enabled()) continue;
            if (const auto* button = dynamic_cast<const Button*>(c.get())) {
                if (isBoundTo(button->onClick, className, method, arg)) {
                    isBound = true;
                    // Several matching buttons on one object must all be interactable. Event
                    // triggers have no such flag and leave this as it is.
                    isInteractable = isInteractable && button->isInteractable;
                }
            } else if (const auto* trigger = dynamic_cast<const EventTrigger*>(c.get())) {
                isBound = isBound || isBoundTo(trigger->onPress, className, method, arg) ||
                          isBoundTo(trigger->onRelease, className, method, arg);
            }
        }
        if (isBound) {
            if (!object.activeInTree()) {
                // Only the first refusal is kept, and it is reported only if the search ends
                // without a match.
                if (firstRefusal.empty())
                    firstRefusal = fmt::format("{} is inactive", object.path());
            } else if (!isInteractable) {
                if (firstRefusal.empty())
                    firstRefusal = fmt::format("{} is not interactable", object.path());
            } else {
                found = &object;
                return;
            }
        }
        // Children of an inactive object are searched as well, so that a bound widget in a hidden
        // menu is reported as inactive instead of as not bound.
        for (Transform* child : object.transform().children()) visit(child->object());
    }
};

// Turns a backslash followed by n into a line break, so a one-line script argument can describe
// text of several lines. Other backslashes stay as typed, including one at the very end.
std::string withLineBreaks(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

void addUiActions(ScriptRunner& runner) {
    // Each finger action copies this pointer, so they all see the same fingers, and the state
    // lives as long as any of them does.
    auto fingers = std::make_shared<ScriptFingers>();

    runner.addAction("tap", 1, 1, [fingers](ScriptActionContext& ctx) {
        // Goes first because the tap may already have hidden or covered the widget; running the
        // checks again would then fail a tap that worked.
        if (const auto status = continueTap(ctx, *fingers)) return *status;
        return startTap(ctx, *fingers, activeObject(ctx, ctx.args()[0]));
    });

    runner.addAction("tap-bound", 1, 2, [fingers](ScriptActionContext& ctx) {
        if (const auto status = continueTap(ctx, *fingers)) return *status;
        const std::string& handler = ctx.args()[0];
        // Splits at the last dot: "GameManager._buttons" gives the class GameManager and the
        // method _buttons. A missing dot, or one with nothing before or after it, is refused.
        const std::size_t dot = handler.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == handler.size()) {
            ctx.fail(fmt::format("'{}' is not a handler such as GameManager._buttons", handler));
        }
        BoundSearch search;
        search.className = std::string_view(handler).substr(0, dot);
        search.method = std::string_view(handler).substr(dot + 1);
        if (ctx.args().size() > 1) search.arg = ctx.args()[1];
        for (SceneObject* root : ctx.world().roots()) search.visit(*root);
        if (search.found == nullptr) {
            const std::string bound =
                search.arg ? fmt::format("{}({})", handler, *search.arg) : handler;
            ctx.fail(search.firstRefusal.empty()
                         ? fmt::format("no widget is bound to {}", bound)
                         : fmt::format("no active, interactable widget is bound to {} ({})", bound,
                                       search.firstRefusal));
        }
        // startTap still checks that the widget can be reached. If it is covered, the action
        // fails; it does not go on to another widget with the same binding.
        return startTap(ctx, *fingers, *search.found);
    });

    runner.addAction("press", 1, 1, [fingers](ScriptActionContext& ctx) {
        const std::string& path = ctx.args()[0];
        // Must come before the held test: on the second call the path is in held because of this
        // very line, and would be reported as already pressed.
        if (fingers->hasWaited(ctx.line().number)) return ActionStatus::Done;
        if (fingers->held.contains(path)) ctx.fail(fmt::format("{} is already pressed", path));
        SceneObject& object = activeObject(ctx, path);
        checkPressable(ctx, object);
        const Vec2 point = reachablePoint(ctx, object, false);
        const int finger = fingers->allocate();
        inputOf(ctx).pushFingerDown(finger, point);
        // Keyed by the path as written, so release has to spell it the same way.
        fingers->held[path] = finger;
        fingers->gestures[ctx.line().number] = Gesture{finger, 1};
        return ActionStatus::Waiting;
    });

    runner.addAction("release", 1, 1, [fingers](ScriptActionContext& ctx) {
        const std::string& path = ctx.args()[0];
        // As in press, this comes first: the first call removed the path from held, so the lookup
        // below would fail on the second.
        if (fingers->hasWaited(ctx.line().number)) return ActionStatus::Done;
        auto held = fingers->held.find(path);
        if (held == fingers->held.end())
            ctx.fail(fmt::format("{} is not pressed (press it first)", path));
        inputOf(ctx).pushFingerUp(held->second);
        // Copies the finger before the erase makes the iterator invalid. The entry also keeps the
        // id in use until the next call, so no other action gets it while its release is still
        // being handled.
        fingers->gestures[ctx.line().number] = Gesture{held->second, 1};
        fingers->held.erase(held);
        return ActionStatus::Waiting;
    });

    runner.addAction("drag", 4, 4, [fingers](ScriptActionContext& ctx) {
        InputSystem& input = inputOf(ctx);
        auto it = fingers->gestures.find(ctx.line().number);
        // The arguments are parsed and the widget checked on the first call only. Later calls work
        // from the stored gesture, so the object may move or vanish during the drag.
        if (it == fingers->gestures.end()) {
            double dx = 0.0;
            double dy = 0.0;
            double seconds = 0.0;
            if (!parseFloat(ctx.args()[1], dx) || !parseFloat(ctx.args()[2], dy)) {
                ctx.fail(fmt::format("'{} {}' is not a distance DX DY in canvas units",
                                     ctx.args()[1], ctx.args()[2]));
            }
            if (!parseFloat(ctx.args()[3], seconds) || seconds < 0.0) {
                ctx.fail(fmt::format("'{}' is not a duration in seconds", ctx.args()[3]));
            }
            SceneObject& object = activeObject(ctx, ctx.args()[0]);
            const Vec2 point = reachablePoint(ctx, object, true);
            // The pointer cannot be null here, as reachablePoint fails for an object without a
            // RectTransform.
            const Vec2 pixelsPerUnit = object.getComponent<RectTransform>()->pixelsPerUnit();
            // The distance is fixed in pixels at the start: a DX of 100 at 2 pixels per unit moves
            // the finger 200 pixels.
            Gesture g{fingers->allocate(), 1, point,
                      Vec2(static_cast<float>(dx), static_cast<float>(dy)) * pixelsPerUnit,
                      seconds};
            input.pushFingerDown(g.finger, point);
            fingers->gestures[ctx.line().number] = g;
            return ActionStatus::Waiting;
        }
        Gesture& g = it->second;
        switch (g.step) {
            case 1: {
                // The share of the drag that is done: 0.25 s waited out of 0.5 s puts the finger
                // halfway. The cap at 1 makes a late call land exactly on the end point, and a
                // duration of 0 goes there in one move.
                const double t = g.seconds > 0.0 ? std::min(1.0, ctx.waited() / g.seconds) : 1.0;
                input.pushFingerMove(g.finger, g.start + g.delta * static_cast<float>(t));
                // The finger comes up in the next call, not this one, so that the move to the end
                // point is handed over before the release.
                if (t >= 1.0) g.step = 2;
                return ActionStatus::Waiting;
            }
            case 2:
                input.pushFingerUp(g.finger);
                g.step = 3;
                return ActionStatus::Waiting;
            default:
                // Reached one call after the finger was lifted, like the last step of a tap.
                fingers->gestures.erase(it);
                return ActionStatus::Done;
        }
    });

    const auto expectActive = [](bool wanted) {
        return [wanted](ScriptActionContext& ctx) {
            const std::string& path = ctx.args()[0];
            const SceneObject* object = ctx.world().findPath(path);
            const char* expected = wanted ? "active" : "inactive";
            // A path that finds nothing fails both expectations: a missing object does not count
            // as inactive.
            if (object == nullptr) ctx.expectFailed(path, expected, "no such object");
            if (object->activeInTree() != wanted)
                ctx.expectFailed(path, expected, wanted ? "inactive" : "active");
            return ActionStatus::Done;
        };
    };
    runner.addExpectation("active", 1, 1, expectActive(true));
    runner.addExpectation("inactive", 1, 1, expectActive(false));

    runner.addExpectation("text", 2, 2, [](ScriptActionContext& ctx) {
        const std::string& path = ctx.args()[0];
        const SceneObject* object = ctx.world().findPath(path);
        if (object == nullptr)
            ctx.expectFailed(fmt::format("text of {}", path), fmt::format("\"{}\"", ctx.args()[1]),
                             "no such object");
        const Text* text = object->getComponent<Text>();
        if (text == nullptr) ctx.fail(fmt::format("{} has no Text", path));
        const std::string expected = withLineBreaks(ctx.args()[1]);
        const std::string shown = text->visibleText();
        // Passes when either the raw text or the text without its markup matches, so a script may
        // write "<size=20>%</size>" or just "%".
        if (text->text != expected && shown != expected) {
            ctx.expectFailed(fmt::format("text of {}", path), fmt::format("\"{}\"", ctx.args()[1]),
                             fmt::format("\"{}\"", text->text));
        }
        return ActionStatus::Done;
    });

    runner.addAction("wait-active", 1, 2, [](ScriptActionContext& ctx) {
        const std::string& path = ctx.args()[0];
        double timeout = kDefaultWaitSeconds;
        if (ctx.args().size() > 1 && (!parseFloat(ctx.args()[1], timeout) || timeout < 0.0)) {
            ctx.fail(fmt::format("'{}' is not a timeout in seconds", ctx.args()[1]));
        }
        // Looked up again on each call, so an object created while the script waits is found.
        const SceneObject* object = ctx.world().findPath(path);
        if (object != nullptr && object->activeInTree()) return ActionStatus::Done;
        // Comes after the active test, so a timeout of 0 still succeeds for an object that is
        // active already.
        if (ctx.waited() >= timeout) {
            ctx.fail(fmt::format("{} was not active after {} s ({})", path, timeout,
                                 object == nullptr ? "there is no such object" : "it is inactive"));
        }
        return ActionStatus::Waiting;
    });
}

}  // namespace velmoro::engine
