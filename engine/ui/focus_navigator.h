// FocusNavigator: plays every panel with the keyboard or a gamepad. One interactable button of
// the frontmost FocusPanel has the focus, drawn as a bright outline over the widgets.
//
// In the world's input phase, after the EventSystem (whose layout it reads):
// - the arrow keys, the D-pad and the left stick move the focus to the nearest button in that
//   direction, scrolling a scroll view to keep it in sight; held, they repeat;
// - Enter, Space and pad A click the focused button (it becomes the selected object first, as
//   a tap makes it); Escape and pad B click the panel's back button; a ButtonShortcut's key or
//   pad button clicks its button while its panel is in front;
// - the mouse and touches hide the outline; the next key or pad button shows it again (that
//   first press of a direction or of Enter only shows it).
// Nothing acts while the app has lost the focus (a full-screen ad is up).
//
// The frontmost panel is the active FocusPanel drawn last: on the canvas of the highest sorting
// order, then latest in the hierarchy. A panel remembers its focused button while another panel
// is in front of it.
//
// In the render phase, after the UiSystem, it paints the outline in a painter frame of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/subsystem.h"
#include "engine/math/vector.h"
#include "engine/ui/ui_rect.h"

namespace velmoro::engine {

class CanvasLayout;
class FocusPanel;
class InputSystem;
class SceneObject;

enum class FocusDirection { Up, Down, Left, Right };

class FocusNavigator final : public Subsystem {
  public:
    // Unscaled seconds a held direction waits before repeating, and between repeats.
    static constexpr float kRepeatDelay = 0.4f;
    static constexpr float kRepeatInterval = 0.12f;
    // How far the left stick must lean to count as a direction.
    static constexpr float kStickThreshold = 0.5f;

    void input(World& world) override;
    void render(World& world) override;

    // The focused button's object (whether or not the outline shows), or null.
    SceneObject* focused() const { return focused_.get(); }
    bool isOutlineShown() const { return isShown_; }
    // Moves the focus to a button of the frontmost panel (anything else is replaced by the
    // panel's own choice at the next input phase).
    void focus(SceneObject* object) { focused_ = object; }
    FocusPanel* frontPanel() const { return front_.get(); }

    // The panel a widget belongs to: its nearest enabled FocusPanel, itself included.
    static FocusPanel* panelOf(const SceneObject& object);
    // The interactable buttons of a panel in this layout, as laid out.
    static std::vector<std::pair<SceneObject*, UiRect>> candidates(const CanvasLayout& layout,
                                                                   const FocusPanel& panel);
    // Of the candidates, the one a move from `from` in `direction` lands on: the nearest that
    // lies that way, preferring those level with it; null when none does.
    static SceneObject* nearest(const UiRect& from, FocusDirection direction,
                                const std::vector<std::pair<SceneObject*, UiRect>>& candidates);

  private:
    std::optional<FocusDirection> heldDirection(const InputSystem& input) const;
    std::optional<FocusDirection> directionPressed(const InputSystem& input, float dt);
    FocusPanel* findFrontPanel(World& world);
    bool isValidFocus(const FocusPanel& panel) const;
    void pickFocus(const CanvasLayout& layout, FocusPanel& panel);
    void move(const CanvasLayout& layout, FocusPanel& panel, FocusDirection direction);
    void click(World& world, SceneObject& object);
    void runShortcuts(World& world, const InputSystem& input, const FocusPanel& panel);

    // The enabled panels of active objects, in creation order, as the tree was at a version.
    std::vector<FocusPanel*> shownPanels_;
    std::uint64_t shownPanelsVersion_ = 0;
    Ref<FocusPanel> front_;
    Ref<SceneObject> focused_;
    std::vector<std::pair<Ref<FocusPanel>, Ref<SceneObject>>> remembered_;
    bool isShown_ = true;
    std::optional<Vec2> lastMouse_;
    std::optional<FocusDirection> lastHeld_;
    // A direction already held when the panel came to the front: it waits for a release.
    std::optional<FocusDirection> staleHeld_;
    float heldSeconds_ = 0.0f;
    float nextRepeat_ = 0.0f;
};

}  // namespace velmoro::engine
