// The browser host: the page's tab. The game runs one frame per animation frame of the
// browser, which draws the picture and handles the page's events between them. The data folder
// lives in memory, kept in IndexedDB: each store write is written on there after the frame that
// made it, and that frame's picture is not shown before it has landed.
#include "app/host.h"

#include <charconv>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <fmt/format.h>

#include "app/prefs_command.h"
#include "engine/core/errors.h"
#include "engine/core/world.h"
#include "engine/input/device_motion.h"
#include "engine/input/input_system.h"
#include "engine/prefs/sqlite_store.h"
#include "engine/scene/content_library.h"
#include "engine/scene/json_data.h"
#include "engine/scene/tree_dump.h"
#include "engine/ui/notice_overlay.h"
#include "engine/ui/rect_transform.h"
#include "tools/level_gen/level_designs.h"

// Calls velmoro_frame on each of the browser's animation frames until it answers 0, and once at
// once when the tab is hidden or shown (1), so that the game hears of that while the browser
// gives a hidden tab no animation frames.
EM_JS(void, velmoro_start_frames, (), {
    const shownOrHidden = () => {
        if (!_velmoro_frame(1)) document.removeEventListener('visibilitychange', shownOrHidden);
    };
    const onAnimationFrame = () => {
        if (_velmoro_frame(0)) requestAnimationFrame(onAnimationFrame);
        else document.removeEventListener('visibilitychange', shownOrHidden);
    };
    document.addEventListener('visibilitychange', shownOrHidden);
    requestAnimationFrame(onAnimationFrame);
});

// Writes the data folder (the progress store's) to IndexedDB; velmoro_data_saved hears how that
// went: null, or why not.
EM_JS(void, velmoro_save_data_folder, (), {
    FS.syncfs(false, (error) => {
        let why = 0;
        if (error) {
            const text = String(error.message || error);
            const size = lengthBytesUTF8(text) + 1;
            why = _malloc(size);
            stringToUTF8(text, why, size);
        }
        _velmoro_data_saved(why);
        if (why) _free(why);
    });
});

// Ends the program with what went wrong; the page shows it (its onAbort).
EM_JS(void, velmoro_stop, (const char* why), {
    console.error('velmoro: ' + UTF8ToString(why));
    abort(UTF8ToString(why));
});

EM_JS(int, velmoro_screen_angle, (), {
    if (screen.orientation && typeof screen.orientation.angle === 'number') return screen.orientation.angle;
    return typeof window.orientation === 'number' ? window.orientation : 0;
});

namespace velmoro {
namespace {

engine::World* inspected = nullptr;

constexpr std::string_view kBrowserSaveNoticeKey = "progress-save-browser";

// The store's writes on their way to IndexedDB. A write made in a frame holds that frame's
// picture back (the world leaves its drawing out), and no frame runs while the data folder is
// being written: the picture on screen never shows a state that is not in IndexedDB. A write
// that fails is told to the player and the game goes on; the next write takes it along (the
// data folder is written whole, as it is in memory).
struct Saving {
    engine::World* world = nullptr;
    engine::SqlitePreferenceStore* store = nullptr;
    // A write reached the store's file since the data folder was last sent to IndexedDB.
    bool isUnsaved = false;
    // The data folder is being written to IndexedDB.
    bool isSaving = false;
    // The last writing failed; the player is told until one lands.
    bool hasFailed = false;
    // The tab was hidden or shown while the data folder was being written.
    bool isFrameOwed = false;
};
Saving saving;

void saveDataFolder() {
    saving.isUnsaved = false;
    saving.isSaving = true;
    velmoro_save_data_folder();
}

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

HostBridge::HostBridge(engine::World& world, engine::InputSystem& input,
                       engine::SqlitePreferenceStore& store) {
    inspected = &world;
    saving.world = &world;
    saving.store = &store;
    emscripten_set_devicemotion_callback(&input, EM_TRUE, onDeviceMotion);
    store.setWrittenListener([] { saving.isUnsaved = true; });
    world.setDrawingGate([] { return !saving.isUnsaved; });
}

HostBridge::~HostBridge() {
    saving.world->setDrawingGate(nullptr);
    saving.store->setWrittenListener(nullptr);
    saving.world = nullptr;
    saving.store = nullptr;
    emscripten_set_devicemotion_callback(nullptr, EM_TRUE, nullptr);
    inspected = nullptr;
}

namespace {

std::unique_ptr<FrameRun> running;

// One frame of the run, for the browser's animation frame (why 0) or a tab hidden or shown
// (why 1); false once the run is over.
bool runFrame(int why) {
    if (running == nullptr) return false;
    if (saving.isSaving) {
        saving.isFrameOwed = saving.isFrameOwed || why != 0;
        return true;
    }
    using Clock = std::chrono::steady_clock;
    if (const std::optional<FramePace> pace = running->pace();
        why == 0 && pace && pace->targetFrameRate > 0) {
        // A display faster than the target rate skips frames; a small margin keeps a 60 Hz
        // display from skipping every other frame at a target of 60.
        const auto due =
            pace->frameStart + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(0.9 / pace->targetFrameRate));
        if (Clock::now() < due) return true;
    }
    if (running->frame()) {
        if (saving.isUnsaved) saveDataFolder();
        return true;
    }
    running->end();
    // The store's last writes, made as it closes.
    running.reset();
    saveDataFolder();
    return false;
}

void dataFolderSaved(const char* failure) {
    saving.isSaving = false;
    engine::World* world = saving.world;
    auto* notices = world != nullptr ? world->subsystem<engine::NoticeOverlay>() : nullptr;
    if (failure != nullptr) {
        if (world != nullptr && !saving.hasFailed) {
            world->log().error(
                fmt::format("could not write the progress to the browser's storage "
                            "(IndexedDB): {}; keeping it in memory and trying again "
                            "on the next change",
                            failure));
        }
        if (notices != nullptr) {
            notices->show(kBrowserSaveNoticeKey, "Progress can't be saved right now");
        }
    } else if (saving.hasFailed) {
        if (world != nullptr) world->log().info("progress is saved again");
        if (notices != nullptr) notices->hide(kBrowserSaveNoticeKey);
    }
    saving.hasFailed = failure != nullptr;
    if (saving.isFrameOwed) {
        saving.isFrameOwed = false;
        runFrame(1);
    }
}

}  // namespace

// What the game does when the browser calls it: `call`'s answer; an exception that leaves it
// ends the program, the page showing what it was.
template <class Call>
int stopOnException(Call&& call) {
    std::string failure;
    try {
        return call();
    } catch (const std::exception& e) {
        failure = std::string("uncaught exception: ") + e.what();
    } catch (...) {
        failure = "uncaught exception of an unknown type";
    }
    // Outside the handler: the abort is a JavaScript exception, which WebAssembly's own
    // exception handling would take for a C++ one there.
    velmoro_stop(failure.c_str());
    return 0;
}

int runFrames(std::unique_ptr<FrameRun> run) {
    running = std::move(run);
    velmoro_start_frames();
    return engine::kExitDone;
}

}  // namespace velmoro

extern "C" EMSCRIPTEN_KEEPALIVE int velmoro_frame(int why) {
    return velmoro::stopOnException([why] { return velmoro::runFrame(why) ? 1 : 0; });
}

// How writing the data folder to IndexedDB went: null, or why it failed.
extern "C" EMSCRIPTEN_KEEPALIVE void velmoro_data_saved(const char* failure) {
    velmoro::stopOnException([failure] {
        velmoro::dataFolderSaved(failure);
        return 0;
    });
}

// The page's question to the game, between two frames: "" for the game's state, else the path
// of an object. The answer is JSON ("null" before the game runs), valid until the next question.
// The page learns no more than the player sees: while the store's writes are on their way to
// IndexedDB (the picture held), it is told {"saving": true}, to ask again.
extern "C" EMSCRIPTEN_KEEPALIVE const char* velmoro_inspect(const char* what) {
    static std::string answer;
    if (velmoro::saving.isSaving) {
        answer = R"({"saving": true})";
    } else if (velmoro::inspected == nullptr) {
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
