// The widgets drawn for real: a few widgets rendered by the GL painter into an OpenGL 3.3 core
// context (a display, Xvfb, or SDL's offscreen driver where there is none), read back with
// glReadPixels, saved as a PNG and checked from the file.

#include <cstring>
#include <set>

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "tests/support/gl_test_support.h"
#include <stb_image.h>
#include <stb_image_write.h>

#include "../prefs/temp_dir.h"
#include "engine/ui/gl_painter.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/ui/ui_fixture.h"

namespace velmoro::engine {
namespace {

using testing::UiFixture;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A hidden window with a current OpenGL 3.3 core context.
class GlContext {
  public:
    GlContext() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window_ = SDL_CreateWindow("velmoro ui test", 0, 0, kWidth, kHeight,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_ == nullptr) throw std::runtime_error(SDL_GetError());
        context_ = SDL_GL_CreateContext(window_);
        if (context_ == nullptr) throw std::runtime_error(SDL_GetError());
        velmoro::testing::keepGlDriverLoaded();
    }
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
    ~GlContext() {
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }

  private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // top row first, as the PNG stores it
    // A pixel counted from the bottom left, as the widgets are placed.
    const unsigned char* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(height - 1 - y) * width + x) * 3];
    }
};

// Reads the framebuffer and writes it as a PNG, top row first.
void saveScreenshot(const std::filesystem::path& file) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    stbi_flip_vertically_on_write(1);
    ASSERT_NE(stbi_write_png(file.c_str(), kWidth, kHeight, 4, pixels.data(), kWidth * 4), 0);
}

Picture loadPng(const std::filesystem::path& file) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 3);
    if (data == nullptr) return p;
    p.rgb.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 3);
    stbi_image_free(data);
    return p;
}

class GlPainterTest : public UiFixture, public ::testing::Test {
  protected:
    // Writes a sprite file, top row first, into the sprite folder.
    void writeSprite(const char* name, int width, int height, const unsigned char* rgba) {
        std::filesystem::create_directories(dir / "sprites");
        stbi_flip_vertically_on_write(0);
        stbi_write_png((dir / "sprites" / name).c_str(), width, height, 4, rgba, width * 4);
    }

    // The widgets' system with a GL painter, and a canvas the size of the window.
    SceneObject& startWidgets() {
        auto owned = std::make_unique<GlPainter>();
        painter = owned.get();
        world.addSubsystem(std::make_unique<UiSystem>(std::move(owned), dir / "sprites"));
        input->setScreenSize({kWidth, kHeight});
        SceneObject& root = canvas();
        root.getComponent<Canvas>()->referenceResolution = {kWidth, kHeight};
        return root;
    }

    // Runs the frames over a plain grey picture and reads back what they drew, through a PNG.
    Picture drawnPicture(const char* file) {
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.1f, 0.1f, 0.1f, 1.0f);  // the 3D picture the widgets go over
        glClear(GL_COLOR_BUFFER_BIT);
        frames();
        glFinish();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        saveScreenshot(dir / file);
        return loadPng(dir / file);
    }

    GlContext gl;
    TempDir dir;
    GlPainter* painter = nullptr;
};

TEST_F(GlPainterTest, DrawsWidgetsOverTheFrameAndTheScreenshotShowsThem) {
    const unsigned char blue[4] = {0, 0, 255, 255};
    writeSprite("blue.png", 1, 1, blue);
    SceneObject& root = startWidgets();
    panel(root, "Red", {{20, 20}, {120, 100}}, kRed);
    Button& go = button(root, "Go", {{180, 20}, {300, 100}});
    go.object().getComponent<UiImage>()->shape = ImageShape::RoundedRect;
    go.setNormalColor(kGreen);
    panel(root, "Sprite", {{20, 140}, {60, 180}}).getComponent<UiImage>()->sprite.path = "blue.png";
    Text& title = widget(root, "Title", {{80, 130}, {300, 220}}).addComponent<Text>();
    title.text = "Velmoro <color=yellow>12</color>";
    title.fontSize = 40;
    title.color = kWhite;

    const Picture shot = drawnPicture("widgets.png");
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(shot.height, kHeight);
    std::set<std::array<unsigned char, 3>> colours;
    for (std::size_t i = 0; i < shot.rgb.size(); i += 3)
        colours.insert({shot.rgb[i], shot.rgb[i + 1], shot.rgb[i + 2]});
    EXPECT_GT(colours.size(), 6u) << "not blank: background, widgets and the anti-aliased text";

    const auto expectColour = [&](int x, int y, int r, int g, int b, const char* what) {
        const unsigned char* p = shot.at(x, y);
        EXPECT_EQ(p[0], r) << what;
        EXPECT_EQ(p[1], g) << what;
        EXPECT_EQ(p[2], b) << what;
    };
    expectColour(70, 60, 255, 0, 0, "the red panel, the right way up");
    expectColour(240, 60, 0, 255, 0, "the button in its normal colour");
    expectColour(40, 160, 0, 0, 255, "the sprite");
    expectColour(150, 60, 26, 26, 26, "the frame between the widgets");
    int lit = 0;
    int yellow = 0;
    for (int y = 130; y < 220; ++y) {
        for (int x = 80; x < 300; ++x) {
            const unsigned char* p = shot.at(x, y);
            lit += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
            yellow += p[0] > 200 && p[1] > 200 && p[2] < 60 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 100) << "white letters in the title's rect";
    EXPECT_GT(yellow, 20) << "and the yellow ones of its colour tag";
    EXPECT_EQ(painter->drawCalls(), 1) << "shapes, the sprite and the text share one texture";
    EXPECT_EQ(painter->fonts().generation(), 1u)
        << "the font rasterised once, for the sizes the first frame asked for";
}

TEST_F(GlPainterTest, SpritesBetweenTextShareOneDrawCallAndKeepTheirEdges) {
    // A 2 x 2 sprite of four colours drawn 80 px square, and one wider than any font atlas
    // (1024 x 1: green at its left end, blue at its right), between lines of text.
    const unsigned char quarters[16] = {255, 0, 0, 255, 0, 255, 0, 255,
                                        0, 0, 255, 255, 255, 255, 0, 255};
    writeSprite("quarters.png", 2, 2, quarters);
    std::vector<unsigned char> wide(1024 * 4, 255);
    for (int x = 0; x < 1024; ++x) {
        wide[x * 4 + 0] = 0;
        wide[x * 4 + 1] = x < 512 ? 255 : 0;
        wide[x * 4 + 2] = x < 512 ? 0 : 255;
    }
    writeSprite("wide.png", 1024, 1, wide.data());
    SceneObject& root = startWidgets();
    const auto line = [&](const char* name, float y) {
        Text& t = widget(root, name, {{150, y}, {310, y + 30}}).addComponent<Text>();
        t.text = name;
        t.fontSize = 24;
        t.color = kWhite;
    };
    line("Above", 200);
    panel(root, "Quarters", {{20, 120}, {100, 200}}).getComponent<UiImage>()->sprite.path =
        "quarters.png";
    line("Between", 120);
    panel(root, "Wide", {{20, 20}, {300, 60}}).getComponent<UiImage>()->sprite.path = "wide.png";
    line("Below", 70);

    const Picture shot = drawnPicture("sprites.png");
    ASSERT_EQ(shot.width, kWidth);

    // The sprite's rows run from the top; each corner is its texel's colour right up to the
    // sprite's edge, with nothing of the texture around it filtered in.
    const struct {
        int x, y;
        unsigned char r, g, b;
        const char* what;
    } pixels[] = {
        {22, 198, 255, 0, 0, "top left"},        {98, 198, 0, 255, 0, "top right"},
        {22, 122, 0, 0, 255, "bottom left"},     {98, 122, 255, 255, 0, "bottom right"},
        {21, 40, 0, 255, 0, "wide, left end"},  {298, 40, 0, 0, 255, "wide, right end"},
        {21, 58, 0, 255, 0, "wide, top left"},  {298, 21, 0, 0, 255, "wide, bottom right"},
    };
    for (const auto& p : pixels) {
        const unsigned char* got = shot.at(p.x, p.y);
        EXPECT_EQ(got[0], p.r) << p.what;
        EXPECT_EQ(got[1], p.g) << p.what;
        EXPECT_EQ(got[2], p.b) << p.what;
    }
    EXPECT_EQ(painter->drawCalls(), 1) << "text, sprites and text again in one draw call";
}

}  // namespace
}  // namespace velmoro::engine
