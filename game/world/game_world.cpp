// Building the game's world: component classes, script actions and subsystems.
#include "game/world/game_world.h"

#include "engine/audio/audio_components.h"
#include "engine/input/input_actions.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/mesh/mesh_library.h"
#include "engine/physics/physics_components.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/material_library.h"
#include "engine/render/render_actions.h"
#include "engine/render/render_components.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/gl_painter.h"
#include "engine/ui/notice_overlay.h"
#include "engine/ui/null_painter.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_components.h"
#include "game/ads/ads_components.h"
#include "game/calendar/calendar_components.h"
#include "game/cameras/cameras_components.h"
#include "game/level/level_components.h"
#include "game/menu/menu_components.h"
#include "game/settings/settings_components.h"
#include "game/vehicle/vehicle_components.h"
#include "platform/platform_actions.h"

namespace velmoro {

// Sets a game world up in separate steps: naming the component classes, naming the script actions,
// and filling the world with subsystems. The last step takes a bundle of parts that starts in one
// of two factories, one without a window and one with. Both factories set the content folder,
// picture backend, painter and screen size, and leave the script, sound and service settings at
// their defaults for the caller to change. addGameSubsystems then consumes the bundle, moving the
// backends into the world's subsystems and handing back plain pointers.
void registerGameComponents(engine::ComponentRegistry& registry) {
    engine::registerMeshComponents(registry);
    engine::registerRenderComponents(registry);
    engine::registerPhysicsComponents(registry);
    engine::registerAudioComponents(registry);
    engine::registerUiComponents(registry);
    registerAdsComponents(registry);
    registerLevelComponents(registry);
    registerMenuComponents(registry);
    registerCalendarComponents(registry);
    registerVehicleComponents(registry);
    registerCamerasComponents(registry);
    registerSettingsComponents(registry);
}

// Teaches the runner its actions but puts it in no world; a runner joins one as the script part
// that addGameSubsystems moves in.
void addGameScriptActions(engine::ScriptRunner& runner) {
    engine::addCoreActions(runner);
    engine::addInputActions(runner);
    engine::addUiActions(runner);
    engine::addNoticeActions(runner);
    engine::addRenderActions(runner);
    platform::addPlatformActions(runner);
}

GameWorldParts headlessParts(std::filesystem::path contentDir) {
    GameWorldParts parts;
    parts.contentDir = std::move(contentDir);
    parts.picture = std::make_unique<engine::NullRenderBackend>(
        kHeadlessScreen, engine::NullRenderBackend::Frames::Skipped);
    parts.painter = std::make_unique<engine::NullPainter>();
    // The same size goes to the null renderer and to the layout, so both work with one 1280 by 720
    // screen.
    parts.screenSize = kHeadlessScreen;
    return parts;
}

GameWorldParts windowParts(std::filesystem::path contentDir, engine::Window& window,
                           engine::GlRenderOptions options) {
    GameWorldParts parts;
    parts.contentDir = std::move(contentDir);
    parts.picture = std::make_unique<engine::GlRenderBackend>(window, options);
    parts.painter = std::make_unique<engine::GlPainter>();
    // Read once here; it becomes the input system's starting size in addGameSubsystems.
    parts.screenSize = window.drawableSize();
    return parts;
}

// Takes the parts by value because it empties them: picture, painter, script and sound are moved
// out. The returned pointers own nothing and are good for as long as the world keeps its
// subsystems.
GameSubsystems addGameSubsystems(engine::World& world, GameWorldParts parts) {
    GameSubsystems added;
    world.addSubsystem(std::make_unique<engine::MeshLibrary>(parts.contentDir));
    world.addSubsystem(std::make_unique<engine::MaterialLibrary>(parts.contentDir));
    added.render =
        &world.addSubsystem(std::make_unique<engine::RenderSystem>(std::move(parts.picture)));
    // Without a script part, added.script stays null, so callers must check it before use. With
    // one, it has to go in ahead of the input system that it feeds.
    if (parts.script) added.script = &world.addSubsystem(std::move(parts.script));
    added.input = &world.addSubsystem(std::make_unique<engine::InputSystem>());
    added.input->setScreenSize(parts.screenSize);
    added.events = &world.addSubsystem(std::make_unique<engine::EventSystem>());
    added.ui = &world.addSubsystem(
        std::make_unique<engine::UiSystem>(std::move(parts.painter), parts.contentDir / "sprites"));
    added.focus = &world.addSubsystem(std::make_unique<engine::FocusNavigator>());
    // The services receive the world itself, which by now holds the input, event and widget
    // subsystems added above.
    added.services = &world.addSubsystem(platform::makeSimulatedPlatform(parts.services, world));
    added.physics = &world.addSubsystem(std::make_unique<engine::PhysicsSystem>());
    added.audio = &world.addSubsystem(
        std::make_unique<engine::AudioSystem>(parts.contentDir, std::move(parts.sound)));
    added.notices = &world.addSubsystem(std::make_unique<engine::NoticeOverlay>());
    return added;
}

}  // namespace velmoro
