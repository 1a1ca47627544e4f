// The frame time of a scene of 300 lit, shadowed objects at 1280 x 720, beside two minimal loops
// in the same program: one draws the same triangles with one flat-colour shader (the picture's
// floor: what any renderer of these triangles pays), the other draws the same picture with the
// renderer's own shaders, textures, shadow maps and uniforms from a draw list made outside its
// timing (what the renderer's own work on the CPU and any GL work beyond the picture's add).
// Run it where there is an OpenGL context, e.g.
//   xvfb-run -a -s "-screen 0 1280x720x24" velmoro_render_bench
//
// All loops draw straight into the window and end each frame the same way: the window swapped,
// and glFinish waits until the (software) GPU is done, so that none hides work.
// They take turns frame by frame, so that a busy machine slows them alike.
// The widgets' own measurement (a grid of 500 buttons) belongs to the widget layer's bench; in
// a scene loop like the one below, the widgets draw inside world.frame, after the 3D picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "bench/render/shaded_loop.h"
#include "bench/side_by_side.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/render/camera.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/window.h"

namespace velmoro::engine {
namespace {

constexpr int kColumns = 20;
constexpr int kRows = 15;  // 300 objects
constexpr float kFrame = 1.0f / 60.0f;

// The renderer, handing on what it draws; the frame it was last given stays valid until the
// next frame's render phase.
class Recording final : public RenderBackend {
  public:
    explicit Recording(const Window& window) : backend_(window) {}
    Vec2 viewportSize() const override { return backend_.viewportSize(); }
    bool hasPicture() const override { return true; }
    void draw(const RenderFrame& frame) override {
        backend_.draw(frame);
        last = &frame;
    }
    std::optional<Image> readPicture() override { return backend_.readPicture(); }
    void present() override { backend_.present(); }

    const RenderFrame* last = nullptr;

  private:
    GlRenderBackend backend_;
};

// What the loops draw: 300 objects of four shapes on a floor, lit by a sun with shadows and
// seen by one camera.
struct Showcase {
    Showcase() : window(WindowOptions{{1280, 720}, false, false}) {
        world.log().setEchoToStderr(false);
        auto backend = std::make_unique<Recording>(window);
        recording = backend.get();
        world.addSubsystem(std::make_unique<RenderSystem>(std::move(backend)));
        SceneObject& eye = world.createObject("Camera");
        eye.transform().setPosition({0, 14, -20});
        eye.transform().lookAt({0, 0, 9});
        camera = &eye.addComponent<Camera>();
        SceneObject& sun = world.createObject("Sun");
        sun.transform().setEulerAngles({50, -35, 0});
        sun.addComponent<Light>();
        add(makePlane(), {0.6f, 0.6f, 0.62f, 1}, {0, 0, 9}, {40, 1, 30});
        car = &add(makeRoundedBox(), {0.9f, 0.1f, 0.1f, 1}, {0, 0.7f, -6}, {1.8f, 1.2f, 4.2f});
        const MeshHandle shapes[] = {makeCube(), makeRoundedBox(), makeCylinder(), makeSphere()};
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const auto x = static_cast<float>(column);
                const auto z = static_cast<float>(row);
                const Color color{0.3f + 0.035f * x, 0.25f + 0.04f * z, 0.8f - 0.03f * x, 1};
                add(shapes[(row * kColumns + column) % 4], color,
                    {1.7f * (x - 9.5f), 0.5f, 1.7f * z}, kVec3One);
            }
        }
    }
    SceneObject& add(MeshHandle mesh, const Color& color, const Vec3& position,
                     const Vec3& scale) {
        SceneObject& object = world.createObject("Object");
        object.transform().setPosition(position);
        object.transform().setLocalScale(scale);
        object.addComponent<MeshFilter>().mesh = std::move(mesh);
        object.addComponent<MeshRenderer>().material = std::make_shared<Material>("bench", color);
        return object;
    }

    Window window;
    World world;
    Recording* recording = nullptr;
    Camera* camera = nullptr;
    SceneObject* car = nullptr;  // in front of the rows, parked unless a benchmark drives it
};

Showcase* showcase = nullptr;

void finishFrame() {
    showcase->window.swap();
    glFinish();
}

constexpr const char* kPlainVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModelViewProjection;
void main() { gl_Position = uModelViewProjection * vec4(aPosition, 1.0); }
)";
constexpr const char* kPlainFragment = R"(#version 330 core
uniform vec4 uColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// The same meshes and matrices drawn with one flat-colour shader into the window's buffers
// (cleared to a plain colour): no sky, no lighting, no shadow map, no culling of what is
// outside the view, one draw call and two uniform uploads per object.
class MinimalLoop {
  public:
    MinimalLoop() {
        const auto shader = [](GLenum stage, const char* source) {
            const GLuint s = glCreateShader(stage);
            glShaderSource(s, 1, &source, nullptr);
            glCompileShader(s);
            return s;
        };
        program_ = glCreateProgram();
        const GLuint vs = shader(GL_VERTEX_SHADER, kPlainVertex);
        const GLuint fs = shader(GL_FRAGMENT_SHADER, kPlainFragment);
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glLinkProgram(program_);
        glDeleteShader(vs);
        glDeleteShader(fs);
        mvpAt_ = glGetUniformLocation(program_, "uModelViewProjection");
        colorAt_ = glGetUniformLocation(program_, "uColor");

        std::map<const MeshData*, std::pair<GLuint, GLsizei>> uploaded;
        for (MeshRenderer* r : showcase->world.findComponents<MeshRenderer>()) {
            const MeshHandle& mesh = r->getComponent<MeshFilter>()->mesh;
            auto [it, isNew] = uploaded.try_emplace(mesh.get());
            if (isNew) it->second = upload(*mesh);
            draws_.push_back({it->second.first, it->second.second, &r->transform(),
                              r->material->color()});
        }

        const Vec2 size = showcase->window.drawableSize();
        width_ = static_cast<GLsizei>(size.x);
        height_ = static_cast<GLsizei>(size.y);
    }
    MinimalLoop(const MinimalLoop&) = delete;
    MinimalLoop& operator=(const MinimalLoop&) = delete;
    ~MinimalLoop() {
        glDeleteBuffers(static_cast<GLsizei>(buffers_.size()), buffers_.data());
        glDeleteVertexArrays(static_cast<GLsizei>(vaos_.size()), vaos_.data());
        glDeleteProgram(program_);
    }

    void frame() {
        const glm::mat4 viewProjection =
            showcase->camera->projectionMatrix() * showcase->camera->viewMatrix();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width_, height_);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glClearColor(0.5f, 0.6f, 0.8f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program_);
        for (const Draw& d : draws_) {
            const Transform& t = *d.transform;
            const glm::mat4 model = glm::scale(
                glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation()),
                t.lossyScale());
            const glm::mat4 mvp = viewProjection * model;
            glUniformMatrix4fv(mvpAt_, 1, GL_FALSE, glm::value_ptr(mvp));
            glUniform4f(colorAt_, d.color.r, d.color.g, d.color.b, d.color.a);
            glBindVertexArray(d.vao);
            glDrawElements(GL_TRIANGLES, d.count, GL_UNSIGNED_INT, nullptr);
        }
        glBindVertexArray(0);
        finishFrame();
    }

  private:
    struct Draw {
        GLuint vao;
        GLsizei count;
        const Transform* transform;  // read each frame: the car moves
        Color color;
    };

    std::pair<GLuint, GLsizei> upload(const MeshData& mesh) {
        GLuint vao = 0;
        GLuint buffers[2];
        glGenVertexArrays(1, &vao);
        glGenBuffers(2, buffers);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.positions.size() * sizeof(Vec3)),
                     mesh.positions.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
        glBindVertexArray(0);
        buffers_.insert(buffers_.end(), buffers, buffers + 2);
        vaos_.push_back(vao);
        return {vao, static_cast<GLsizei>(mesh.indices.size())};
    }

    GLuint program_ = 0;
    GLint mvpAt_ = -1;
    GLint colorAt_ = -1;
    std::vector<Draw> draws_;
    std::vector<GLuint> buffers_;
    std::vector<GLuint> vaos_;
    GLsizei width_ = 0;
    GLsizei height_ = 0;
};

// What the window's back buffer holds now.
Image windowPicture() {
    const Vec2 size = showcase->window.drawableSize();
    Image picture{static_cast<int>(size.x), static_cast<int>(size.y), {}};
    picture.rgba.resize(static_cast<std::size_t>(picture.width) *
                        static_cast<std::size_t>(picture.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture.rgba.data());
    return picture;
}

// The time reported is the scene's frame. minimal_ms is the flat-colour loop's frame beside it
// and ratio the scene's frame over that one; shaded_ms is the same-shading loop's frame and
// shaded_ratio the scene's frame over it. pixels_differing counts the pixels of one frame that
// differ by more than rounding between the scene and the same-shading loop (a filtered shadow
// texel may, in one pixel of ten thousand); more than that fails the run.
// With VELMORO_RENDER_BENCH_PICTURES=FOLDER, each view's compared picture is saved there as
// viewN.png, to be looked at.
// view:0 holds everything still, so the renderer keeps its shadow maps from frame to frame;
// view:1 sways the camera every frame, which moves the view's shadow box (within the static
// shadow map); view:2 drives the car along the rows with the camera following it, as in play:
// the car's shadow is drawn every frame.
void sceneBesideMinimalLoop(benchmark::State& state) {
    const auto view = state.range(0);
    MinimalLoop minimal;
    bench::ShadedLoop shaded(showcase->window.drawableSize());
    Transform& eye = showcase->camera->transform();
    Transform& car = showcase->car->transform();
    const Vec3 start = eye.position();
    const Vec3 carStart = car.position();
    float angle = 0.0f;
    const auto pose = [&] {
        angle += 0.02f;
        if (view == 1) {
            // A slow sway: every frame moves the camera by more than a shadow-map texel.
            eye.setPosition(start + Vec3(std::sin(angle) * 3.0f, 0.0f, 0.0f));
            eye.lookAt({0, 0, 9});
        } else if (view == 2) {
            // Back and forth across the front row at up to 6 m/s, the camera 8 m behind.
            const Vec3 at = carStart + Vec3(std::sin(angle) * 12.0f, 0.0f, 0.0f);
            car.setPosition(at);
            car.setEulerAngles({0, 90.0f * std::cos(angle), 0});
            eye.setPosition(at + Vec3(0.0f, 5.0f, -8.0f));
            eye.lookAt(at + Vec3(0.0f, 0.0f, 6.0f));
        }
    };

    // One frame of each, a few frames in (the static shadow map drawn), compared.
    for (int k = 0; k < 3; ++k) {
        pose();
        showcase->world.frame(kFrame);
        if (k < 2) finishFrame();
    }
    const Image picture = windowPicture();
    if (const char* folder = std::getenv("VELMORO_RENDER_BENCH_PICTURES")) {
        const auto file = std::filesystem::path(folder) / ("view" + std::to_string(view) + ".png");
        if (!writePng(picture, file)) std::fprintf(stderr, "cannot write %s\n", file.c_str());
    }
    shaded.prepare(*showcase->recording->last);
    shaded.draw();
    const PictureDifference difference = differenceOf(picture, windowPicture(), 6);
    finishFrame();
    state.counters["pixels_differing"] = difference.pixelsOver;
    if (difference.pixelsOver > picture.width * picture.height / 10000) {
        state.SkipWithError(("the same-shading loop draws another picture: " +
                             std::to_string(difference.pixelsOver) + " pixels differ, by up to " +
                             std::to_string(difference.largest))
                                .c_str());
    }

    double sceneSeconds = 0.0;
    double shadedSeconds = 0.0;
    double minimalSeconds = 0.0;
    for (auto _ : state) {
        pose();
        const double scene = bench::secondsOf([] {
            showcase->world.frame(kFrame);
            finishFrame();
        });
        state.SetIterationTime(scene);
        sceneSeconds += scene;
        shaded.prepare(*showcase->recording->last);
        shadedSeconds += bench::secondsOf([&shaded] {
            shaded.draw();
            finishFrame();
        });
        minimalSeconds += bench::secondsOf([&minimal] { minimal.frame(); });
    }
    eye.setPosition(start);
    eye.lookAt({0, 0, 9});
    car.setPosition(carStart);
    car.setEulerAngles({0, 0, 0});
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["minimal_ms"] = minimalSeconds / iterations * 1000.0;
    state.counters["ratio"] = sceneSeconds / minimalSeconds;
    state.counters["shaded_ms"] = shadedSeconds / iterations * 1000.0;
    state.counters["shaded_ratio"] = sceneSeconds / shadedSeconds;
}
BENCHMARK(sceneBesideMinimalLoop)
    ->ArgName("view")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(5.0)
    ->ComputeStatistics("min", bench::least);

}  // namespace
}  // namespace velmoro::engine

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    try {
        velmoro::engine::Showcase scene;
        velmoro::engine::showcase = &scene;
        // The first frame uploads the meshes; neither loop should pay for that.
        scene.world.frame(velmoro::engine::kFrame);
        benchmark::RunSpecifiedBenchmarks();
        velmoro::engine::showcase = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmoro_render_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
