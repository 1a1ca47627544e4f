// deepbar: the up-and-down cycle of a rising bar.
#include "game/menu/deepbar.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace velmoro {

// Flips a direction flag on a timer that reschedules itself, while each frame moves the bar toward
// whichever of the two stored targets the flag selects.
void deepbar::describe(engine::ClassBuilder<deepbar>& c) {
    c.field("upV", &deepbar::upV).field("downV", &deepbar::downV).field("isUp", &deepbar::isUp);
    c.method("UP", &deepbar::UP);
}

void deepbar::start() {
    isUp = true;
    invoke("UP", kFirstTurn);
    const engine::Vec3 position = transform().position();
    upV = {position.x, kUpHeight, position.z};
    downV = {position.x, kDownHeight, position.z};
}

void deepbar::update() {
    engine::Transform& self = transform();
    // The step is speed times frame time, so a 0.02 s frame moves the bar 0.01 units whatever the
    // frame rate.
    self.setPosition(engine::moveTowards(self.position(), isUp ? upV : downV,
                                         kSpeed * world().time().deltaTime()));
}

void deepbar::UP() {
    isUp = !isUp;
    invoke("UP", kPhase);
}

}  // namespace velmoro
