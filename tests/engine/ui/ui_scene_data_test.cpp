// Widgets in scene data: their fields and bindings as scene files write them, and the messages
// for values that cannot be read.
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "../prefs/temp_dir.h"
#include "engine/core/errors.h"
#include "engine/scene/content_library.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace velmoro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::Probe;
using testing::UiFixture;

// Loads small scene files from a temporary directory and checks the widgets they make, or the
// message they give. The fixture lays down the folders and one readable sprite; load() then wraps
// a test's component JSON in a fixed scene, builds a fresh ContentLibrary over the directory and
// loads scene 0 into the fixture's world. One test reads the fields back and taps the button, so a
// binding is followed as far as the Probe it calls. The other runs a table of bad fields and looks
// for a fragment of each message.
class UiSceneDataTest : public UiFixture, public ::testing::Test {
  protected:
    UiSceneDataTest() {
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "sprites" / "ui");
        const unsigned char pixel[4] = {255, 255, 255, 255};
        // One opaque white pixel: 4 channels, 4 bytes a row. Scenes name it "ui/dot.png", relative
        // to the sprites folder.
        stbi_write_png((dir / "sprites" / "ui" / "dot.png").c_str(), 1, 1, 4, pixel, 4);
    }
    // Loads a scene whose Play object has these components; "" when it loads, else the message.
    std::string load(const std::string& components) {
        // The stream is a temporary, so the file is closed at the end of this statement, before
        // the library reads it. The components go in as they are and must be a comma-separated
        // list of JSON objects.
        std::ofstream(dir / "scenes" / "menu.json") << R"({"name": "Menu", "index": 0, "objects": [
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Play", "components": [)" + components +
                                                           R"(],
                 "children": [{"name": "Label", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
                    "anchorMax": [1, 1], "size": [0, 0]}, {"type": "Text", "text": "Play",
                    "alignment": "middle-center"}]}]}]},
            {"name": "Prober", "components": [{"type": "Probe"}]}]})";
        try {
            // The assignment frees the library of an earlier load(), so the world must get the new
            // pointer before it loads.
            library = std::make_unique<ContentLibrary>(dir.path(), registry);
            world.setSceneSource(library.get());
            world.loadSceneNow(0);
        } catch (const SceneDataError& e) {
            // Other exception types are not turned into a message; they escape and fail the test.
            return e.what();
        }
        return "";
    }

    // Declared before the library, so it is destroyed after it.
    TempDir dir;
    std::unique_ptr<ContentLibrary> library;
};

TEST_F(UiSceneDataTest, ReadsWidgetsAndTheirBindingsFromSceneData) {
    ASSERT_EQ(load(R"({"type": "RectTransform", "size": [200, 80]},
                      {"type": "Image", "shape": "rounded", "sprite": "ui/dot.png"},
                      {"type": "Button", "colors": {"normal": "#FF0000", "pressed": [0.5, 0.5, 0.5]},
                       "onClick": [{"target": "Prober", "component": "Probe", "method": "Say", "arg": "go"},
                                   {"target": "Prober", "component": "Probe", "method": "Say", "arg": "go"}]})"),
              "");
    SceneObject* play = world.findPath("Canvas/Play");
    ASSERT_NE(play, nullptr);
    const Button& button = *play->getComponent<Button>();
    EXPECT_EQ(button.colors.normal, kRed);
    // Three numbers in the file give a colour with alpha 1.
    EXPECT_EQ(button.colors.pressed, (Color{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(button.colors.disabled, ColorBlock().disabled)
        << "colours left out keep their defaults";
    EXPECT_EQ(button.onClick.bindings().size(), 1u) << "the same handler bound twice is there once";
    EXPECT_EQ(play->getComponent<UiImage>()->shape, ImageShape::RoundedRect);
    EXPECT_EQ(world.findPath("Canvas/Play/Label")->getComponent<Text>()->alignment,
              Alignment::MiddleCenter);

    frames();
    // The label's anchors stretch it over the whole button, so the tap falls inside both and must
    // still reach the button.
    tap({640, 360});  // the centre of the screen, where the 200x80 button sits
    Probe* prober = world.findPath("Prober")->getComponent<Probe>();
    EXPECT_THAT(prober->calls, ElementsAre("Say:go"));
}

TEST_F(UiSceneDataTest, SaysWhatIsWrongWithAWidgetsField) {
    struct Case {
        const char* component;
        const char* says;
    };
    const Case cases[] = {
        {R"({"type": "Text", "alignment": "centre"})",
         R"(expected one of "upper-left", "upper-center")"},
        {R"({"type": "Image", "shape": "star"})",
         R"(expected one of "rect", "rounded", "circle", found "star")"},
        {R"({"type": "Image", "sprite": "../secret.png"})", "is not a sprite path"},
        {R"({"type": "Image", "sprite": "ui/missing.png"})",
         "ui/missing.png is missing or not a readable image"},
        {R"({"type": "Button", "colors": {"hover": "#FFFFFF"}})", "not 'hover'"},
        {R"({"type": "Button", "colors": "#FFFFFF"})", "expected a colour set"},
        {R"({"type": "Button", "onClick": [{"target": "Prober", "component": "Probe", "method": "Hold"}]})",
         "Probe.Hold takes true or false"},
    };
    for (const Case& c : cases) {
        // A bad field that loaded would give "", which contains none of the fragments, so the row
        // would fail.
        EXPECT_THAT(load(c.component), HasSubstr(c.says)) << c.component;
    }
}

}  // namespace
}  // namespace velmoro::engine
