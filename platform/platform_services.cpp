// The services' subsystem: holding them and running the simulated device in the frame.
#include "platform/platform_services.h"

#include <stdexcept>

#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace velmoro::platform {

PlatformServices::PlatformServices(Services services) : services_(std::move(services)) {
    if (!services_.displayAds || !services_.videoAds || !services_.analytics ||
        !services_.urlOpener || !services_.android) {
        throw std::invalid_argument("PlatformServices needs all five services");
    }
}

void PlatformServices::input(engine::World& world) {
    if (services_.simulator) services_.simulator->deliver(world);
}

void PlatformServices::render(engine::World& world) {
    // The widgets' painter, in a frame after theirs: the overlays cover the widgets.
    auto* ui = world.subsystem<engine::UiSystem>();
    if (services_.simulator && ui != nullptr) services_.simulator->draw(ui->painter());
}

}  // namespace velmoro::platform
