// Gathering the frame: cameras in depth order, the light, the renderers each camera can see,
// and a shadow box fitted around each camera's near view; then screenshots and presenting.
#include "engine/render/render_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <system_error>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/world.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

namespace velmoro::engine {
namespace {

// An axis-aligned box by its centre and half size.
struct Box {
    Vec3 centre;
    Vec3 extent;
};

using Planes = std::array<glm::vec4, 6>;

bool isFinite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (!std::isfinite(m[c][r])) return false;
        }
    }
    return true;
}

// The box around a local box carried through an affine matrix.
Box transformBox(const glm::mat4& m, const Box& local) {
    Box out{Vec3(m * glm::vec4(local.centre, 1.0f)), Vec3(0.0f)};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            out.extent[row] += std::fabs(m[col][row]) * local.extent[col];
    }
    return out;
}

// The six planes (inside: dot >= 0) of a view-projection matrix with OpenGL's -1..1 depth.
Planes frustumPlanes(const glm::mat4& m) {
    const auto row = [&m](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    return {row(3) + row(0), row(3) - row(0), row(3) + row(1),
            row(3) - row(1), row(3) + row(2), row(3) - row(2)};
}

bool isOutside(const Planes& planes, const Box& box) {
    for (const glm::vec4& p : planes) {
        const Vec3 n(p);
        if (glm::dot(n, box.centre) + p.w + glm::dot(glm::abs(n), box.extent) < 0.0f) return true;
    }
    return false;
}

struct GatheredItem {
    Box bounds;  // world space
    bool castsShadows;
};

// The shadow map of one camera: a box along the light around the sphere that holds the
// camera's frustum out to the shadow distance, reaching back to every caster that can throw a
// shadow into it.
FrameShadow fitShadow(const Camera& camera, const Light& light, const Vec3& lightDirection,
                      const std::vector<GatheredItem>& items) {
    const float near = std::max(camera.nearClipPlane, 1e-4f);
    const float far = std::max(std::min(camera.farClipPlane, light.shadowDistance), near * 1.01f);
    const float tanY = camera.halfHeightAtOneMetre();
    const float tanX = tanY * camera.aspect();
    const float k2 = tanX * tanX + tanY * tanY;
    // The centre along the view that is as far from the near corners as from the far ones.
    const float along = std::min((1.0f + k2) * (far + near) * 0.5f, far);
    const float radius = std::max(std::sqrt((far - along) * (far - along) + far * far * k2),
                                  std::sqrt((along - near) * (along - near) + near * near * k2));
    const Vec3 centre = camera.transform().position() + camera.transform().forward() * along;

    const Vec3 up = std::fabs(lightDirection.y) > 0.99f ? kVec3Forward : kVec3Up;
    const glm::mat4 lightView = glm::lookAtLH(kVec3Zero, lightDirection, up);
    Vec3 lightCentre(lightView * glm::vec4(centre, 1.0f));
    // Moving the box in whole texels keeps shadow edges from crawling as the camera moves.
    const float texel = 2.0f * radius / static_cast<float>(kShadowMapSize);
    lightCentre.x = std::floor(lightCentre.x / texel) * texel;
    lightCentre.y = std::floor(lightCentre.y / texel) * texel;

    FrameShadow shadow;
    const float farZ = lightCentre.z + radius;
    float nearZ = lightCentre.z - radius;
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        if (!items[i].castsShadows) continue;
        const Box b = transformBox(lightView, items[i].bounds);
        const bool isBeside = std::fabs(b.centre.x - lightCentre.x) > radius + b.extent.x ||
                              std::fabs(b.centre.y - lightCentre.y) > radius + b.extent.y;
        if (isBeside || b.centre.z - b.extent.z > farZ) continue;
        nearZ = std::min(nearZ, b.centre.z - b.extent.z);
        shadow.casters.push_back(i);
    }
    const glm::mat4 projection =
        glm::orthoLH_NO(lightCentre.x - radius, lightCentre.x + radius, lightCentre.y - radius,
                        lightCentre.y + radius, nearZ - 0.1f, farZ);
    shadow.viewProjection = projection * lightView;
    shadow.texelSize = texel;
    return shadow;
}

}  // namespace

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::render(World& world) {
    frame_.items.clear();
    frame_.cameras.clear();
    if (!backend_->wantsFrames()) return;
    std::vector<GatheredItem> gathered;
    for (MeshRenderer* renderer : world.findComponents<MeshRenderer>()) {
        if (!renderer->enabled()) continue;
        const MeshFilter* filter = renderer->getComponent<MeshFilter>();
        if (filter == nullptr || !filter->mesh || filter->mesh->indices.empty()) continue;
        const glm::mat4& model = renderer->transform().localToWorldMatrix();
        if (!isFinite(model)) continue;
        const MeshData& mesh = *filter->mesh;
        const Box local{(mesh.boundsMin + mesh.boundsMax) * 0.5f,
                        (mesh.boundsMax - mesh.boundsMin) * 0.5f};
        frame_.items.push_back({filter->mesh, model, renderer->material.get()});
        gathered.push_back({transformBox(model, local), renderer->castsShadows});
    }

    const Light* light = nullptr;
    for (const Light* l : world.findComponents<Light>()) {
        if (l->enabled()) {
            light = l;
            break;
        }
    }
    frame_.light = {};
    frame_.light.ambient = light != nullptr ? light->ambientColor : Light::kDefaultAmbient;
    Vec3 lightDirection = kVec3Down;
    if (light != nullptr) {
        lightDirection = normalizedOrZero(light->transform().forward());
        if (lightDirection == kVec3Zero) lightDirection = kVec3Down;
        const float i = std::max(light->intensity, 0.0f);
        frame_.light.isPresent = true;
        frame_.light.direction = lightDirection;
        frame_.light.color = {light->color.r * i, light->color.g * i, light->color.b * i, 1.0f};
        frame_.light.shadowStrength =
            light->castsShadows ? std::clamp(light->shadowStrength, 0.0f, 1.0f) : 0.0f;
    }

    std::vector<Camera*> cameras;
    for (Camera* camera : world.findComponents<Camera>()) {
        if (camera->enabled()) cameras.push_back(camera);
    }
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (const Camera* camera : cameras) {
        FrameCamera view;
        view.view = camera->viewMatrix();
        view.projection = camera->projectionMatrix();
        view.position = camera->transform().position();
        view.skyTop = camera->skyTop;
        view.skyHorizon = camera->skyHorizon;
        view.skyGround = camera->skyGround;
        const Planes planes = frustumPlanes(view.projection * view.view);
        for (std::uint32_t i = 0; i < gathered.size(); ++i) {
            if (!isOutside(planes, gathered[i].bounds)) view.visible.push_back(i);
        }
        if (frame_.light.shadowStrength > 0.0f && !view.visible.empty()) {
            view.shadow = fitShadow(*camera, *light, lightDirection, gathered);
        }
        frame_.cameras.push_back(std::move(view));
    }
    backend_->draw(frame_);
}

std::shared_ptr<const ScreenshotStatus> RenderSystem::requestScreenshot(
    std::filesystem::path file) {
    auto status = std::make_shared<ScreenshotStatus>();
    pendingShots_.push_back({std::move(file), status});
    return status;
}

void RenderSystem::screenshot(const std::filesystem::path& file) {
    const std::optional<Image> picture = backend_->readPicture();
    if (!picture) throw ScreenshotError("there is no picture to save (this run draws none)");
    if (!writePng(*picture, file))
        throw ScreenshotError("cannot write the screenshot " + file.string());
}

void RenderSystem::endOfFrame(World& world) {
    for (PendingShot& shot : pendingShots_) {
        try {
            screenshot(shot.file);
            world.log().info("screenshot saved to " + shot.file.string());
        } catch (const ScreenshotError& e) {
            shot.status->error = e.what();
            world.log().error(e.what());
        }
        shot.status->isDone = true;
    }
    pendingShots_.clear();
    backend_->present();
}

std::filesystem::path nextScreenshotPath(const std::filesystem::path& dir) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "velmoro-%Y%m%d-%H%M%S", &local);
    std::filesystem::path file = dir / (std::string(stamp) + ".png");
    std::error_code error;
    for (int n = 2; std::filesystem::exists(file, error); ++n) {
        file = dir / (std::string(stamp) + "-" + std::to_string(n) + ".png");
    }
    return file;
}

}  // namespace velmoro::engine
