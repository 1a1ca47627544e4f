// RenderSystem: draws the world's picture once a frame through a backend (OpenGL, or null when
// headless), and takes screenshots.
//
// In the frame's render phase it gathers the enabled cameras (in rising depth), the light and
// every enabled MeshRenderer whose object has a MeshFilter mesh, keeps what each camera's
// frustum (and the light's shadow box) can see, and has the backend draw it. Subsystems added
// after it (the widgets) draw on top in the same frame. At the end of the frame it saves the
// screenshots asked for, then hands the picture to the window; the app swaps after that.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/subsystem.h"
#include "engine/render/render_backend.h"

namespace velmoro::engine {

class World;
struct StaticShadowCache;

class ScreenshotError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The outcome of a screenshot asked for during a frame, filled in at the end of that frame.
struct ScreenshotStatus {
    bool isDone = false;
    std::string error;  // empty once saved
};

class RenderSystem final : public Subsystem {
  public:
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;

    // The picture's size in pixels; cameras take their aspect from it.
    Vec2 viewportSize() const { return backend_->viewportSize(); }
    // False for the null backend: no screenshots.
    bool hasPicture() const { return backend_->hasPicture(); }

    // The last finished picture (3D and widgets), or nothing.
    std::optional<Image> picture() { return backend_->readPicture(); }
    // Saves the picture of this frame (with the widgets) as a PNG at the end of the frame; the
    // status says how it went, and the world's log has a line either way.
    std::shared_ptr<const ScreenshotStatus> requestScreenshot(std::filesystem::path file);
    // Saves the last finished picture as a PNG now (the app's screenshot at exit); throws
    // ScreenshotError when there is no picture or the file cannot be written.
    void screenshot(const std::filesystem::path& file);

    void render(World& world) override;
    void endOfFrame(World& world) override;

  private:
    struct PendingShot {
        std::filesystem::path file;
        std::shared_ptr<ScreenshotStatus> status;
    };

    std::unique_ptr<RenderBackend> backend_;
    std::unique_ptr<StaticShadowCache> staticShadow_;  // what the static shadow map holds
    RenderFrame frame_;  // kept between frames so that its lists keep their memory
    std::vector<PendingShot> pendingShots_;
};

// A new file name for a screenshot in dir: velmoro-YYYYMMDD-HHMMSS.png in local time, with
// -2, -3, ... added when that is taken.
std::filesystem::path nextScreenshotPath(const std::filesystem::path& dir);

}  // namespace velmoro::engine
