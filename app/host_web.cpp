// The browser host: the page's tab. The game's loop gives the browser its turn once a frame
// (ASYNCIFY unwinds the loop's stack and resumes it on the next animation frame), so the loop
// and everything below it are the desktop's; and because the program can wait there, a store
// commit's fsync waits until the file system is in IndexedDB.
#include "app/host.h"

#include <charconv>
#include <exception>
#include <optional>
#include <sstream>
#include <string>

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <fmt/format.h>

#include "app/prefs_command.h"
#include "engine/core/errors.h"
#include "engine/core/world.h"
#include "engine/input/device_motion.h"
#include "engine/input/input_system.h"
#include "engine/scene/content_library.h"
#include "engine/scene/json_data.h"
#include "engine/scene/tree_dump.h"
#include "engine/ui/rect_transform.h"
#include "tools/level_gen/level_designs.h"

// One animation frame (0), or a visibility change (1), whichever comes first.
EM_ASYNC_JS(int, velmoro_wait_for_animation_frame, (), {
    return await new Promise(resolve => {
        const shown = () => done(1);
        const done = why => {
            document.removeEventListener('visibilitychange', shown);
            resolve(why);
        };
        document.addEventListener('visibilitychange', shown);
        requestAnimationFrame(() => done(0));
    });
});

EM_JS(int, velmoro_screen_angle, (), {
    if (screen.orientation && typeof screen.orientation.angle === 'number') return screen.orientation.angle;
    return typeof window.orientation === 'number' ? window.orientation : 0;
});

namespace velmoro {
namespace {

engine::World* inspected = nullptr;

EM_BOOL onDeviceMotion(int /*eventType*/, const EmscriptenDeviceMotionEvent* event, void* input) {
    // The event's supportedFields is never filled in by this emscripten's html5 library: a
    // reading the browser does not have arrives as NaN instead, which the tilt refuses.
    static_cast<engine::InputSystem*>(input)->setDeviceTilt(engine::tiltFromDeviceMotion(
        event->accelerationIncludingGravityX, event->accelerationIncludingGravityY,
        event->accelerationIncludingGravityZ, velmoro_screen_angle()));
    return EM_FALSE;
}

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out + '"';
}

// {"scene": NAME, "focus": whether the game has it (not a full-screen ad, say), "tilt": the
//  sideways tilt the game reads, in g, "prefs": {KEY: {"type": T, "value": V}, ...}}
std::string gameState(engine::World& world) {
    std::ostringstream prefs;
    std::ostringstream ignored;
    runPrefsCommand(world.prefs(), {"list"}, prefs, ignored);
    std::string list = prefs.str();
    while (!list.empty() && list.back() == '\n') list.pop_back();
    const auto* input = world.subsystem<engine::InputSystem>();
    return fmt::format("{{\"scene\": {}, \"focus\": {}, \"tilt\": {}, \"prefs\": {}}}",
                       jsonString(world.activeSceneName()), world.hasFocus(),
                       input != nullptr ? input->acceleration().x : 0.0f,
                       list.empty() ? "{}" : list);
}

// {"object": the object as a tree dump has it, "rect": [LEFT, TOP, WIDTH, HEIGHT] of a widget
// in the picture's pixels from its top left, else null}, or null when there is no such object.
std::string objectState(engine::World& world, std::string_view path) {
    const engine::SceneObject* object = world.findPath(path);
    if (object == nullptr) return "null";
    std::string rect = "null";
    if (const auto* widget = object->getComponent<engine::RectTransform>()) {
        const engine::UiRect r = widget->screenRect();
        const float screenHeight = world.subsystem<engine::InputSystem>()->screenSize().y;
        rect = fmt::format("[{}, {}, {}, {}]", r.min.x, screenHeight - r.max.y, r.width(), r.height());
    }
    return fmt::format("{{\"object\": {}, \"rect\": {}}}",
                       engine::toJson(engine::dumpObject(*object)), rect);
}

// The number of the level a template path names ("levels/level12": 12), if the game has it.
std::optional<int> levelNumber(std::string_view path) {
    constexpr std::string_view kLevels = "levels/level";
    if (!path.starts_with(kLevels)) return std::nullopt;
    path.remove_prefix(kLevels.size());
    int number = 0;
    const auto [end, error] = std::from_chars(path.data(), path.data() + path.size(), number);
    if (error != std::errc() || end != path.data() + path.size() || path.front() == '0' ||
        number < 1 || number > tools::levelCount()) {
        return std::nullopt;
    }
    return number;
}

std::string levelText(int number) {
    try {
        return tools::buildLevel(number).text();
    } catch (const std::exception& e) {
        throw engine::SceneDataError(
            fmt::format("level {} could not be made: {}", number, e.what()));
    }
}

}  // namespace

void addHostContent(engine::ContentLibrary& content) {
    content.setTemplateMaker({
        .makes = [](std::string_view path) { return levelNumber(path).has_value(); },
        .text = [](std::string_view path) { return levelText(*levelNumber(path)); },
    });
}

bool hasDisplay() {
    return true;
}

HostBridge::HostBridge(engine::World& world, engine::InputSystem& input) {
    inspected = &world;
    emscripten_set_devicemotion_callback(&input, EM_TRUE, onDeviceMotion);
}

HostBridge::~HostBridge() {
    emscripten_set_devicemotion_callback(nullptr, EM_TRUE, nullptr);
    inspected = nullptr;
}

void waitForNextFrame(int targetFrameRate, std::chrono::steady_clock::time_point frameStart) {
    using Clock = std::chrono::steady_clock;
    // A display faster than the target rate skips frames; a small margin keeps a 60 Hz display
    // from skipping every other frame at a target of 60.
    const auto due = targetFrameRate <= 0
                         ? frameStart
                         : frameStart + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(0.9 / targetFrameRate));
    do {
        if (velmoro_wait_for_animation_frame() != 0) return;
    } while (Clock::now() < due);
}

}  // namespace velmoro

// The page's question to the game, between two frames: "" for the game's state, else the path
// of an object. The answer is JSON ("null" before the game runs), valid until the next question.
extern "C" EMSCRIPTEN_KEEPALIVE const char* velmoro_inspect(const char* what) {
    static std::string answer;
    if (velmoro::inspected == nullptr) {
        answer = "null";
    } else if (*what == '\0') {
        answer = velmoro::gameState(*velmoro::inspected);
    } else {
        answer = velmoro::objectState(*velmoro::inspected, what);
    }
    return answer.c_str();
}

// The text of level `number`'s template as the game makes it, valid until the next call; "" for
// a number the game has no level for. The browser tests set it beside the desktop build's file.
extern "C" EMSCRIPTEN_KEEPALIVE const char* velmoro_level_text(int number) {
    static std::string text;
    text = number >= 1 && number <= velmoro::tools::levelCount() ? velmoro::levelText(number) : "";
    return text.c_str();
}
