// The OpenGL renderer end to end: a small lit scene with shadows drawn into a real context (a
// display, Xvfb, or SDL's offscreen driver where there is none), saved as a screenshot and read
// back from the PNG.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/gl_test_support.h"


#include <cstring>
#include <fstream>
#include <iterator>

#include "../prefs/temp_dir.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/render/camera.h"
#include "engine/render/gl_layout.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/window.h"

namespace velmoro::engine {
namespace {

struct Rgb {
    float r, g, b;
    float brightness() const { return (r + g + b) / 3.0f; }
};

class GlRenderTest : public ::testing::Test {
  protected:
    GlRenderTest() : window(WindowOptions{{320, 240}, false, false}) {
        velmoro::testing::keepGlDriverLoaded();
        world.log().setEchoToStderr(false);
        render = &world.addSubsystem(
            std::make_unique<RenderSystem>(std::make_unique<GlRenderBackend>(window)));
    }
    SceneObject& thing(const char* name, MeshHandle mesh, const MaterialHandle& material,
                       const Vec3& position, const Vec3& scale) {
        SceneObject& object = world.createObject(name);
        object.transform().setPosition(position);
        object.transform().setLocalScale(scale);
        object.addComponent<MeshFilter>().mesh = std::move(mesh);
        object.addComponent<MeshRenderer>().material = material;
        return object;
    }
    // The screenshot's pixel where the camera sees a world point.
    Rgb pixelAt(const Image& picture, const Camera& camera, const Vec3& worldPoint) const {
        const Vec3 v = camera.worldToViewportPoint(worldPoint);
        const int x = std::clamp(static_cast<int>(v.x * static_cast<float>(picture.width)), 0,
                                 picture.width - 1);
        const int y = std::clamp(static_cast<int>(v.y * static_cast<float>(picture.height)), 0,
                                 picture.height - 1);
        return pixel(picture, x, y);
    }
    static Rgb pixel(const Image& picture, int x, int y) {
        const std::uint8_t* p =
            &picture.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                           static_cast<std::size_t>(x)) *
                          4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }
    static Image readPng(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                               std::istreambuf_iterator<char>()};
        std::string why;
        std::optional<Image> image = decodeImage(bytes, why);
        EXPECT_TRUE(image) << why;
        return image.value_or(Image{});
    }

    Window window;
    // Declared after the window: the world (and the renderer in it) goes before the context.
    World world;
    RenderSystem* render = nullptr;
};

TEST_F(GlRenderTest, DrawsLitShadowedBoxesIntoAScreenshot) {
    TempDir dir;
    SceneObject& eye = world.createObject("Eye");
    eye.transform().setPosition({0, 3, -6});
    eye.transform().lookAt(kVec3Zero);
    const Camera& camera = eye.addComponent<Camera>();
    SceneObject& sun = world.createObject("Sun");
    // Down at 45° toward +x: the tall box's shadow falls on the floor to its right.
    sun.transform().setEulerAngles({45, 90, 0});
    sun.addComponent<Light>().shadowStrength = 0.8f;
    const auto grey = std::make_shared<Material>("floor", Color{0.6f, 0.6f, 0.6f, 1});
    const auto red = std::make_shared<Material>("red", Color{0.9f, 0.1f, 0.1f, 1});
    thing("Floor", makePlane(), grey, kVec3Zero, {20, 1, 20});
    thing("Tower", makeCube(), red, {0, 1, 0}, {1, 2, 1});

    world.frame(1.0f / 60.0f);
    const auto status = render->requestScreenshot(dir / "shot.png");
    world.frame(1.0f / 60.0f);
    ASSERT_TRUE(status->isDone);
    ASSERT_EQ(status->error, "");
    const Image picture = readPng(dir / "shot.png");
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 240);

    // Not blank: the top is sky, the bottom is floor, the middle is the red tower.
    const Rgb top = pixel(picture, 160, 235);
    EXPECT_GT(top.b, top.r + 0.1f) << "sky at the top, so the picture is not upside down";
    const Rgb tower = pixelAt(picture, camera, {0, 1, -0.5f});
    EXPECT_GT(tower.r, 0.3f);
    EXPECT_LT(tower.g, tower.r * 0.4f);
    EXPECT_LT(tower.b, tower.r * 0.4f);
    const Rgb litFloor = pixelAt(picture, camera, {-1.6f, 0, 0});
    const Rgb shadowedFloor = pixelAt(picture, camera, {1.4f, 0, 0});
    EXPECT_NEAR(litFloor.r, litFloor.g, 0.05f) << "the floor is grey";
    EXPECT_LT(shadowedFloor.brightness(), litFloor.brightness() * 0.7f) << "the tower's shadow";

    // Repainting the material shows in the next picture; the screenshot at exit reads it back.
    red->setColor({0.1f, 0.2f, 0.9f, 1});
    world.frame(1.0f / 60.0f);
    render->screenshot(dir / "exit.png");
    const Rgb repainted = pixelAt(readPng(dir / "exit.png"), camera, {0, 1, -0.5f});
    EXPECT_GT(repainted.b, repainted.r * 2.0f);
}

// Programs built together are asked how they went only at the end; a failure still names the
// program and the step, with the driver's words.
TEST_F(GlRenderTest, AProgramBuildNamesTheProgramThatFailedWithTheDriversLog) {
    constexpr const char* kVertex = "void main() { gl_Position = vec4(0.0); }";
    constexpr const char* kFragment =
        "precision mediump float; out vec4 colour; void main() { colour = vec4(1.0); }";
    struct Case {
        const char* fragment;
        const char* named;
    } const cases[] = {
        // The fragment shader does not compile.
        {"precision mediump float; out vec4 colour; void main() { colour = nowhere; }",
         "broken shader: "},
        // Both compile; the fragment shader has no main to link.
        {"precision mediump float; out vec4 colour; void paint() { colour = vec4(1.0); }",
         "broken program: "},
    };
    for (const Case& c : cases) {
        ProgramBuild build;
        EXPECT_NE(build.add(kVertex, kFragment, "fine"), 0u);
        build.add(kVertex, c.fragment, "broken");
        try {
            build.finish();
            ADD_FAILURE() << c.named << "was not reported";
        } catch (const WindowError& e) {
            const std::string what = e.what();
            const auto at = what.find(c.named);
            ASSERT_NE(at, std::string::npos) << what;
            EXPECT_GT(what.size(), at + std::strlen(c.named)) << "the driver's log: " << what;
        }
    }
    ProgramBuild fine;
    const GLuint program = fine.add(kVertex, kFragment, "fine");
    fine.finish();
    GLint isLinked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &isLinked);
    EXPECT_NE(isLinked, 0);
}

TEST(WindowTest, ReadsSizes) {
    const struct {
        const char* text;
        std::optional<WindowSize> size;
    } cases[] = {
        {"1280x720", WindowSize{1280, 720}},
        {"800X600", WindowSize{800, 600}},
        {"1x16384", WindowSize{1, 16384}},
        {"0x600", std::nullopt},      // no width
        {"800x16385", std::nullopt},  // too large
        {"800x", std::nullopt},
        {"800 x 600", std::nullopt},
        {"-800x600", std::nullopt},
        {"fullscreen", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<WindowSize> size = parseWindowSize(c.text);
        ASSERT_EQ(size.has_value(), c.size.has_value()) << c.text;
        if (size) {
            EXPECT_EQ(size->width, c.size->width) << c.text;
            EXPECT_EQ(size->height, c.size->height) << c.text;
        }
    }
}

}  // namespace
}  // namespace velmoro::engine
