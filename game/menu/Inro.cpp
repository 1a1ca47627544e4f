// Inro: the intro's wait, its loading bar, and the load of the scene after it.
#include "game/menu/Inro.h"

#include "engine/core/world.h"

namespace velmoro {

void Inro::describe(engine::ClassBuilder<Inro>& c) {
    c.field("loadingTime", &Inro::loadingTime).field("loadingBar", &Inro::loadingBar);
    c.method("LoadLevel", &Inro::LoadLevel);
}

void Inro::start() {
    startTime_ = world().time().time();
    invoke("LoadLevel", loadingTime);
    showProgress();
}

void Inro::update() {
    showProgress();
}

void Inro::showProgress() const {
    engine::Slider* bar = loadingBar.get();
    if (bar == nullptr) return;
    const double elapsed = world().time().time() - startTime_;
    // A wait of no length is over at once: the bar is full.
    const float share = loadingTime > 0.0f ? static_cast<float>(elapsed / loadingTime) : 1.0f;
    bar->setNormalizedValue(share);
}

void Inro::LoadLevel() {
    engine::World& w = world();
    w.loadScene(w.activeSceneIndex() + 1);
}

}  // namespace velmoro
