// Routing fingers to widgets.
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/steering_wheel.h"

namespace velmoro::engine {
namespace {

// How far a finger moves (canvas units) before a scroll view takes it as a drag.
constexpr float kDragThreshold = 10.0f;

// Compares class descriptors by address, so the match is exact: a component that reports the
// descriptor of a class derived from T does not count as a T here.
template <class T>
bool is(const Component& c) {
    return &c.classInfo() == &classInfoOf<T>();
}

// Gives a list of its own, in component order, so a caller can run handlers while walking it even
// if they change the object's components. Callers that run handlers read each Ref again and skip
// it when it is null. Whether the object is active in the tree is not checked here.
template <class T>
std::vector<Ref<T>> enabledOn(const SceneObject& object) {
    std::vector<Ref<T>> found;
    for (const auto& c : object.components()) {
        if (c->enabled() && is<T>(*c)) found.emplace_back(static_cast<T*>(c.get()));
    }
    return found;
}

// Asks only whether a component is enabled, not whether it is interactable. A button that is
// enabled but not interactable therefore still takes the press, and stops it from reaching a
// button further up the tree.
bool takesPress(const SceneObject& object) {
    return std::any_of(object.components().begin(), object.components().end(), [](const auto& c) {
        return c->enabled() &&
               (is<Button>(*c) || is<EventTrigger>(*c) || is<Slider>(*c) || is<SteeringWheel>(*c));
    });
}

// The walk starts at the hit object itself, so a touch on a label inside a button ends at the
// button.
SceneObject* pressObjectFrom(SceneObject* hit) {
    for (SceneObject* o = hit; o != nullptr; o = o->parent()) {
        if (takesPress(*o)) return o;
    }
    return nullptr;
}

// Independent of pressObjectFrom: a button in a list gives one finger both a pressed object and a
// scroll view, and move() decides later which of them keeps it. With nested scroll views the
// innermost enabled one is found.
ScrollRect* scrollFrom(SceneObject* hit) {
    for (SceneObject* o = hit; o != nullptr; o = o->parent()) {
        if (auto scrolls = enabledOn<ScrollRect>(*o); !scrolls.empty())
            return scrolls.front().get();
    }
    return nullptr;
}

// The value is the pointer's share of the rect's width: with a rect from x = 100 to 300, a pointer
// at 150 gives 0.25. Nothing is clamped here, so a pointer at 350 passes on 1.25.
void setFromPointer(Slider& slider, Vec2 pointer) {
    const RectTransform* rect = slider.getComponent<RectTransform>();
    // Written as a negated comparison so that a NaN width is turned away along with zero, before
    // the division below.
    if (rect == nullptr || !(rect->screenRect().width() > 0.0f)) return;
    const UiRect& r = rect->screenRect();
    slider.setNormalizedValue((pointer.x - r.min.x) / r.width());
}

// The triggers are looked up now, not at press time, so one disabled in between does not run. The
// object's active state is tested once, before the first handler.
void runReleaseHandlers(SceneObject& object) {
    if (!object.activeInTree()) return;
    for (const Ref<EventTrigger>& t : enabledOn<EventTrigger>(object)) {
        if (EventTrigger* trigger = t.get()) trigger->onRelease.invoke();
    }
}

}  // namespace

const CanvasLayout& EventSystem::refreshLayout(World& world) {
    const InputSystem* input = world.subsystem<InputSystem>();
    layout_.update(world, input != nullptr ? input->screenSize() : Vec2(0.0f));
    return layout_;
}

// Answers from the layout as last updated; it does not refresh it.
SceneObject* EventSystem::pressTargetAt(Vec2 point) const {
    const LaidOutWidget* hit = layout_.hitTest(point);
    return hit != nullptr ? pressObjectFrom(hit->object) : nullptr;
}

bool EventSystem::isPointerOverWidget(int fingerId) const {
    if (std::find(fingersOverWidgets_.begin(), fingersOverWidgets_.end(), fingerId) !=
        fingersOverWidgets_.end()) {
        return true;
    }
    // While the mouse button is down the mouse is one of the fingers, so only the list above
    // speaks for it. input() sets the hover flag after its touch loop, so a handler run from that
    // loop still reads the previous frame's flag.
    return fingerId == InputSystem::kMouseFinger && !isMouseFingerDown_ && isMouseOverWidget_;
}

// The pointer goes into fingers_, so adding or erasing a finger makes it invalid.
EventSystem::Finger* EventSystem::fingerFor(int id) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [id](const Finger& f) { return f.id == id; });
    return it == fingers_.end() ? nullptr : &*it;
}

void EventSystem::input(World& world) {
    const InputSystem* input = world.subsystem<InputSystem>();
    if (input == nullptr) return;
    layout_.update(world, input->screenSize());  // nothing to do unless something changed
    fingersOverWidgets_.clear();
    isMouseFingerDown_ = false;
    // The touch loop sets the mark again for fingers it handles; one still unmarked afterwards has
    // dropped out of the input and is released.
    for (Finger& f : fingers_) f.isSeen = false;

    // Handlers run while this loops, so fingers are found by id each time, never held.
    std::vector<int> ended;
    for (const Touch& touch : input->touches()) {
        if (layout_.hitTest(touch.position) != nullptr)
            fingersOverWidgets_.push_back(touch.fingerId);
        if (touch.fingerId == InputSystem::kMouseFinger) isMouseFingerDown_ = true;
        // Keeps its value on frames without touches. That is what holds the highlight back after a
        // finger lifts, until a mouse press turns it off.
        isTouchScreenInUse_ = touch.fingerId != InputSystem::kMouseFinger;
        switch (touch.phase) {
            case TouchPhase::Began:
                // While something else has the focus (a full-screen ad, a share sheet) its
                // touches are its own: the widgets under it get no new presses.
                if (!world.hasFocus()) break;
                // A finger that begins again under an id still held is first let go without a
                // click, so that two entries never share the id when press() adds the new one.
                if (Finger* old = fingerFor(touch.fingerId)) {
                    release(*old, old->last, false);
                    std::erase_if(fingers_,
                                  [&](const Finger& f) { return f.id == touch.fingerId; });
                }
                press(touch);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                // A finger whose start was passed over for lack of focus has no entry, so its
                // later phases do nothing here.
                if (Finger* f = fingerFor(touch.fingerId)) {
                    f->isSeen = true;
                    move(*f, touch.position);
                }
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (Finger* f = fingerFor(touch.fingerId)) {
                    f->isSeen = true;
                    // Only Ended may click; a canceled touch still runs the release handlers.
                    release(*f, touch.position, touch.phase == TouchPhase::Ended);
                    ended.push_back(touch.fingerId);
                }
                break;
        }
    }
    // A finger the input no longer reports is let go without a click.
    for (std::size_t i = 0; i < fingers_.size(); ++i) {
        if (!fingers_[i].isSeen) {
            // Releasing at the last known position makes the step in move() zero, so a dragged
            // list does not jump.
            release(fingers_[i], fingers_[i].last, false);
            ended.push_back(fingers_[i].id);
        }
    }
    std::erase_if(fingers_, [&](const Finger& f) {
        return std::find(ended.begin(), ended.end(), f.id) != ended.end();
    });

    const LaidOutWidget* underMouse = layout_.hitTest(input->mousePosition());
    isMouseOverWidget_ = underMouse != nullptr;
    if (const float wheel = input->getAxis("Mouse ScrollWheel");
        wheel != 0.0f && underMouse != nullptr) {
        // Searched from the widget hit, not from the press target, so the wheel also scrolls over
        // plain images and text.
        if (ScrollRect* scroll = scrollFrom(underMouse->object)) {
            scroll->scrollBy(wheel / InputSystem::kScrollAxisPerNotch);
        }
    }
    markButtons(underMouse);
}

void EventSystem::press(const Touch& touch) {
    Finger f;
    f.id = touch.fingerId;
    f.start = touch.position;
    f.last = touch.position;
    f.isSeen = true;
    const LaidOutWidget* hit = layout_.hitTest(touch.position);
    SceneObject* target = hit != nullptr ? pressObjectFrom(hit->object) : nullptr;
    std::vector<Ref<EventTrigger>> triggers;
    if (target != nullptr) {
        f.pressed = target;
        const auto buttons = enabledOn<Button>(*target);
        // The selection changes only for an interactable button; pressing a slider or empty space
        // keeps the previous one.
        if (std::any_of(buttons.begin(), buttons.end(),
                        [](const Ref<Button>& b) { return b->isInteractable; })) {
            selected_ = target;
        }
        for (const Ref<Slider>& s : enabledOn<Slider>(*target)) {
            if (s->isInteractable && !f.slider) f.slider = s;
        }
        for (const Ref<SteeringWheel>& w : enabledOn<SteeringWheel>(*target)) {
            if (w->isInteractable && !f.wheel) f.wheel = w;
        }
        triggers = enabledOn<EventTrigger>(*target);
    }
    // A slider or steering wheel keeps the finger to itself. Otherwise the scroll view is noted
    // even when a button took the press, and its movement stops at the touch, before any drag.
    if (!f.slider && !f.wheel && hit != nullptr) {
        if (ScrollRect* scroll = scrollFrom(hit->object)) {
            scroll->stopMovement();
            f.scroll = scroll;
        }
    }
    if (Slider* s = f.slider.get()) setFromPointer(*s, touch.position);
    if (SteeringWheel* w = f.wheel.get()) {
        const RectTransform* rect = w->getComponent<RectTransform>();
        w->press(touch.position, rect != nullptr ? rect->screenRect().center() : touch.position);
    }
    // The finger is stored before the onPress handlers run, and f is moved from here, so the loop
    // below relies only on the separate list of triggers.
    fingers_.push_back(std::move(f));
    for (const Ref<EventTrigger>& t : triggers) {
        if (EventTrigger* trigger = t.get()) trigger->onPress.invoke();
    }
}

// Sliders and wheels follow the finger wherever it goes, since no hit test is made here.
void EventSystem::move(Finger& finger, Vec2 position) {
    const Vec2 delta = position - finger.last;
    finger.last = position;
    if (Slider* s = finger.slider.get()) setFromPointer(*s, position);
    if (SteeringWheel* w = finger.wheel.get()) w->drag(position);
    ScrollRect* scroll = finger.scroll.get();
    if (scroll == nullptr) return;
    if (finger.isDragging) {
        scroll->dragBy(delta.y);
        return;
    }
    const RectTransform* rect = scroll->getComponent<RectTransform>();
    // The threshold becomes pixels: at 1.5 pixels per unit it is 10 * 1.5 = 15. The distance
    // counts in any direction, though only the vertical part of later steps scrolls.
    const float threshold = kDragThreshold * (rect != nullptr ? rect->pixelsPerUnit().y : 1.0f);
    if (glm::length(position - finger.start) >= threshold) {
        // The step that crosses the threshold is not passed to dragBy, so the content starts from
        // rest: after 15 pixels of travel, a further 3 scroll it by 3.
        finger.isDragging = true;
        finger.isEligibleForClick = false;
        scroll->beginDrag();
        releasePress(finger);
    }
}

// Clears the press before running handlers, so one press gets its onRelease once, even when a drag
// took it over before the finger came up.
void EventSystem::releasePress(Finger& finger) {
    SceneObject* pressed = finger.pressed.get();
    finger.pressed = nullptr;
    if (pressed != nullptr) runReleaseHandlers(*pressed);
}

void EventSystem::release(Finger& finger, Vec2 position, bool canClick) {
    // The final step counts like any other: if it crosses the drag threshold, the release ends a
    // drag and cannot click.
    move(finger, position);
    if (SteeringWheel* w = finger.wheel.get()) w->release();
    if (ScrollRect* s = finger.scroll.get(); s != nullptr && finger.isDragging) s->endDrag();
    SceneObject* pressed = finger.pressed.get();
    // Settled before releasePress, which clears the pressed object and runs handlers that may
    // change what lies under the finger.
    const bool isClick = canClick && finger.isEligibleForClick && pressed != nullptr &&
                         pressTargetAt(position) == pressed;
    releasePress(finger);
    // Asked again because an onRelease handler may have deactivated the object.
    if (!isClick || !pressed->activeInTree()) return;
    for (const Ref<Button>& b : enabledOn<Button>(*pressed)) {
        if (Button* button = b.get(); button != nullptr && button->isInteractable)
            button->onClick.invoke();
    }
}

// Marks are rebuilt from nothing each time: those set by the last call are taken off first, so no
// button keeps a stale one.
void EventSystem::markButtons(const LaidOutWidget* underMouse) {
    for (const Ref<Button>& b : markedButtons_) {
        if (Button* button = b.get()) {
            button->isPressed_ = false;
            button->isHovered_ = false;
        }
    }
    markedButtons_.clear();
    for (const Finger& f : fingers_) {
        SceneObject* pressed = f.pressed.get();
        // The same test as in release(): a finger that slides off its button loses the pressed
        // look and regains it on coming back.
        if (pressed == nullptr || pressTargetAt(f.last) != pressed) continue;
        for (const Ref<Button>& b : enabledOn<Button>(*pressed)) {
            b->isPressed_ = true;
            markedButtons_.push_back(b);
        }
    }
    if (isMouseFingerDown_ || isTouchScreenInUse_) return;
    SceneObject* hovered = underMouse != nullptr ? pressObjectFrom(underMouse->object) : nullptr;
    if (hovered != nullptr) {
        for (const Ref<Button>& b : enabledOn<Button>(*hovered)) {
            b->isHovered_ = true;
            markedButtons_.push_back(b);
        }
    }
}

}  // namespace velmoro::engine
