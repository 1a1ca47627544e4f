// Drawing: what the UiSystem asks a painter to draw, in which order, colours and clips; and the
// ImGui painter's draw list in ImGui's y-down frame.
#include <filesystem>
#include <sstream>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "../prefs/temp_dir.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/imgui_painter.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/sprite_library.h"
#include "engine/ui/steering_wheel.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/ui/ui_fixture.h"

// ImDrawList's layout, to read back the vertices the ImGui painter made.
#include <imgui.h>

namespace velmoro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::UiFixture;

// Checks drawing at two levels. RecordingPainter turns drawing calls into lines of text, with
// hex() and rect() giving colours and rectangles one spelling, and the fixture hands it to a real
// UiSystem. A test then builds widgets under the canvas, runs frames and compares the shared
// vector with the lines it expects; beginFrame empties that vector, so it holds the latest frame
// alone. The last test drives ImGuiPainter directly and reads the vertices and commands of its
// draw list.
std::string hex(Color c) {
    const Color32 b = Color32::fromColor(c);
    return fmt::format("#{:02X}{:02X}{:02X}{:02X}", b.r, b.g, b.b, b.a);
}
// Whole numbers print without a decimal point, so {{0, 0}, {100, 50}} becomes "0,0-100,50".
std::string rect(const UiRect& r) {
    return fmt::format("{},{}-{},{}", r.min.x, r.min.y, r.max.x, r.max.y);
}

// Writes down each drawing call; measures every byte as half the size wide.
class RecordingPainter final : public Painter2D {
  public:
    explicit RecordingPainter(std::vector<std::string>& calls) : calls_(calls) {}
    // The two parts add up to the size: 16 and 4 at size 20.
    FontMetrics fontMetrics(float size) override { return {0.8f * size, 0.2f * size}; }
    float textWidth(std::string_view text, float size) override {
        // Counts bytes, not characters. "Go " at size 20 is 3 * 10 = 30 wide, which is why the run
        // after it starts at x 230 in the first test.
        return 0.5f * size * static_cast<float>(text.size());
    }
    // Without this the lines of earlier frames would pile up and the exact comparisons would fail
    // from the second frame on.
    void beginFrame(Vec2) override { calls_.clear(); }
    void endFrame() override {}
    void fillRect(const UiRect& r, Color c) override {
        calls_.push_back("rect " + rect(r) + " " + hex(c));
    }
    void fillRoundedRect(const UiRect& r, float radius, Color c) override {
        calls_.push_back(fmt::format("rounded {} r{} {}", rect(r), radius, hex(c)));
    }
    void fillCircle(Vec2 center, float radius, Color c) override {
        calls_.push_back(fmt::format("circle {},{} r{} {}", center.x, center.y, radius, hex(c)));
    }
    void drawImage(const Sprite& sprite, const UiRect& r, Color c) override {
        calls_.push_back(fmt::format("image {} {} {}", sprite.path, rect(r), hex(c)));
    }
    void drawText(Vec2 topLeft, std::string_view text, float size, Color c) override {
        calls_.push_back(
            fmt::format("text '{}' {},{} s{} {}", text, topLeft.x, topLeft.y, size, hex(c)));
    }
    void setClip(const UiRect& r) override { calls_.push_back("clip " + rect(r)); }
    void clearClip() override { calls_.push_back("no clip"); }
    void beginRotation(Vec2 pivot, float degrees) override {
        calls_.push_back(fmt::format("turn {} about {},{}", degrees, pivot.x, pivot.y));
    }
    void endRotation() override { calls_.push_back("end turn"); }

  private:
    // The test's own vector, so the calls can still be read after the painter has been moved into
    // the UiSystem.
    std::vector<std::string>& calls_;
};

class UiSystemTest : public UiFixture, public ::testing::Test {
  protected:
    UiSystemTest() {
        std::filesystem::create_directories(sprites / "hud");
        // Red, green, blue and white in RGBA. Two pixels of 4 bytes make the row stride of 8
        // passed below.
        const unsigned char pixels[16] = {255, 0, 0,   255, 0,   255, 0,   255,
                                          0,   0, 255, 255, 255, 255, 255, 255};
        stbi_write_png((sprites / "hud" / "dot.png").c_str(), 2, 2, 4, pixels, 8);
        // The world takes ownership of the UiSystem; the pointer kept here is for asking about its
        // layout.
        ui = &world.addSubsystem(
            std::make_unique<UiSystem>(std::make_unique<RecordingPainter>(drawn), sprites.path()));
        root = &canvas();
    }

    TempDir sprites;
    std::vector<std::string> drawn;
    UiSystem* ui = nullptr;
    SceneObject* root = nullptr;
};

// Siblings are drawn in the order they were added and a parent before its children: Back, Play,
// then Play's label. The label's rect is relative to the button, so its top left corner is (200,
// 150) on the screen.
TEST_F(UiSystemTest, DrawsShownWidgetsInHierarchyOrderWithTheirButtonsTint) {
    panel(*root, "Back", {{0, 0}, {100, 50}}, kRed);
    Button& play = button(*root, "Play", {{200, 100}, {300, 150}});
    play.object().getComponent<UiImage>()->shape = ImageShape::RoundedRect;
    play.setNormalColor(kGreen);
    Text& label = widget(play.object(), "Label", {{0, 0}, {100, 50}}).addComponent<Text>();
    // The markup splits the text into two runs, and each run becomes a drawText call with its own
    // colour.
    label.text = "Go <color=#0000FF>now</color>";
    label.fontSize = 20;
    label.color = kWhite;
    panel(*root, "Hidden", {{0, 0}, {10, 10}}).setActive(false);
    frames();
    EXPECT_THAT(
        drawn, ElementsAre("rect 0,0-100,50 #FF0000FF", "rounded 200,100-300,150 r12 #00FF00FF",
                           "text 'Go ' 200,150 s20 #FFFFFFFF", "text 'now' 230,150 s20 #0000FFFF"));

    down({250, 125});  // the pressed colour multiplies the image's own
    // Entry 1 is the button, after Back. The pressed colour takes the place of the green normal
    // colour and is not multiplied with it. No frames() call stands between, so this relies on
    // down() drawing a frame itself.
    EXPECT_THAT(drawn[1], HasSubstr(hex({0.78f, 0.78f, 0.78f, 1.0f})));
    up();
    EXPECT_THAT(drawn[1], HasSubstr("#00FF00FF"));
}

TEST_F(UiSystemTest, AScrollViewClipsItsContentAndSkipsWhatIsOutOfView) {
    SceneObject& list = panel(*root, "List", {{100, 100}, {300, 200}}, kBlack);
    // Relative to the list, which starts at y 100, so the content covers y 0 to 200 on the screen
    // while the list shows 100 to 200.
    SceneObject& content = widget(list, "Content", {{0, -100}, {200, 100}});
    list.addComponent<ScrollRect>().content = content.getComponent<RectTransform>();
    // Lands at y 150 to 200, inside the view.
    panel(content, "Seen", {{0, 150}, {200, 200}}, kRed);
    // Lands at y 0 to 50, wholly below the view, so no call is made for it at all.
    panel(content, "Gone", {{0, 0}, {200, 50}}, kBlue);
    // Lies outside the list's clip, so the clip must be cleared before it is drawn.
    panel(*root, "After", {{0, 0}, {10, 10}}, kWhite);
    frames();
    EXPECT_THAT(drawn, ElementsAre("rect 100,100-300,200 #000000FF", "clip 100,100-300,200",
                                   "rect 100,150-300,200 #FF0000FF", "no clip",
                                   "rect 0,0-10,10 #FFFFFFFF"));
}

TEST_F(UiSystemTest, DrawsSpritesGlyphsAndTurnedWidgets) {
    panel(*root, "Dot", {{0, 0}, {20, 20}}).getComponent<UiImage>()->sprite.path = "hud/dot.png";
    UiImage& star = *panel(*root, "Star", {{100, 100}, {200, 140}}).getComponent<UiImage>();
    // The rect is 40 high, so the size is 40 and the one byte is 20 wide; centred on x 150 it
    // starts at 140.
    star.glyph = "*";
    SceneObject& wheel = panel(*root, "Wheel", {{300, 300}, {400, 400}});
    wheel.getComponent<UiImage>()->shape = ImageShape::Circle;
    // The turn is about (300, 300), the rect's lower left corner. The circle is still sent with
    // its unturned centre, (350, 350), because the painter applies the turn.
    wheel.getComponent<RectTransform>()->setRotation(-30.0f);
    UiImage& broken = *panel(*root, "Broken", {{0, 0}, {5, 5}}).getComponent<UiImage>();
    broken.sprite.path = "hud/missing.png";
    // Two frames, so that a message repeated in each frame would be counted twice below.
    frames(2);
    EXPECT_THAT(drawn,
                ElementsAre("image hud/dot.png 0,0-20,20 #FFFFFFFF",
                            // As tall as the rect, centred.
                            "text '*' 140,140 s40 #FFFFFFFF", "turn -30 about 300,300",
                            "circle 350,350 r50 #FFFFFFFF", "end turn", "rect 0,0-5,5 #FFFFFFFF"))
        << "a sprite that cannot be read leaves the plain shape";
    EXPECT_EQ(std::count_if(world.log().recorded().begin(), world.log().recorded().end(),
                            [](const std::string& line) {
                                return line.find("missing.png") != std::string::npos;
                            }),
              1)
        << "said once, not every frame";
}

TEST_F(UiSystemTest, GroupsFadeTheirSubtreeWhileItStillTakesTouches) {
    SceneObject& controls = panel(*root, "Controls", {{0, 0}, {100, 100}}, kRed);
    CanvasGroup& outer = controls.addComponent<CanvasGroup>();
    SceneObject& pedal = panel(controls, "Pedal", {{0, 0}, {50, 50}}, kBlue);
    CanvasGroup& inner = pedal.addComponent<CanvasGroup>();
    Text& label = widget(pedal, "Label", {{0, 0}, {50, 50}}).addComponent<Text>();
    label.text = "GO";
    label.fontSize = 10;
    label.color = kWhite;
    panel(*root, "Clock", {{200, 0}, {210, 10}}, kGreen);

    // Controls gets 0.5, which is 127.5 of 255 and rounds to 80 in hex. Pedal and its label get
    // 0.5 * 0.5 = 0.25, which is 63.75 and rounds to 40.
    outer.alpha = 0.5f;
    inner.alpha = 0.5f;
    frames();
    // Alphas multiply down the tree; a widget outside the groups is untouched.
    EXPECT_THAT(drawn, ElementsAre("rect 0,0-100,100 #FF000080", "rect 0,0-50,50 #0000FF40",
                                   "text 'GO' 0,50 s10 #FFFFFF40", "rect 200,0-210,10 #00FF00FF"));

    outer.alpha = 0.0f;
    frames();
    EXPECT_THAT(drawn, ElementsAre("rect 200,0-210,10 #00FF00FF")) << "nothing drawn at 0";
    // The point lies inside Controls, Pedal and the label; Pedal is the one that answers, even at
    // alpha 0.
    EXPECT_EQ(ui->layout().hitTest({25, 25})->object, &pedal) << "but it is still touched";

    outer.setEnabled(false);  // a disabled group fades nothing
    frames();
    // Controls, Pedal, its label and Clock. The inner group is still enabled at 0.5, so the
    // subtree is drawn again.
    EXPECT_EQ(drawn.size(), 4u);
}

TEST(ImGuiPainterTest, BuildsADrawListInImGuisFrameWithClipsAndTurns) {
    ImGuiPainter painter;
    // The height of 100 is what y is flipped against: a y of 20 becomes 80.
    painter.beginFrame({200, 100});
    painter.fillRect({{10, 20}, {30, 40}}, kRed);
    painter.setClip({{0, 0}, {50, 50}});
    painter.beginRotation({100, 50}, 90.0f);
    // Outside the clip set above, yet its vertices can still be checked: ImGui keeps the clip on
    // the draw command and does not cut the geometry.
    painter.fillRect({{110, 40}, {120, 60}}, kBlue);
    painter.endRotation();
    painter.endFrame();
    const ImDrawList& list = painter.drawList();
    // Finds a shape by its colour, so each shape needs a colour of its own. With no matching
    // vertex the result stays inside out, from 1e9 to -1e9, and the comparisons fail.
    const auto bounds = [&](ImU32 color) {
        ImVec2 low{1e9f, 1e9f};
        ImVec2 high{-1e9f, -1e9f};
        for (const ImDrawVert& v : list.VtxBuffer) {
            if (v.col != color) continue;
            low = {std::min(low.x, v.pos.x), std::min(low.y, v.pos.y)};
            high = {std::max(high.x, v.pos.x), std::max(high.y, v.pos.y)};
        }
        return UiRect{{low.x, low.y}, {high.x, high.y}};
    };
    // y flips: 20..40 up from the bottom of 100 is 60..80 down from the top.
    EXPECT_EQ(bounds(IM_COL32(255, 0, 0, 255)), (UiRect{{10, 60}, {30, 80}}));
    // Turned a quarter counter-clockwise about (100, 50): 10..20 right becomes 10..20 up.
    const UiRect turned = bounds(IM_COL32(0, 0, 255, 255));
    // About the pivot the corners run 10 to 20 in x and -10 to 10 in y. The turn makes that -10 to
    // 10 and 10 to 20, so x is 90 to 110 and y is 60 to 70, or 30 to 40 from the top. The sine and
    // cosine are not exact, hence the tolerance.
    EXPECT_NEAR(turned.min.x, 90, 1e-3f);
    EXPECT_NEAR(turned.max.x, 110, 1e-3f);
    EXPECT_NEAR(turned.min.y, 30, 1e-3f);
    EXPECT_NEAR(turned.max.y, 40, 1e-3f);
    const bool hasFlippedClip =
        std::any_of(list.CmdBuffer.begin(), list.CmdBuffer.end(), [](const ImDrawCmd& cmd) {
            // ClipRect holds left, top, right, bottom. The clip's y of 0 to 50 from the bottom is
            // 50 to 100 from the top.
            return cmd.ElemCount > 0 && cmd.ClipRect.x == 0.0f && cmd.ClipRect.y == 50.0f &&
                   cmd.ClipRect.z == 50.0f && cmd.ClipRect.w == 100.0f;
        });
    EXPECT_TRUE(hasFlippedClip) << "the clip rect flips too";
    EXPECT_TRUE(std::none_of(list.CmdBuffer.begin(), list.CmdBuffer.end(),
                             [](const ImDrawCmd& cmd) { return cmd.ElemCount == 0; }))
        << "an empty command would still cost a draw call";
}

}  // namespace
}  // namespace velmoro::engine
