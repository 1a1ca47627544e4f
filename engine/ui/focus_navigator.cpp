// Moving the keyboard's focus between buttons, pressing them, and drawing the outline.
#include "engine/ui/focus_navigator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/button_shortcut.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_layout.h"
#include "engine/ui/event_system.h"
#include "engine/ui/focus_panel.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_system.h"

namespace velmoro::engine {
namespace {

// Canvas units kept between a focused button and the edge of its scroll view.
constexpr float kScrollMargin = 12.0f;
// Pixels the mouse may drift (a bumped desk) before it counts as used.
constexpr float kMouseSlack = 4.0f;
// The outline: pixels outside the button, its width, and a darker rim around it.
constexpr float kOutlineGap = 4.0f;
constexpr float kOutlineWidth = 4.0f;
constexpr float kRimWidth = 2.0f;
constexpr Color kOutlineColor{1.0f, 0.8f, 0.18f, 1.0f};
constexpr Color kRimColor{0.05f, 0.06f, 0.1f, 0.75f};

// Both keeping the focus and being clicked go through this test, so a button that is hidden,
// disabled or not interactable can do neither.
bool isPressable(const SceneObject& object) {
    if (!object.activeInTree()) return false;
    const Button* button = object.getComponent<Button>();
    return button != nullptr && button->enabled() && button->isInteractable;
}

// Draw order of a panel: its outermost canvas's sorting order, then its place in the hierarchy.
struct DrawKey {
    int sortingOrder = 0;
    std::vector<int> path;
    // Paths compare element by element, and a path that begins another sorts first, so a parent
    // comes before its children: {0, 2} < {0, 2, 1} < {0, 3}.
    bool operator<(const DrawKey& other) const {
        return std::tie(sortingOrder, path) < std::tie(other.sortingOrder, other.path);
    }
};

// Walks from the object up to its root. Sibling indices are gathered on the way, so the third
// child of the second root collects {2, 1}, which is reversed to {1, 2} to compare from the root
// down.
DrawKey drawKeyOf(const World& world, const SceneObject& object) {
    DrawKey key;
    const SceneObject* o = &object;
    for (; o != nullptr; o = o->parent()) {
        for (const auto& c : o->components()) {
            if (c->enabled() && &c->classInfo() == &classInfoOf<Canvas>()) {
                // Overwritten at each enabled canvas on the way up, so the outermost one's order
                // is what remains; with no canvas it stays 0.
                key.sortingOrder = static_cast<const Canvas&>(*c).sortingOrder;
            }
        }
        if (o->parent() != nullptr) {
            key.path.push_back(o->transform().siblingIndex());
        } else {
            // A root has no siblings under a parent, so its position in the world's list of roots
            // takes the place of the sibling index.
            const auto& roots = world.roots();
            key.path.push_back(
                static_cast<int>(std::find(roots.begin(), roots.end(), o) - roots.begin()));
        }
    }
    std::reverse(key.path.begin(), key.path.end());
    return key;
}

// The frame of a rect along a direction: where it starts and ends that way, and across.
struct Span {
    float from;
    float to;
};
// Left and Down are negated so that a larger number is farther that way in all four directions.
// Going left, a rect from x = 100 to 150 becomes {-150, -100} and one from 20 to 60 becomes {-60,
// -20}, which starts beyond it.
Span along(const UiRect& r, FocusDirection d) {
    switch (d) {
        case FocusDirection::Right:
            return {r.min.x, r.max.x};
        case FocusDirection::Left:
            return {-r.max.x, -r.min.x};
        case FocusDirection::Up:
            return {r.min.y, r.max.y};
        case FocusDirection::Down:
            break;
    }
    // Down is handled here; y grows upward on screen, so its values are negated.
    return {-r.max.y, -r.min.y};
}
// Needs no negation: nearest() uses these only for overlaps and distances, which have no sign.
Span across(const UiRect& r, FocusDirection d) {
    return d == FocusDirection::Left || d == FocusDirection::Right ? Span{r.min.y, r.max.y}
                                                                   : Span{r.min.x, r.max.x};
}

// The top and bottom bars include the corners and the side bars fit between them. No pixel is
// covered twice, which would show as darker corners with a translucent colour such as the rim's.
void outline(Painter2D& painter, const UiRect& r, float width, Color color) {
    painter.fillRect({{r.min.x - width, r.max.y}, {r.max.x + width, r.max.y + width}}, color);
    painter.fillRect({{r.min.x - width, r.min.y - width}, {r.max.x + width, r.min.y}}, color);
    painter.fillRect({{r.min.x - width, r.min.y}, {r.min.x, r.max.y}}, color);
    painter.fillRect({{r.max.x, r.min.y}, {r.max.x + width, r.max.y}}, color);
}

UiRect grown(const UiRect& r, float by) {
    return {r.min - Vec2(by), r.max + Vec2(by)};
}

// Scrolls the scroll view around the object, if any, until the object's rect is inside it.
void scrollIntoView(SceneObject& object, const UiRect& rect) {
    // The search starts at the parent, so a scroll view on the object itself is not the one moved.
    const SceneObject* parent = object.parent();
    ScrollRect* scroll = parent != nullptr ? parent->getComponentInParent<ScrollRect>() : nullptr;
    // Without a positive range there is nothing to scroll, and the range is a divisor below.
    if (scroll == nullptr || !(scroll->scrollRange() > 0.0f)) return;
    const RectTransform* view =
        scroll->viewport ? scroll->viewport.get() : scroll->getComponent<RectTransform>();
    const RectTransform* content = scroll->content.get();
    if (view == nullptr || content == nullptr) return;
    const float pixelsPerUnit = content->pixelsPerUnit().y;
    if (!(pixelsPerUnit > 0.0f)) return;
    const UiRect& port = view->screenRect();
    const float margin = kScrollMargin * pixelsPerUnit;
    float pixels = 0.0f;  // how far the content must move up
    // Below the view the content must move up, a positive amount: with the view's bottom at 100,
    // the button's at 80 and a margin of 12, it is 100 - 68 = 32. The next test gives a negative
    // amount for a button above the view; when both apply it wins, so a button too tall for the
    // view shows its top.
    if (rect.min.y - margin < port.min.y) pixels = port.min.y - (rect.min.y - margin);
    if (rect.max.y + margin > port.max.y) pixels = port.max.y - (rect.max.y + margin);
    if (pixels == 0.0f) return;
    const float range = scroll->scrollRange();
    // Position 1 is the top, so this is the distance scrolled down from it, in canvas units. With
    // a range of 400 and a position of 0.75 it is 100; moving 32 more pixels at one pixel per unit
    // gives 1 - 132 / 400 = 0.67.
    const float scrolled = (1.0f - scroll->verticalNormalizedPosition()) * range;
    scroll->setVerticalNormalizedPosition(1.0f - (scrolled + pixels / pixelsPerUnit) / range);
}

}  // namespace

// The nearest enabled panel owns the object, so buttons of a panel nested in another belong to the
// inner one. A disabled panel is passed over and its buttons fall to the next one above.
FocusPanel* FocusNavigator::panelOf(const SceneObject& object) {
    for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
        for (const auto& c : o->components()) {
            if (c->enabled() && &c->classInfo() == &classInfoOf<FocusPanel>()) {
                return static_cast<FocusPanel*>(c.get());
            }
        }
    }
    return nullptr;
}

// The rects are copies from the given layout, in its draw order. A scroll made afterwards does not
// change them.
std::vector<std::pair<SceneObject*, UiRect>> FocusNavigator::candidates(const CanvasLayout& layout,
                                                                        const FocusPanel& panel) {
    std::vector<std::pair<SceneObject*, UiRect>> found;
    for (const LaidOutWidget& w : layout.widgets()) {
        if (w.button == nullptr || !w.button->enabled() || !w.button->isInteractable) continue;
        if (w.screen.isEmpty() || panelOf(*w.object) != &panel) continue;
        // A button scrolled out of its view still counts: moving onto it scrolls it back.
        const bool isInScrollView =
            w.object->parent() != nullptr &&
            w.object->parent()->getComponentInParent<ScrollRect>() != nullptr;
        if (!w.isVisible() && !isInScrollView) continue;
        found.emplace_back(w.object, w.screen);
    }
    return found;
}

// Works on spans turned to the direction, so one set of formulas serves all four. The list may
// hold the starting button itself: its middle is 0 past its own, so the first test in the loop
// drops it.
SceneObject* FocusNavigator::nearest(
    const UiRect& from, FocusDirection direction,
    const std::vector<std::pair<SceneObject*, UiRect>>& candidates) {
    const Span start = along(from, direction);
    const Span side = across(from, direction);
    const float startCenter = (start.from + start.to) * 0.5f;
    const float sideCenter = (side.from + side.to) * 0.5f;
    // Level with this one (their sides overlap) beats within 45 degrees of the direction,
    // which beats anywhere else that way; then the nearest.
    SceneObject* best = nullptr;
    // Real tiers are 0 to 2, so the first candidate that lies that way is taken whatever its
    // score.
    int bestTier = 3;
    float bestScore = std::numeric_limits<float>::infinity();
    float bestCenterDistance = std::numeric_limits<float>::infinity();
    for (const auto& [object, rect] : candidates) {
        const Span a = along(rect, direction);
        const Span s = across(rect, direction);
        const float centerAlong = (a.from + a.to) * 0.5f - startCenter;
        const float centerAcross = std::abs((s.from + s.to) * 0.5f - sideCenter);
        // It must lie that way: its middle past ours, and its far edge past our far edge.
        if (centerAlong <= 0.5f || a.to <= start.to) continue;
        // Zero when the sides overlap or touch; otherwise the space between them: 40 to 80 against
        // 100 to 140 gives 20.
        const float gapAcross = std::max({0.0f, s.from - side.to, side.from - s.to});
        // With a gap across, a middle 100 along and 60 across is tier 1, and one 100 along and 120
        // across is tier 2.
        const int tier = gapAcross == 0.0f ? 0 : centerAcross <= centerAlong ? 1 : 2;
        const float gapAlong = std::max(0.0f, a.from - start.to);
        // Distance to the side costs double: within a tier, 50 along and 20 across scores 90 and
        // loses to 60 along and 10 across, which scores 80.
        const float score = gapAlong + 2.0f * gapAcross;
        // On equal scores the smaller distance between middles across the direction decides. The
        // comparisons are strict, so a full tie keeps the candidate listed earlier.
        const bool isBetter =
            tier < bestTier ||
            (tier == bestTier &&
             (score < bestScore || (score == bestScore && centerAcross < bestCenterDistance)));
        if (!isBetter) continue;
        best = object;
        bestTier = tier;
        bestScore = score;
        bestCenterDistance = centerAcross;
    }
    return best;
}

// Keys and the directional pad come before the stick, and the first match wins: with up and down
// held together the answer is Up.
std::optional<FocusDirection> FocusNavigator::heldDirection(const InputSystem& input) const {
    using D = FocusDirection;
    if (input.getKey(Key::UpArrow) || input.getGamepadButton(GamepadButton::DPadUp)) return D::Up;
    if (input.getKey(Key::DownArrow) || input.getGamepadButton(GamepadButton::DPadDown))
        return D::Down;
    if (input.getKey(Key::LeftArrow) || input.getGamepadButton(GamepadButton::DPadLeft))
        return D::Left;
    if (input.getKey(Key::RightArrow) || input.getGamepadButton(GamepadButton::DPadRight))
        return D::Right;
    const float x = input.gamepadAxis(GamepadAxis::LeftX);
    const float y = input.gamepadAxis(GamepadAxis::LeftY);
    // The stick counts once its larger axis reaches the threshold. That axis then picks the
    // direction, and an exact diagonal such as 0.7, 0.7 goes vertical.
    if (std::max(std::abs(x), std::abs(y)) < kStickThreshold) return std::nullopt;
    if (std::abs(y) >= std::abs(x)) return y > 0.0f ? D::Up : D::Down;
    return x > 0.0f ? D::Right : D::Left;
}

// Turns a held direction into single steps: one at once when the direction changes, then repeats
// while it stays. It keeps its own timing, so it has to run once a frame.
std::optional<FocusDirection> FocusNavigator::directionPressed(const InputSystem& input, float dt) {
    const std::optional<FocusDirection> held = heldDirection(input);
    // staleHeld_ is the direction that was held when the front panel changed. It gives no steps
    // until it is let go or another direction replaces it.
    if (staleHeld_ && held != staleHeld_) staleHeld_.reset();
    if (held != lastHeld_) {
        lastHeld_ = held;
        heldSeconds_ = 0.0f;
        nextRepeat_ = kRepeatDelay;
        return staleHeld_ ? std::nullopt : held;
    }
    if (!held || staleHeld_) return std::nullopt;
    heldSeconds_ += dt;
    if (heldSeconds_ < nextRepeat_) return std::nullopt;
    // Moves the schedule on by one interval rather than restarting it from now, so frame length
    // does not slow the repeat rate. A call gives at most one step; after a long frame the overdue
    // ones follow one per call.
    nextRepeat_ += kRepeatInterval;
    return held;
}

FocusPanel* FocusNavigator::findFrontPanel(World& world) {
    // The list holds plain pointers and is rebuilt only when the hierarchy version differs. It
    // relies on that version changing whenever a panel is added, removed, enabled or disabled.
    if (world.hierarchyVersion() != shownPanelsVersion_) {
        shownPanelsVersion_ = world.hierarchyVersion();
        shownPanels_.clear();
        world.visitComponents<FocusPanel>([&](FocusPanel& panel) {
            if (panel.enabled()) shownPanels_.push_back(&panel);
        });
    }
    if (shownPanels_.empty()) return nullptr;
    FocusPanel* front = shownPanels_.front();
    // Worked out only while a second panel is shown (a canvas's sorting order may change at
    // any time): most frames have one.
    std::optional<DrawKey> frontKey;
    for (std::size_t i = 1; i < shownPanels_.size(); ++i) {
        FocusPanel& panel = *shownPanels_[i];
        if (!frontKey) frontKey = drawKeyOf(world, front->object());
        DrawKey key = drawKeyOf(world, panel.object());
        // Strictly greater, so among equal keys the panel visited first stays in front.
        if (*frontKey < key) {
            front = &panel;
            frontKey = std::move(key);
        }
    }
    return front;
}

// Fails also when the focused button was moved under another panel. Input() then picks a new
// focus.
bool FocusNavigator::isValidFocus(const FocusPanel& panel) const {
    const SceneObject* object = focused_.get();
    return object != nullptr && isPressable(*object) && panelOf(*object) == &panel;
}

// Tries the panel's own first choice, then the button focused when the panel was last in front,
// then reading order. The first two count only while they are candidates, so a hidden or disabled
// button is passed over. On a panel that is not navigable the focus stays empty.
void FocusNavigator::pickFocus(const CanvasLayout& layout, FocusPanel& panel) {
    focused_ = nullptr;
    if (!panel.isNavigable) return;
    const auto found = candidates(layout, panel);
    const auto isCandidate = [&](const SceneObject* object) {
        return object != nullptr && std::any_of(found.begin(), found.end(),
                                                [&](const auto& c) { return c.first == object; });
    };
    SceneObject* first = panel.firstSelected ? &panel.firstSelected->object() : nullptr;
    SceneObject* last = nullptr;
    for (const auto& [p, object] : remembered_) {
        if (p == &panel) last = object.get();
    }
    if (isCandidate(first)) {
        focused_ = first;
    } else if (isCandidate(last)) {
        focused_ = last;
    } else if (!found.empty()) {
        // Reading order: the topmost row first, then from the left.
        const auto top =
            std::min_element(found.begin(), found.end(), [](const auto& a, const auto& b) {
                // Larger y is higher on screen. Middles at (300, 500), (100, 500) and (50, 400)
                // give the second one: top row, then leftmost. A row means exactly equal y.
                const Vec2 ca = a.second.center();
                const Vec2 cb = b.second.center();
                return ca.y != cb.y ? ca.y > cb.y : ca.x < cb.x;
            });
        focused_ = top->first;
    }
    if (SceneObject* object = focused_.get()) {
        for (const auto& [o, rect] : found) {
            if (o == object) scrollIntoView(*object, rect);
        }
    }
}

void FocusNavigator::move(const CanvasLayout& layout, FocusPanel& panel, FocusDirection direction) {
    SceneObject* from = focused_.get();
    if (from == nullptr) return;
    const auto found = candidates(layout, panel);
    const auto at =
        std::find_if(found.begin(), found.end(), [from](const auto& c) { return c.first == from; });
    // Without the focused button's rect there is no starting point, so the focus stays where it
    // is.
    if (at == found.end()) return;
    SceneObject* to = nearest(at->second, direction, found);
    // Nothing lies that way: the focus stays at the edge and does not wrap around.
    if (to == nullptr) return;
    focused_ = to;
    for (const auto& [o, rect] : found) {
        if (o == to) scrollIntoView(*to, rect);
    }
}

void FocusNavigator::click(World& world, SceneObject& object) {
    if (!isPressable(object)) return;
    // Selected before the handlers run, so that they can ask the EventSystem which button was
    // clicked.
    if (auto* events = world.subsystem<EventSystem>()) events->setSelectedObject(&object);
    object.getComponent<Button>()->onClick.invoke();
}

void FocusNavigator::runShortcuts(World& world, const InputSystem& input, const FocusPanel& panel) {
    // Saves visiting every shortcut on frames where nothing was pressed.
    if (!input.isAnyKeyOrPadButtonDown()) return;
    // One click a frame: it may change which panel is in front.
    ButtonShortcut* due = nullptr;
    world.visitComponents<ButtonShortcut>([&](ButtonShortcut& shortcut) {
        if (due != nullptr || !shortcut.enabled() || !shortcut.isTriggered(input)) return;
        if (panelOf(shortcut.object()) == &panel) due = &shortcut;
    });
    // Clicked only after the visit has ended, because the handlers may change the very components
    // being visited.
    if (due != nullptr) click(world, due->object());
}

void FocusNavigator::input(World& world) {
    const InputSystem* input = world.subsystem<InputSystem>();
    const EventSystem* events = world.subsystem<EventSystem>();
    if (input == nullptr || events == nullptr) return;
    const float dt = world.time().unscaledDeltaTime();

    // The pointer's first report only says where it is (a window under the pointer at its
    // start); from then on, moving it is using it.
    const Vec2 mouse = input->mousePosition();
    // Measured from the last stored position, which moves only once the slack is exceeded. Slow
    // drift therefore adds up: two moves of 3 pixels the same way make 6 and count as use.
    const bool hasMouseMoved = lastMouse_ && glm::length(mouse - *lastMouse_) > kMouseSlack;
    if (input->hasPointerPosition() && (!lastMouse_ || hasMouseMoved)) lastMouse_ = mouse;
    if (input->touchCount() > 0 || hasMouseMoved || input->getAxis("Mouse ScrollWheel") != 0.0f) {
        isShown_ = false;
    }
    // Runs before the focus check so that the held direction is tracked while the game lacks
    // focus. A key already down when focus returns is then not taken as a new press.
    const std::optional<FocusDirection> direction = directionPressed(*input, dt);
    if (!world.hasFocus()) return;

    FocusPanel* front = findFrontPanel(world);
    if (front != front_.get()) {
        if (FocusPanel* old = front_.get(); old != nullptr && focused_) {
            // Drops the old panel's earlier entry and those of panels that are gone, so the list
            // holds at most one entry per panel and does not grow.
            std::erase_if(remembered_, [old](const auto& r) { return !r.first || r.first == old; });
            remembered_.emplace_back(old, focused_);
        }
        front_ = front;
        focused_ = nullptr;
        // A direction still held from the previous panel must not go on stepping through the new
        // one.
        staleHeld_ = lastHeld_;
    }
    if (front == nullptr) return;
    // Read as the EventSystem last laid it out, not refreshed here.
    const CanvasLayout& layout = events->layout();
    if (!isValidFocus(*front)) pickFocus(layout, *front);

    const bool isConfirm = input->getKeyDown(Key::Enter) || input->getKeyDown(Key::Space) ||
                           input->getGamepadButtonDown(GamepadButton::A);
    const bool isBack =
        input->getKeyDown(Key::Escape) || input->getGamepadButtonDown(GamepadButton::B);
    // While the outline is hidden, the first direction or confirm press only reveals it, so the
    // player sees which button has the focus before anything moves or is clicked. Shortcuts wait
    // for the next press too.
    if (!isShown_ && (direction || isConfirm)) {
        isShown_ = true;
        return;
    }
    if (isBack || direction || isConfirm) isShown_ = true;

    // Back ends the frame's work even when the panel has no back button, so shortcuts do not run
    // on that press.
    if (isBack) {
        if (Button* back = front->backButton.get()) click(world, back->object());
        return;
    }
    if (direction && front->isNavigable) {
        move(layout, *front, *direction);
    } else if (isConfirm && focused_ && front->isNavigable) {
        // Returns at once, so a shortcut on the same key cannot click a second button in this
        // frame. On a panel that is not navigable, confirm falls through to the shortcuts instead.
        click(world, *focused_);
        return;
    }
    runShortcuts(world, *input, *front);
}

void FocusNavigator::render(World& world) {
    SceneObject* object = focused_.get();
    UiSystem* ui = world.subsystem<UiSystem>();
    if (!isShown_ || object == nullptr || ui == nullptr || !world.hasFocus()) return;
    // Checked again because the button or its panel may have changed since the input phase.
    if (!isPressable(*object) || front_.get() == nullptr || panelOf(*object) != front_.get())
        return;
    const RectTransform* rect = object->getComponent<RectTransform>();
    // A rect not laid out by the latest update still holds an older position, and the outline
    // would be drawn there.
    if (rect == nullptr || !ui->layout().isCurrent(*rect)) return;
    const UiRect box = grown(rect->screenRect(), kOutlineGap);
    Painter2D& painter = ui->painter();
    painter.beginFrame(ui->layout().screenSize());
    const UiRect& clip = rect->clipRect();
    const UiRect screen{{0.0f, 0.0f}, ui->layout().screenSize()};
    // The button's own clip keeps the outline inside its scroll view; a clip equal to the whole
    // screen needs no setting.
    if (clip != screen) painter.setClip(clip);
    // Counted outward from the button's edge, the gap covers 0 to 4 pixels, the outline 4 to 8 and
    // the rim 8 to 10. The rim starts where the outline ends, so the two do not overlap.
    outline(painter, grown(box, kOutlineWidth), kRimWidth, kRimColor);
    outline(painter, box, kOutlineWidth, kOutlineColor);
    painter.endFrame();
}

}  // namespace velmoro::engine
