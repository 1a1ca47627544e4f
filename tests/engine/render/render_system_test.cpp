// The frame the render system hands its backend (what each camera sees, shadow casters, the
// light), materials from content files, and screenshots where there is no picture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "../prefs/temp_dir.h"
#include "engine/core/errors.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/mesh/mesh_library.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material_library.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/null_render_backend.h"
#include "engine/render/render_actions.h"
#include "engine/render/render_components.h"
#include "engine/render/render_system.h"
#include "engine/scene/content_library.h"
#include "engine/script/script.h"

namespace velmoro::engine {
namespace {

using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

// Keeps a copy of the last frame it was given.
class RecordingBackend final : public RenderBackend {
  public:
    // Holds a reference to a frame owned by the test, so that frame must outlive the backend; the
    // world owns the backend through its render system.
    explicit RecordingBackend(RenderFrame& last) : last_(last) {}
    // A fixed 4:3 size stands in for a window, so the tests need no graphics context.
    Vec2 viewportSize() const override { return {800, 600}; }
    bool hasPicture() const override { return false; }
    // Copies the whole frame, so a test can still read it after world.frame() has returned.
    void draw(const RenderFrame& frame) override { last_ = frame; }
    std::optional<Image> readPicture() override { return std::nullopt; }
    void present() override {}

  private:
    RenderFrame& last_;
};

// Runs the real render system against the recording backend. A test places objects, steps the
// world and then reads `frame`, which holds what the last draw received.
class RenderSystemTest : public ::testing::Test {
  protected:
    RenderSystemTest() {
        world.log().setEchoToStderr(false);
        world.addSubsystem(
            std::make_unique<RenderSystem>(std::make_unique<RecordingBackend>(frame)));
        // One mesh is shared by the boxes a test makes, so they differ in transform and renderer
        // settings alone.
        cube = makeCube();
    }
    // A cube named after where it stands; its frame items are found by their translation.
    SceneObject& box(const Vec3& position, const Vec3& scale = kVec3One) {
        SceneObject& object = world.createObject("Box");
        object.transform().setPosition(position);
        object.transform().setLocalScale(scale);
        object.addComponent<MeshFilter>().mesh = cube;
        object.addComponent<MeshRenderer>();
        return object;
    }
    // Turns item indices into world positions by reading the fourth column of each model matrix,
    // which holds the translation. A box scaled to {200, 0.1, 200} at {0, -1, 0} still reads as
    // {0, -1, 0}. at() throws on an index outside the frame's items, so a bad index fails the
    // test.
    std::vector<Vec3> positionsOf(const std::vector<std::uint32_t>& indices) const {
        std::vector<Vec3> out;
        for (const std::uint32_t i : indices) out.emplace_back(frame.items.at(i).model[3]);
        return out;
    }

    // Declared before the world so that it is destroyed after it: the backend inside the world
    // keeps a reference to this frame.
    RenderFrame frame;
    World world;
    MeshHandle cube;
};

// Separates two decisions: which renderers become frame items at all, and which of those items
// land in a camera's visible list.
TEST_F(RenderSystemTest, EachCameraGetsWhatItsFrustumHolds) {
    SceneObject& eye = world.createObject("Eye");
    Camera& camera = eye.addComponent<Camera>();
    camera.farClipPlane = 100.0f;
    const std::vector<Vec3> seen = {{0, 0, 10}, {0, -1, 0}};
    box(seen[0]);
    // Its centre is level with the camera's own position, so testing centres would drop it; it is
    // seen because its extent, 100 units to each side, reaches into the view.
    box(seen[1], {200, 0.1f, 200});  // a floor reaching far beyond the view
    box({0, 0, -10});                // behind
    box({60, 0, 10});                // off to the side
    box({0, 0, 200});                // beyond the far plane
    box({0, 0, 20}).getComponent<MeshRenderer>()->setEnabled(false);
    box({0, 0, 30}).setActive(false);
    // From here on come a renderer with no mesh filter and a filter with a null mesh; neither may
    // reach the frame or crash the gathering.
    world.createObject("NoMesh").addComponent<MeshRenderer>();
    box({0, 0, 40}).getComponent<MeshFilter>()->mesh = nullptr;

    world.frame(1.0f / 60.0f);
    // Five are the two seen boxes plus the three outside the view. Culling works per camera, so
    // boxes no camera sees still count as items; the disabled, inactive and meshless ones do not.
    EXPECT_EQ(frame.items.size(), 5u) << "only enabled renderers with a mesh are gathered";
    ASSERT_EQ(frame.cameras.size(), 1u);
    EXPECT_THAT(positionsOf(frame.cameras[0].visible), UnorderedElementsAreArray(seen));
    EXPECT_FALSE(frame.cameras[0].shadow) << "no light: no shadows";

    // A second camera, turned round, sees what is behind the first; it draws after it.
    SceneObject& back = world.createObject("Back");
    // A half turn about y makes this camera look along -z, so the box at z = -10 comes into view
    // and the one at z = 10 leaves it.
    back.transform().setEulerAngles({0, 180, 0});
    back.addComponent<Camera>().depth = 1.0f;
    // Lower depth draws first: 0.5 against 1 keeps the first camera at index 0 and puts the turned
    // one at index 1.
    camera.depth = 0.5f;
    world.frame(1.0f / 60.0f);
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_THAT(positionsOf(frame.cameras[1].visible),
                UnorderedElementsAreArray(std::vector<Vec3>{{0, 0, -10}, {0, -1, 0}}));
}

TEST_F(RenderSystemTest, ShadowsComeFromCastersBetweenTheLightAndTheView) {
    world.createObject("Eye").addComponent<Camera>();
    SceneObject& sun = world.createObject("Sun");
    // A pitch of 90 degrees turns the light's forward axis to -y, which the direction check below
    // relies on.
    sun.transform().setEulerAngles({90, 0, 0});  // shining straight down
    Light& light = sun.addComponent<Light>();
    light.color = {1, 0.5f, 0.25f, 1};
    light.intensity = 2.0f;
    light.shadowDistance = 30.0f;
    box({0, 0, 10});
    // The camera cannot see this box, but light falling straight down passes through it on the way
    // to the view, so it has to stay a caster.
    box({0, 300, 10});  // far above the view
    box({0, 0, -40});   // out of the shadowed view
    box({0, 5, 10}).getComponent<MeshRenderer>()->castsShadows = false;

    world.frame(1.0f / 60.0f);
    EXPECT_TRUE(frame.light.isPresent);
    // The frame's colour is the light's colour times its intensity: {1, 0.5, 0.25} times 2 gives
    // {2, 1, 0.5}, while alpha stays 1.
    EXPECT_EQ(frame.light.color, (Color{2, 1, 0.5f, 1}));
    EXPECT_NEAR(frame.light.direction.y, -1.0f, 1e-5f);
    ASSERT_EQ(frame.cameras.size(), 1u);
    ASSERT_TRUE(frame.cameras[0].shadow);
    EXPECT_THAT(positionsOf(frame.cameras[0].shadow->casters),
                UnorderedElementsAreArray(std::vector<Vec3>{{0, 0, 10}, {0, 300, 10}}));
    // The caster right in front of the camera lies inside the shadow map's clip box.
    const glm::vec4 clip = frame.cameras[0].shadow->viewProjection * glm::vec4(0, 0, 10, 1);
    // Dividing by w gives normalised device coordinates, where the map covers -1 to 1 on each
    // axis. A caster outside that range in x or y would miss the map.
    EXPECT_LE(std::fabs(clip.x / clip.w), 1.0f);
    EXPECT_LE(std::fabs(clip.y / clip.w), 1.0f);
    EXPECT_LE(std::fabs(clip.z / clip.w), 1.0f);

    light.castsShadows = false;
    world.frame(1.0f / 60.0f);
    EXPECT_FALSE(frame.cameras[0].shadow);
}

// Follows the split of casters between a kept static map and a list drawn over it. The generation
// number changes when the static map has to be drawn again, so comparing it between frames shows
// whether the map was reused.
TEST_F(RenderSystemTest, StillCastersStayInTheStaticShadowMapAndMovingOnesAreDrawnEachFrame) {
    SceneObject& eye = world.createObject("Eye");
    eye.transform().setPosition({0, 5, -10});
    eye.addComponent<Camera>();
    SceneObject& sun = world.createObject("Sun");
    sun.transform().setEulerAngles({50, -35, 0});
    sun.addComponent<Light>().shadowDistance = 30.0f;
    // The slab is one unit thick and centred at y = -0.5, so its top is at y = 0 and the unit
    // boxes at y = 0.5 stand on it.
    box({0, -0.5f, 20}, {60, 1, 80});
    box({2, 0.5f, 5});
    SceneObject& cone = box({-2, 0.5f, 6});
    SceneObject& wall = box({4, 0.5f, 12});
    // Filled in by one step and moved by a later one. The lambdas capture it by reference, so it
    // has to exist before the table.
    SceneObject* later = nullptr;
    world.frame(1.0f / 60.0f);
    ASSERT_TRUE(frame.staticShadow);
    std::uint64_t generation = frame.staticShadow->generation;
    // On the first frame nothing has moved yet, so the floor and the three boxes all start in the
    // static map.
    EXPECT_EQ(frame.staticShadow->casters.size(), 4u);

    // Each step, then whether the static map is drawn again, which casters are moving and
    // whether they fit the moving map.
    const struct {
        const char* what;
        std::function<void()> step;
        // Leaving the static map costs a redraw, because the old picture still holds the caster.
        // Moving on afterwards does not: the cone's first move expects true, its second false.
        bool isDrawnAgain;
        std::vector<Vec3> moving;
        // False when the moving casters are spread too wide for the static map's view, and the
        // camera's shadow then uses a map of its own.
        bool isShared = true;
    } steps[] = {
        {"nothing moves", [] {}, false, {}},
        {"the camera moves a little", [&] { eye.transform().setPosition({1, 5, -8}); }, false, {}},
        {"a still caster moves", [&] { cone.transform().setPosition({-2, 0.5f, 7}); }, true,
         {{-2, 0.5f, 7}}},
        {"it moves on", [&] { cone.transform().setPosition({-2, 0.5f, 8}); }, false,
         {{-2, 0.5f, 8}}},
        {"a caster appears", [&] { later = &box({0, 0.5f, 9}); }, false,
         {{-2, 0.5f, 8}, {0, 0.5f, 9}}},
        {"it has stood a while",
         [&] {
             // Long enough for the new box to count as still. It then joins the static map, which
             // forces a redraw, while the cone that moved earlier stays in the moving list.
             for (int k = 0; k < 40; ++k) world.frame(1.0f / 60.0f);
         },
         true, {{-2, 0.5f, 8}}},
        {"a still caster goes", [&] { world.destroy(wall); }, true, {{-2, 0.5f, 8}}},
        {"moving casters spread wide", [&] { later->transform().setPosition({25, 0.5f, 20}); },
         true, {{-2, 0.5f, 8}, {25, 0.5f, 20}}, false},
        {"the camera goes far", [&] { eye.transform().setPosition({0, 5, 45}); }, true, {}},
    };
    // The steps build on each other and must keep their order. The generation is saved after each
    // one, so each is compared with the step before it and not with the first frame.
    for (const auto& s : steps) {
        s.step();
        world.frame(1.0f / 60.0f);
        ASSERT_TRUE(frame.staticShadow) << s.what;
        EXPECT_EQ(frame.staticShadow->generation != generation, s.isDrawnAgain) << s.what;
        generation = frame.staticShadow->generation;
        ASSERT_TRUE(frame.cameras.at(0).shadow) << s.what;
        const FrameShadow& shadow = *frame.cameras[0].shadow;
        EXPECT_EQ(shadow.isInStaticMap, s.isShared) << s.what;
        EXPECT_THAT(positionsOf(shadow.movingCasters), UnorderedElementsAreArray(s.moving))
            << s.what;
        // A caster in both lists would be drawn twice, and its old static shadow could remain
        // after it moved.
        for (const std::uint32_t i : frame.staticShadow->casters) {
            EXPECT_EQ(std::count(shadow.movingCasters.begin(), shadow.movingCasters.end(), i), 0)
                << s.what << ": a caster is in one map only";
        }
    }
    EXPECT_NE(later, nullptr);
}

// Scene data with materials, meshes and the render components, in a content folder of its own.
class RenderContentTest : public ::testing::Test {
  protected:
    // The folders must exist before write() is used, since an output stream does not create
    // directories. Registering the components lets scene files name MeshFilter and MeshRenderer by
    // type.
    RenderContentTest() {
        std::filesystem::create_directories(dir / "content" / "scenes");
        std::filesystem::create_directories(dir / "content" / "materials");
        std::filesystem::create_directories(dir / "content" / "textures");
        registerMeshComponents(registry);
        registerRenderComponents(registry);
    }
    void write(const std::string& relative, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // anything loads it. A failed open goes unreported here.
        std::ofstream(dir / "content" / relative) << text;
    }
    // Loads a scene of one object per material name; "" when it loads.
    std::string load(const std::vector<std::string>& materials) {
        // Objects are named R0, R1 and so on in the order of the material names, which is how
        // materialOf() finds them. Names go into the JSON unescaped, so they must not contain
        // quotes or backslashes.
        std::string objects;
        for (std::size_t i = 0; i < materials.size(); ++i) {
            if (i > 0) objects += ",";
            objects += R"({"name": "R)" + std::to_string(i) +
                       R"(", "components": [{"type": "MeshFilter", "mesh": "Cube"},
                          {"type": "MeshRenderer", "material": ")" +
                       materials[i] + "\"}]}";
        }
        write("scenes/s.json", R"({"name": "S", "index": 0, "objects": [)" + objects + "]}");
        // Each load starts from a fresh world, so pointers got from an earlier load are no longer
        // valid. The old world goes while its scene source is still alive, as that is replaced
        // further down.
        world = std::make_unique<World>();
        world->log().setEchoToStderr(false);
        world->addSubsystem(std::make_unique<MeshLibrary>(dir / "content"));
        world->addSubsystem(std::make_unique<MaterialLibrary>(dir / "content"));
        world->addSubsystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderBackend>()));
        scenes = std::make_unique<ContentLibrary>(dir / "content", registry);
        world->setSceneSource(scenes.get());
        // Bad content comes back as text for the caller to match; another kind of exception
        // escapes and fails the test.
        try {
            world->loadSceneNow(0);
        } catch (const SceneDataError& e) {
            return e.what();
        }
        return "";
    }
    // Expects a loaded object of that number with a MeshRenderer. The pointer is not owning, and
    // is null when the renderer has no material.
    Material* materialOf(int index) const {
        return world->find("R" + std::to_string(index))
            ->getComponent<MeshRenderer>()
            ->material.get();
    }

    // Members are destroyed in reverse order: the world first, then the content library it reads
    // scenes from, then the registry, and the folder last.
    TempDir dir;
    ComponentRegistry registry;
    std::unique_ptr<ContentLibrary> scenes;
    std::unique_ptr<World> world;
};

TEST_F(RenderContentTest, RenderersNamingAMaterialShareIt) {
    write("materials/paint.json", R"({"color": [0.2, 0.4, 0.6], "_Intensity": 1.5})");
    // The last two hex digits are alpha: 80 is 128 of 255, about 0.502, as checked below.
    write("materials/glass.json", R"({"color": "#FFFFFF80"})");
    // A 1 x 2 texture: red on top, blue below.
    ASSERT_TRUE(writePng(Image{1, 2, {0, 0, 255, 255, 255, 0, 0, 255}},
                         dir / "content" / "textures" / "rb.png"));
    write("materials/lamp.json", R"({"texture": "textures/rb.png"})");
    ASSERT_EQ(load({"paint", "paint", "glass", "lamp"}), "");

    Material* paint = materialOf(0);
    ASSERT_NE(paint, nullptr);
    // Comparing addresses shows that both renderers hold the same object and not equal copies, so
    // a colour set through one is seen through the other.
    EXPECT_EQ(materialOf(1), paint);
    EXPECT_EQ(paint->color(), (Color{0.2f, 0.4f, 0.6f, 1.0f}));
    EXPECT_FLOAT_EQ(paint->getFloat(Material::kIntensity), 1.5f);
    EXPECT_FLOAT_EQ(paint->getFloat("_Unset"), 0.0f);
    paint->setColor(kRed);
    EXPECT_EQ(materialOf(1)->color(), kRed) << "one material, seen by both renderers";
    EXPECT_NE(materialOf(2)->color(), kRed);
    EXPECT_NEAR(materialOf(2)->color().a, 128.0f / 255.0f, 1e-6f);

    const std::shared_ptr<const Image>& texture = materialOf(3)->texture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 1);
    EXPECT_EQ(texture->height, 2);
    EXPECT_EQ(texture->rgba, (std::vector<std::uint8_t>{0, 0, 255, 255, 255, 0, 0, 255}))
        << "the bottom row comes first, as written";
    // The lamp's file gives no colour, so it stays white and leaves the texture's own colours
    // unchanged.
    EXPECT_EQ(materialOf(3)->color(), kWhite);
}

TEST_F(RenderContentTest, BadMaterialsNameTheirFile) {
    write("materials/bad_color.json", R"({"color": "red"})");
    write("materials/typo.json", R"({"colour": [1, 0, 0]})");
    write("materials/not_object.json", "[1, 2]");
    write("materials/broken.json", "{");
    write("materials/no_texture.json", R"({"texture": "textures/missing.png"})");
    write("materials/garbage_texture.json", R"({"texture": "textures/garbage.png"})");
    // The file exists but holds plain text, which keeps an unreadable image apart from a missing
    // one.
    write("textures/garbage.png", "not an image at all");
    write("materials/escaping_texture.json", R"({"texture": "../secret.png"})");
    write("materials/bad_float.json", R"({"_Intensity": "bright"})");
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"nothing", "unknown material 'nothing': no file content/materials/nothing.json"},
        {"../scenes/s", "a material name is plain names"},
        {"bad_color", "content/materials/bad_color.json: field 'color': expected a colour"},
        {"typo", "content/materials/typo.json: field 'colour': unknown key"},
        {"not_object", "content/materials/not_object.json: a material file must hold an object"},
        {"broken", "content/materials/broken.json"},
        {"no_texture", "field 'texture': no file content/textures/missing.png"},
        {"garbage_texture", "content/textures/garbage.png is not an image that can be read"},
        {"escaping_texture", "'../secret.png' is not a plain path"},
        {"bad_float", "content/materials/bad_float.json: field '_Intensity'"},
    };
    // Each bad material is loaded alone, so one error cannot hide another. The message must name
    // both the scene object that asked for the material and what is wrong with it. The scene file
    // behind "../scenes/s" does exist, since load() writes it, so that name is refused for its
    // form and not for a missing file.
    for (const auto& c : cases) {
        EXPECT_THAT(load({c.name}),
                    AllOf(HasSubstr("content/scenes/s.json: object 'R0'"), HasSubstr(c.message)))
            << c.name;
    }
}

TEST(ScreenshotTest, NullRendererHasNoPicture) {
    TempDir dir;
    World world;
    world.log().setEchoToStderr(false);
    RenderSystem& render =
        world.addSubsystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderBackend>()));
    EXPECT_FALSE(render.hasPicture());
    // The direct call fails at once by throwing; the requested one cannot, so it reports its
    // failure through the status after the next frame.
    EXPECT_THROW(render.screenshot(dir / "shot.png"), ScreenshotError);
    const auto status = render.requestScreenshot(dir / "shot.png");
    EXPECT_FALSE(status->isDone);
    world.frame(1.0f / 60.0f);
    EXPECT_TRUE(status->isDone);
    EXPECT_THAT(status->error, HasSubstr("no picture"));

    auto& runner = world.addSubsystem(
        std::make_unique<ScriptRunner>(parseScript("screenshot shot.png", "t.script"), "t.script"));
    // The screenshot action is added before validate(), which checks the script against the
    // actions the runner knows.
    addRenderActions(runner);
    runner.validate();
    world.frame(1.0f / 60.0f);
    // The exit code is optional and unset until the script has ended, so it is checked before it
    // is read. One frame is enough for this script to fail.
    ASSERT_TRUE(runner.exitCode());
    EXPECT_EQ(*runner.exitCode(), kExitActionFailed);
    EXPECT_THAT(runner.message(), HasSubstr("draws no picture"));
}

TEST(ScreenshotTest, NamesDoNotOverwrite) {
    TempDir dir;
    const std::filesystem::path first = nextScreenshotPath(dir.path());
    EXPECT_EQ(first.parent_path(), dir.path());
    EXPECT_THAT(first.filename().string(),
                ::testing::MatchesRegex("velmoro-[0-9]{8}-[0-9]{6}\\.png"));
    // Creating the file takes the first name, so the next call has to come up with another one.
    std::ofstream(first) << "taken";
    const std::filesystem::path second = nextScreenshotPath(dir.path());
    EXPECT_NE(second, first);
    EXPECT_EQ(second.extension(), ".png");
}

}  // namespace
}  // namespace velmoro::engine
