// The renderer's fast paths (meshes drawn instanced by mesh and texture, each with the shader
// variant it needs, the static shadow map kept between frames with the moving casters drawn
// over a copy of it) draw the same picture as the plain path (every mesh on its own with the one
// complete shader, every shadow map drawn whole), pixel by pixel, on fixed
// scenes at fixed camera poses: a level's start, a car driving past with a camera following,
// and a scene seen by two cameras. The fast path draws straight into the window, the plain one
// into a framebuffer of its own that keeps the picture. Both paths run in the same process on
// the same driver, so the comparison does not depend on its version.
#include <gtest/gtest.h>

#include "tests/support/gl_test_support.h"

#include <functional>
#include <string>

#include "engine/mesh/mesh_filter.h"
#include "engine/render/camera.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/window.h"

namespace velmoro::engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A parking lot: a floor, rows of cones, bollards and wall pieces sharing a few meshes (some
// mirrored), a textured sign, a glowing lamp, see-through glass, and a car.
struct Lot {
    explicit Lot(const Window& window, GlRenderOptions options) {
        world.log().setEchoToStderr(false);
        render = &world.addSubsystem(
            std::make_unique<RenderSystem>(std::make_unique<GlRenderBackend>(window, options)));
        SceneObject& eye = world.createObject("Eye");
        camera = &eye.addComponent<Camera>();
        SceneObject& sun = world.createObject("Sun");
        sun.transform().setEulerAngles({50, -35, 0});
        sun.addComponent<Light>().shadowDistance = 30.0f;

        const MeshHandle cone = makeCylinder(12);
        const MeshHandle bollard = makeRoundedBox(0.2f, 3);
        const MeshHandle wall = makeCube();
        const auto orange = std::make_shared<Material>("cone", Color{0.95f, 0.45f, 0.1f, 1});
        const auto yellow = std::make_shared<Material>("bollard", Color{0.9f, 0.8f, 0.1f, 1});
        const auto red = std::make_shared<Material>("wall", Color{0.8f, 0.15f, 0.15f, 1});
        const auto white = std::make_shared<Material>("wall2", Color{0.9f, 0.9f, 0.9f, 1});
        add(makePlane(), std::make_shared<Material>("floor", Color{0.4f, 0.42f, 0.45f, 1}),
            {0, 0, 20}, {60, 1, 80});
        for (int k = 0; k < 12; ++k) {
            const auto z = static_cast<float>(k) * 3.0f;
            add(cone, orange, {-3.0f, 0.4f, z}, {0.5f, 0.8f, 0.5f});
            add(bollard, yellow, {3.0f, 0.5f, z + 1.5f}, {0.3f, 1.0f, 0.3f});
            // Mirrored pieces turn their winding round.
            add(wall, k % 2 == 0 ? red : white, {-6.0f, 0.5f, z}, {k % 3 == 0 ? -0.5f : 0.5f, 1, 3});
            add(wall, k % 2 == 0 ? white : red, {6.0f, 0.5f, z}, {0.5f, 1, 3});
        }
        Image checks{4, 4, {}};
        for (int i = 0; i < 16; ++i) {
            const std::uint8_t v = (i + i / 4) % 2 == 0 ? 255 : 40;
            checks.rgba.insert(checks.rgba.end(), {v, v, 255, 255});
        }
        add(wall, std::make_shared<Material>("sign", kWhite,
                                             std::make_shared<const Image>(std::move(checks))),
            {0, 2.5f, 30}, {4, 2, 0.2f});
        const auto lamp = std::make_shared<Material>("lamp", Color{1.0f, 0.9f, 0.5f, 1});
        lamp->setFloat(Material::kIntensity, 0.8f);
        add(makeSphere(), lamp, {-1.5f, 1.5f, 12}, kVec3One);
        const auto glass = std::make_shared<Material>("glass", Color{0.3f, 0.6f, 0.9f, 0.4f});
        add(wall, glass, {1.0f, 1.0f, 8}, {2, 2, 0.1f});
        add(wall, glass, {1.5f, 1.2f, 10}, {2, 2, 0.1f});
        car = &add(makeRoundedBox(), std::make_shared<Material>("car", Color{0.1f, 0.3f, 0.9f, 1}),
                   {0, 0.7f, 0}, {1.8f, 1.2f, 4.2f});
    }

    SceneObject& add(MeshHandle mesh, const MaterialHandle& material, const Vec3& position,
                     const Vec3& scale) {
        SceneObject& object = world.createObject("Thing");
        object.transform().setPosition(position);
        object.transform().setLocalScale(scale);
        object.addComponent<MeshFilter>().mesh = std::move(mesh);
        object.addComponent<MeshRenderer>().material = material;
        return object;
    }

    void look(const Vec3& from, const Vec3& at) {
        camera->transform().setPosition(from);
        camera->transform().lookAt(at);
    }

    Image picture() {
        world.frame(kFrame);
        return render->picture().value();
    }

    World world;
    RenderSystem* render = nullptr;
    Camera* camera = nullptr;
    SceneObject* car = nullptr;
};

// More than rounding between two pictures of the same scene: the shadow at the very edge of the
// shadowed view and where two shadows meet may differ by a filtered texel.
constexpr int kSmall = 6;

class PictureMatchTest : public ::testing::Test {
  protected:
    PictureMatchTest()
        : window(WindowOptions{{320, 240}, false, false}),
          fast(window, GlRenderOptions{}),
          plain(window, GlRenderOptions{.isPlain = true, .isPictureKept = true}) {
        velmoro::testing::keepGlDriverLoaded();
    }

    // Steps both scenes the same way, then compares their pictures.
    void expectSamePicture(const std::string& what, const std::function<void(Lot&)>& step) {
        step(fast);
        step(plain);
        const Image a = fast.picture();
        const Image b = plain.picture();
        ASSERT_EQ(a.rgba.size(), b.rgba.size());
        const PictureDifference d = differenceOf(a, b, kSmall);
        // A pixel in ten thousand may differ where shadows meet; nothing else may.
        EXPECT_LE(d.pixelsOver, static_cast<int>(a.rgba.size() / 4 / 10000))
            << what << ": largest difference " << d.largest;
    }

    Window window;
    Lot fast;
    Lot plain;
};

TEST_F(PictureMatchTest, FastPathsDrawThePlainPicture) {
    // Each step builds on the last: a still start, a car driving off with the camera behind it
    // (moving casters over a kept static map), a still piece knocked aside (the static map
    // drawn again), a new piece put down, moving pieces far apart (the view's own map), and
    // the camera carried far (the static map moved).
    const struct {
        const char* what;
        std::function<void(Lot&)> step;
    } steps[] = {
        {"level start", [](Lot& lot) { lot.look({0, 4, -8}, {0, 0, 10}); }},
        {"the same again", [](Lot&) {}},
        {"car driving, camera following",
         [](Lot& lot) {
             for (int k = 0; k < 3; ++k) {
                 lot.car->transform().setPosition({0.3f * k, 0.7f, 2.0f + 1.5f * k});
                 lot.look({0.2f * k, 4, -6.0f + 1.5f * k}, {0, 0, 12.0f + 1.5f * k});
                 if (k < 2) lot.world.frame(kFrame);
             }
         }},
        {"car turned", [](Lot& lot) { lot.car->transform().setEulerAngles({0, 25, 0}); }},
        {"a cone knocked aside",
         [](Lot& lot) {
             for (MeshRenderer* r : lot.world.findComponents<MeshRenderer>()) {
                 Transform& t = r->transform();
                 if (t.position() == Vec3(-3.0f, 0.4f, 9.0f)) t.setPosition({-2.0f, 0.4f, 9.5f});
             }
         }},
        {"a new bollard",
         [](Lot& lot) {
             lot.add(makeCube(), nullptr, {-1.0f, 0.5f, 6.0f}, {0.4f, 1.0f, 0.4f});
         }},
        {"a wall piece carried across the lot (moving casters spread wide)",
         [](Lot& lot) {
             for (MeshRenderer* r : lot.world.findComponents<MeshRenderer>()) {
                 Transform& t = r->transform();
                 if (t.position() == Vec3(6.0f, 0.5f, 0.0f)) t.setPosition({-20.0f, 0.5f, 25.0f});
             }
         }},
        {"seen from above the far end", [](Lot& lot) { lot.look({10, 25, 60}, {0, 0, 30}); }},
        {"the sun's shadows turned off",
         [](Lot& lot) { lot.world.findComponents<Light>().front()->shadowStrength = 0.0f; }},
    };
    for (const auto& s : steps) expectSamePicture(s.what, s.step);
}

TEST_F(PictureMatchTest, TwoCamerasDrawThePlainPicture) {
    // A second camera drawn over the first has a shadow map of its own.
    const auto second = [](Lot& lot) {
        lot.look({0, 4, -8}, {0, 0, 10});
        SceneObject& eye = lot.world.createObject("Mirror");
        eye.transform().setPosition({8, 6, 40});
        eye.transform().lookAt({0, 0, 20});
        Camera& mirror = eye.addComponent<Camera>();
        mirror.depth = 1;
    };
    expectSamePicture("two cameras", second);
}

}  // namespace
}  // namespace velmoro::engine
