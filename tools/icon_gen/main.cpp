// icon_gen CONTENT_DIR OUT_DIR: draws a garage car with the game's own renderer, offscreen, and
// writes the game's icons velmoro-{64,128,256,512}.png with a transparent background.
//
// The renderer always paints a sky behind the scene, so the car is drawn twice, once before a
// black sky and once before a white one; where the two pictures differ, the sky showed through,
// which gives each pixel's coverage (alpha) and its colour without the sky.
#include <SDL.h>
#include <stb/stb_image_resize.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/prefs/memory_store.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/light.h"
#include "engine/render/window.h"
#include "engine/scene/content_library.h"
#include "game/world/game_world.h"

namespace velmoro {
namespace {

constexpr int kPictureSide = 1024;  // px; drawn large and scaled down for smooth edges
constexpr std::array kIconSides = {64, 128, 256, 512};
constexpr float kMargin = 0.04f;  // of the icon's side left clear around the car

engine::Image drawCar(engine::World& world, engine::RenderSystem& render, engine::Camera& camera,
                      const engine::Color& sky, const std::filesystem::path& scratch) {
    camera.skyTop = camera.skyHorizon = camera.skyGround = sky;
    world.frame(1.0f / 60.0f);
    render.screenshot(scratch);
    std::ifstream in(scratch, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string why;
    auto picture = engine::decodeImage(bytes, why);
    if (!picture) throw std::runtime_error("cannot read back the picture: " + why);
    return std::move(*picture);
}

// The car alone: straight (not premultiplied) colour and coverage from the pictures before a
// black and a white sky.
engine::Image matte(const engine::Image& onBlack, const engine::Image& onWhite) {
    engine::Image out{onBlack.width, onBlack.height, std::vector<std::uint8_t>(onBlack.rgba.size())};
    // The skies as the renderer drew them, read from a corner the car does not reach.
    std::array<float, 3> black{};
    std::array<float, 3> white{};
    for (int c = 0; c < 3; ++c) {
        black[c] = onBlack.rgba[c];
        white[c] = onWhite.rgba[c];
    }
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        float seen = 0.0f;
        for (int c = 0; c < 3; ++c) {
            seen += (onWhite.rgba[i + c] - onBlack.rgba[i + c]) / std::max(1.0f, white[c] - black[c]);
        }
        const float alpha = std::clamp(1.0f - seen / 3.0f, 0.0f, 1.0f);
        for (int c = 0; c < 3; ++c) {
            const float colour = alpha > 0.0f ? (onBlack.rgba[i + c] - (1.0f - alpha) * black[c]) / alpha : 0.0f;
            out.rgba[i + c] = static_cast<std::uint8_t>(std::clamp(colour, 0.0f, 255.0f) + 0.5f);
        }
        out.rgba[i + 3] = static_cast<std::uint8_t>(alpha * 255.0f + 0.5f);
    }
    return out;
}

// The smallest square around every pixel the car covers, with a margin, cut out of the picture
// (transparent where it reaches past the picture's edge).
engine::Image cropToCar(const engine::Image& car) {
    int left = car.width, right = -1, bottom = car.height, top = -1;
    for (int y = 0; y < car.height; ++y) {
        for (int x = 0; x < car.width; ++x) {
            if (car.rgba[(static_cast<std::size_t>(y) * car.width + x) * 4 + 3] < 8) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
    }
    if (right < 0) throw std::runtime_error("the car is not in the picture");
    const int extent = std::max(right - left, top - bottom) + 1;
    const int side = static_cast<int>(static_cast<float>(extent) / (1.0f - 2.0f * kMargin));
    const int x0 = (left + right + 1) / 2 - side / 2;
    const int y0 = (bottom + top + 1) / 2 - side / 2;
    engine::Image square{side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 4, 0)};
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int sx = x0 + x;
            const int sy = y0 + y;
            if (sx < 0 || sy < 0 || sx >= car.width || sy >= car.height) continue;
            std::copy_n(&car.rgba[(static_cast<std::size_t>(sy) * car.width + sx) * 4], 4,
                        &square.rgba[(static_cast<std::size_t>(y) * side + x) * 4]);
        }
    }
    return square;
}

engine::Image scaled(const engine::Image& square, int side) {
    engine::Image out{side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 4)};
    if (stbir_resize_uint8_srgb(square.rgba.data(), square.width, square.height, 0, out.rgba.data(),
                                side, side, 0, 4, 3, 0) == 0) {
        throw std::runtime_error("cannot scale the icon");
    }
    return out;
}

int run(const std::filesystem::path& contentDir, const std::filesystem::path& outDir, int car) {
    // No display is needed: SDL's offscreen driver gives an OpenGL context through EGL.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::WindowOptions w;
    w.size = {kPictureSide, kPictureSide};
    w.hasVsync = false;
    engine::Window window(w);
    engine::World world;
    world.log().setEchoToStderr(false);
    engine::MemoryPreferenceStore prefs;
    world.setPrefs(&prefs);
    engine::ComponentRegistry registry;
    registerGameComponents(registry);
    engine::ContentLibrary content(contentDir, registry);
    world.setSceneSource(&content);
    const GameSubsystems added = addGameSubsystems(world, windowParts(contentDir, window));

    engine::SceneObject& sun = world.createObject("Sun");
    auto& light = sun.addComponent<engine::Light>();
    light.color = engine::Color{1.0f, 0.96f, 0.9f, 1.0f};
    light.intensity = 1.1f;
    light.ambientColor = engine::Color{0.42f, 0.44f, 0.5f, 1.0f};
    light.castsShadows = false;
    sun.transform().setEulerAngles({50.0f, -35.0f, 0.0f});

    engine::SceneObject* shown =
        world.instantiate(engine::TemplateRef(fmt::format("garage/display_car{}", car)));
    if (shown == nullptr) throw std::runtime_error(fmt::format("there is no garage car {}", car));
    shown->setActive(true);

    // A three-quarter view from the front left, a little above the roof.
    engine::SceneObject& eye = world.createObject("Camera");
    auto& camera = eye.addComponent<engine::Camera>();
    camera.fieldOfView = 30.0f;
    eye.transform().setPosition({-7.0f, 4.2f, 9.0f});
    eye.transform().lookAt(engine::Vec3{0.0f, 0.7f, 0.0f});

    std::filesystem::create_directories(outDir);
    const auto scratch = outDir / "icon_gen-picture.png";
    const engine::Image onBlack = drawCar(world, *added.render, camera, {0, 0, 0, 1}, scratch);
    const engine::Image onWhite = drawCar(world, *added.render, camera, {1, 1, 1, 1}, scratch);
    std::filesystem::remove(scratch);
    const engine::Image square = cropToCar(matte(onBlack, onWhite));
    for (const int side : kIconSides) {
        const auto file = outDir / fmt::format("velmoro-{}.png", side);
        if (!engine::writePng(scaled(square, side), file)) {
            throw std::runtime_error("cannot write " + file.string());
        }
        fmt::print("{}\n", file.string());
    }
    return 0;
}

}  // namespace
}  // namespace velmoro

int main(int argc, char** argv) {
    CLI::App app{"Draws the game's icons from a garage car.", "icon_gen"};
    std::string contentDir;
    std::string outDir;
    int car = 0;
    app.add_option("content", contentDir, "The content folder")->required()->check(CLI::ExistingDirectory);
    app.add_option("out", outDir, "Where to write velmoro-{64,128,256,512}.png")->required();
    app.add_option("--car", car, "The garage car to draw (default 0)")->check(CLI::NonNegativeNumber);
    CLI11_PARSE(app, argc, argv);
    try {
        return velmoro::run(contentDir, outDir, car);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "icon_gen: %s\n", e.what());
        return 1;
    }
}
