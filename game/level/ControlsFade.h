// ControlsFade: keeps the on-screen driving controls out of the picture while the keyboard or a
// gamepad drives.
//
// With GameManager::isDesktopMode (`--controls keyboard`) each group in `groups` fades out over
// `fadeSeconds` from the level start, and fades back in for the rest of the level once a
// touch-screen finger goes down anywhere or the mouse is pressed on one of the groups' controls.
// With the on-screen controls driving (`--controls device`) they are always drawn. Only the
// drawing fades: the panels keep their active state and take touches as before. Fades run in
// unscaled time, so they also finish while play is frozen.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/ui/canvas_group.h"

namespace velmoro {

class ControlsFade final : public engine::Component {
  public:
    std::vector<engine::Ref<engine::CanvasGroup>> groups;
    float fadeSeconds = 0.5f;

    bool isRevealed() const { return isRevealed_; }

    static void describe(engine::ClassBuilder<ControlsFade>& c);

  protected:
    void update() override;

  private:
    bool isPressOnControls() const;

    bool isRevealed_ = false;
};

}  // namespace velmoro
