// The game's world set-up, shared by the app and the tests: the component classes of every
// layer, the actions a script may use, and the subsystems in the order of a frame's phases.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/audio/audio_system.h"
#include "engine/audio/openal_output.h"
#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_system.h"
#include "engine/render/window.h"
#include "engine/script/script_runner.h"
#include "engine/ui/event_system.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/notice_overlay.h"
#include "engine/ui/painter_2d.h"
#include "engine/ui/ui_system.h"
#include "platform/platform_services.h"
#include "platform/simulated_platform.h"

namespace velmoro {

// Every component class scene data may name, the engine's and the game's.
void registerGameComponents(engine::ComponentRegistry& registry);

// Every action and expectation a script may use.
void addGameScriptActions(engine::ScriptRunner& runner);

// What the world is built from; the caller makes the backends, so that it can report their
// failures its own way.
struct GameWorldParts {
    std::filesystem::path contentDir;
    std::unique_ptr<engine::RenderBackend> picture;
    std::unique_ptr<engine::Painter2D> painter;
    // Feeds the input before anything reads it (a script runner), or null.
    std::unique_ptr<engine::Subsystem> script;
    engine::Vec2 screenSize{1280.0f, 720.0f};
    platform::SimulatorConfig services;
    // Null: silent.
    std::unique_ptr<engine::OpenAlOutput> sound;
};

// The screen a world without a window lays its widgets out on: the game's reference resolution.
inline constexpr engine::Vec2 kHeadlessScreen{1280.0f, 720.0f};

// The parts of a world without a window: the null renderer, which gathers nothing since nothing
// is drawn, and the null painter.
GameWorldParts headlessParts(std::filesystem::path contentDir);
// The parts of a world drawn in a window: its OpenGL renderer and painter (which throw a
// std::runtime_error when they cannot start).
GameWorldParts windowParts(std::filesystem::path contentDir, engine::Window& window,
                           engine::GlRenderOptions options = {});

// The subsystems once added, for the caller's own use.
struct GameSubsystems {
    engine::RenderSystem* render = nullptr;
    engine::Subsystem* script = nullptr;
    engine::InputSystem* input = nullptr;
    engine::EventSystem* events = nullptr;
    engine::UiSystem* ui = nullptr;
    engine::FocusNavigator* focus = nullptr;
    platform::PlatformServices* services = nullptr;
    engine::PhysicsSystem* physics = nullptr;
    engine::AudioSystem* audio = nullptr;
    engine::NoticeOverlay* notices = nullptr;
};

// Adds the asset libraries and every subsystem to the world. The order is the order of each
// frame's phases: the 3D picture is drawn before the widgets and the phone's overlays, and the
// player's notices over all of them; the
// script feeds the input before anything reads it, and the widgets take the touches the input
// has gathered in the same phase, then the keyboard's focus its keys (its outline is drawn over
// the widgets); the phone's services answer after both.
GameSubsystems addGameSubsystems(engine::World& world, GameWorldParts parts);

}  // namespace velmoro
