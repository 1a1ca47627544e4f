// The menu's level list: 500 level buttons in a grid inside a scroll view at 1280 x 720, being
// scrolled. Measured: the layout pass alone, the event system's input phase, a whole UI render
// headless (layout, text and ImGui draw-list building) with the null and the ImGui painter, and
// with the GL painter drawing into a real context (a display, Xvfb or SDL's offscreen driver;
// skipped where no context can be had). Each GL frame ends with glFinish so that the (software)
// GPU's work is counted.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/prefs/memory_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/gl_painter.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/imgui_painter.h"
#include "engine/ui/null_painter.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"

namespace velmoro::engine {
namespace {

// Each benchmark below builds its own LevelMenu outside its timed loop. All but the input one then
// move the list by one scroll step per iteration, so that no two neighbouring frames lay out the
// same picture.
constexpr int kLevels = 500;
constexpr Vec2 kScreen{1280.0f, 720.0f};

// Gives the object its RectTransform and returns it, so that a caller can keep its address. A size
// may be zero or negative where the anchors span the parent, as with the panel's -80 x -120, so it
// is not an absolute extent there.
RectTransform& rect(SceneObject& object, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size) {
    auto& t = object.addComponent<RectTransform>();
    t.setAnchorMin(anchorMin);
    t.setAnchorMax(anchorMax);
    t.setPivot(pivot);
    t.setSize(size);
    return t;
}

// The level list as the menu has it: each button with a star, a lock overlay and its number.
struct LevelMenu {
    LevelMenu() {
        world.setPrefs(&prefs);
        // Keeps the world's log lines out of the benchmark's console output.
        world.log().setEchoToStderr(false);
        input = &world.addSubsystem(std::make_unique<InputSystem>());
        events = &world.addSubsystem(std::make_unique<EventSystem>());
        input->setScreenSize(kScreen);
        SceneObject& canvas = world.createObject("Canvas");
        canvas.addComponent<Canvas>();
        SceneObject& panel = world.createObject("LevelPanel", &canvas);
        rect(panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-80, -120});
        panel.addComponent<UiImage>().color = {0.1f, 0.12f, 0.2f, 0.9f};
        scroll = &panel.addComponent<ScrollRect>();
        SceneObject& content = world.createObject("Content", &panel);
        // The scroll rect is handed the content's own rect transform, the one the grid below is
        // attached to, so scrolling moves all the buttons together.
        scroll->content = &rect(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0});
        auto& grid = content.addComponent<GridLayoutGroup>();
        grid.cellSize = {180, 180};
        grid.spacing = {20, 20};
        grid.padding = {20, 20, 20, 20};
        grid.childAlignment = Alignment::UpperCenter;
        grid.isFittingHeight = true;
        for (int level = 1; level <= kLevels; ++level) {
            // Objects are named from 0 while their labels count from 1: the button named "0" shows
            // 1, and the last, "499", shows 500.
            SceneObject& button = world.createObject(std::to_string(level - 1), &content);
            rect(button, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {180, 180});
            auto& image = button.addComponent<UiImage>();
            image.shape = ImageShape::RoundedRect;
            image.color = {0.95f, 0.6f, 0.1f, 1};
            button.addComponent<Button>().isInteractable = level <= 40;
            SceneObject& star = world.createObject("Star", &button);
            rect(star, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {60, 60});
            star.addComponent<UiImage>().glyph = "★";
            SceneObject& lock = world.createObject("Lock", &button);
            rect(lock, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
            auto& shade = lock.addComponent<UiImage>();
            shade.shape = ImageShape::RoundedRect;
            shade.color = {0, 0, 0, 0.5f};
            // Complements isInteractable above: levels 1 to 40 can be pressed and have their lock
            // hidden, levels 41 to 500 show the lock and cannot be pressed. Both conditions must
            // change together.
            lock.setActive(level > 40);
            SceneObject& holder = world.createObject("Number", &button);
            rect(holder, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
            SceneObject& label = world.createObject("Text", &holder);
            rect(label, {0, 0}, {1, 0.7f}, {0.5f, 0.5f}, {0, 0});
            Text& text = label.addComponent<Text>();
            text.text = std::to_string(level);
            text.fontSize = 56;
            text.color = kWhite;
            text.alignment = Alignment::MiddleCenter;
        }
        // One frame is run here, outside any timed loop.
        world.frame(1.0f / 60.0f);
    }
    // Moves the list a little, as a finger scrolling it would.
    void scrollStep() {
        ++step;
        // Swings between 0.1 and 0.9, so the list never reaches either end. Step 1 gives about
        // 0.52, and a full swing takes about 126 steps (2π / 0.05).
        scroll->setVerticalNormalizedPosition(0.5f +
                                              0.4f * std::sin(0.05f * static_cast<float>(step)));
    }

    // Declared before the world, which is given its address: members are destroyed in reverse
    // order, so the store outlives the world.
    MemoryPreferenceStore prefs;
    World world;
    // These three point at objects the world owns and are valid only as long as it is.
    InputSystem* input = nullptr;
    EventSystem* events = nullptr;
    ScrollRect* scroll = nullptr;
    int step = 0;
};

void layoutPass(benchmark::State& state) {
    LevelMenu menu;
    CanvasLayout layout;
    for (auto _ : state) {
        menu.scrollStep();
        // The same layout object is updated on every pass, so what it keeps between passes is part
        // of what is measured.
        layout.update(menu.world, kScreen);
        benchmark::DoNotOptimize(layout.widgets().data());
    }
    // Read after the loop, so it is the widget count of the last pass.
    state.counters["widgets"] = static_cast<double>(layout.widgets().size());
}
BENCHMARK(layoutPass)->Unit(benchmark::kMicrosecond);

void eventSystemInput(benchmark::State& state) {
    LevelMenu menu;
    // The finger goes down once and is never lifted, so every timed iteration is a step of one
    // long drag.
    menu.input->pushFingerDown(1, {640, 300});
    float y = 300.0f;
    for (auto _ : state) {
        // Runs from 302 up to 602 in steps of 2, then jumps back to 300: at 600 the test is still
        // false. The position therefore differs in each iteration.
        y = y > 600.0f ? 300.0f : y + 2.0f;
        menu.input->pushFingerMove(1, {640, y});
        // The input system takes in the queued move first, then the event system acts on it.
        menu.input->input(menu.world);
        menu.events->input(menu.world);
    }
}
BENCHMARK(eventSystemInput)->Unit(benchmark::kMicrosecond);

template <class P>
void headlessRender(benchmark::State& state) {
    LevelMenu menu;
    auto painter = std::make_unique<P>();
    // Kept because the painter is moved into the UI system next; it stays usable while `ui` lives.
    P* drawing = painter.get();
    UiSystem ui(std::move(painter), "");
    ui.render(menu.world);  // the first frame rasterises the font's sizes
    for (auto _ : state) {
        menu.scrollStep();
        ui.render(menu.world);
    }
    // Decided at compile time, so NullPainter needs no drawList(). The count is that of the last
    // frame.
    if constexpr (std::is_same_v<P, ImGuiPainter>) {
        state.counters["vertices"] = static_cast<double>(drawing->drawList().VtxBuffer.Size);
    }
}
BENCHMARK(headlessRender<NullPainter>)->Name("headlessRender/null")->Unit(benchmark::kMicrosecond);
BENCHMARK(headlessRender<ImGuiPainter>)
    ->Name("headlessRender/imgui")
    ->Unit(benchmark::kMicrosecond);

void glRender(benchmark::State& state) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // The attributes must be set before the window and context are created to have an effect.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_Window* window =
        SDL_CreateWindow("velmoro ui bench", 0, 0, static_cast<int>(kScreen.x),
                         static_cast<int>(kScreen.y), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // A failed window leaves the context null too, so one check covers both failures.
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        state.SkipWithError(SDL_GetError());
    } else {
        {
            // The inner block destroys the UI system and its painter while the context is still
            // current, so that GL calls made in their destructors remain valid.
            LevelMenu menu;
            UiSystem ui(std::make_unique<GlPainter>(), "");
            glViewport(0, 0, static_cast<int>(kScreen.x), static_cast<int>(kScreen.y));
            // An untimed first frame, as in headlessRender.
            ui.render(menu.world);
            for (auto _ : state) {
                menu.scrollStep();
                glClear(GL_COLOR_BUFFER_BIT);
                ui.render(menu.world);
                glFinish();
            }
        }
        SDL_GL_DeleteContext(context);
    }
    // Reached on both paths, since a window can exist although its context could not be created.
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK(glRender)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmoro::engine

// Defines main(), so it has to stand outside the namespaces.
BENCHMARK_MAIN();
