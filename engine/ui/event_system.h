// EventSystem: routes fingers to widgets. In the world's input phase, after the InputSystem's
// (add the InputSystem first), it lays the canvases out as the player sees them and sends each
// finger's press, drag and release to the widget under it:
//
// - A finger going down hits the topmost touch target (an image or text that takes touches;
//   it blocks whatever lies beneath). The nearest object at or above the hit that has a
//   Button, EventTrigger, Slider or SteeringWheel takes the press: its interactable Buttons are
//   pressed (and the object becomes the selected one), its triggers' onPress run, an
//   interactable Slider or SteeringWheel starts following the finger.
// - Otherwise the nearest ScrollRect above the hit starts dragging once the finger has moved
//   10 canvas units; a press it takes over is released without a click.
// - A finger coming up runs the press's onRelease handlers, then, when it is still on the
//   pressed object, the interactable Buttons' onClick.
// - The mouse wheel scrolls the ScrollRect under the mouse; the mouse pointer highlights the
//   Button under it (not after touch-screen fingers, until the mouse clicks again).
#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "engine/core/subsystem.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas_layout.h"

namespace velmoro::engine {

class Button;
class ScrollRect;
class Slider;
class SteeringWheel;

class EventSystem final : public Subsystem {
  public:
    void input(World& world) override;

    // True when the finger touches a widget that takes touches (this frame's fingers, and the
    // mouse pointer for kMouseFinger while its button is up).
    bool isPointerOverWidget(int fingerId = InputSystem::kMouseFinger) const;
    // The object last pressed that has an interactable Button (the button just clicked, while
    // its click handlers run), or null.
    SceneObject* currentSelectedObject() const { return selected_.get(); }
    void setSelectedObject(SceneObject* object) { selected_ = object; }

    // Brings the layout up to date now: for drawing (the UiSystem draws this one) and for code
    // that needs positions between input phases (scripts).
    const CanvasLayout& refreshLayout(World& world);
    const CanvasLayout& layout() const { return layout_; }
    // The object that a finger going down at point (pixels) would press, or null.
    SceneObject* pressTargetAt(Vec2 point) const;

  private:
    struct Finger {
        int id = 0;
        Vec2 start{0.0f};
        Vec2 last{0.0f};
        Ref<SceneObject> pressed;  // the object that took the press
        Ref<Slider> slider;
        Ref<SteeringWheel> wheel;
        Ref<ScrollRect> scroll;
        bool isDragging = false;  // the scroll view has taken the drag
        bool isEligibleForClick = true;
        bool isSeen = false;  // in this frame's touches
    };

    void press(const Touch& touch);
    void move(Finger& finger, Vec2 position);
    void release(Finger& finger, Vec2 position, bool canClick);
    void releasePress(Finger& finger);
    // underMouse: the widget the mouse is over this frame.
    void markButtons(const LaidOutWidget* underMouse);
    Finger* fingerFor(int id);

    CanvasLayout layout_;
    std::vector<Finger> fingers_;
    std::vector<int> fingersOverWidgets_;
    bool isMouseFingerDown_ = false;
    // A touch screen moves the pointer too; while one is in use nothing is highlighted, or a
    // tapped button would stay highlighted after the finger lifts.
    bool isTouchScreenInUse_ = false;
    bool isMouseOverWidget_ = false;
    Ref<SceneObject> selected_;
    std::vector<Ref<Button>> markedButtons_;  // buttons shown pressed or highlighted
};

}  // namespace velmoro::engine
