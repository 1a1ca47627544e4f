// Gathering the frame: cameras in depth order, the light, the renderers each camera can see,
// and a shadow box fitted around each camera's near view; then screenshots and presenting.
#include "engine/render/render_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/world.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

namespace velmoro::engine {

// What the static shadow map was drawn with: its place in the light's space and the poses of
// the casters in it, so that a frame can tell whether the map still holds.
struct StaticShadowCache {
    struct Pose {
        const MeshData* mesh;
        glm::mat4 model;
    };
    bool isValid = false;
    Vec3 lightDirection{0.0f};
    float texel = 0.0f;
    Vec3 centre{0.0f};  // light space; x and y on the texel grid
    float nearZ = 0.0f;
    float farZ = 0.0f;
    std::uint64_t generation = 0;
    int framesSinceDrawn = 0;
    // Every caster still when the map was drawn (in it or not) ...
    std::unordered_map<const MeshRenderer*, Pose> still;
    // ... and those seen moving since, which stay out of it.
    std::unordered_set<const MeshRenderer*> moving;
};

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

// How many of a view's texels the static map reaches past the view's box on every side.
constexpr int kStaticMargin = (kStaticShadowMapSize - kShadowMapSize) / 2;
// Depth the static map leaves before its nearest caster, so that a moving one can rise a little
// (a car over a ramp) without the map being drawn again.
constexpr float kStaticHeadroom = 10.0f;
// Casters that appear are drawn with the moving ones until the static map is this many frames
// old, so that things made often do not have it drawn every frame.
constexpr int kFramesBeforeTakingNewCasters = 30;

struct GatheredItem {
    Box bounds;  // world space
    bool castsShadows;
    const MeshRenderer* owner;
};

// One camera's shadow box in the light's space: its centre (on the texel grid across the
// light), its half size and the size of a texel.
struct ShadowBox {
    glm::mat4 lightView;
    Vec3 centre;
    float radius;
    float texel;
};

// The box along the light around the sphere that holds the camera's frustum out to the shadow
// distance.
ShadowBox fitShadowBox(const Camera& camera, const Light& light, const Vec3& lightDirection) {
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
    ShadowBox box{glm::lookAtLH(kVec3Zero, lightDirection, up), Vec3(0.0f), radius,
                  2.0f * radius / static_cast<float>(kShadowMapSize)};
    box.centre = Vec3(box.lightView * glm::vec4(centre, 1.0f));
    // Moving the box in whole texels keeps shadow edges from crawling as the camera moves.
    box.centre.x = std::floor(box.centre.x / box.texel) * box.texel;
    box.centre.y = std::floor(box.centre.y / box.texel) * box.texel;
    return box;
}

// Whether a caster (its box in the light's space) can throw a shadow into the square of half
// size `half` around the centre, with nothing received beyond farZ.
bool castsInto(const Box& caster, const Vec3& centre, float half, float farZ) {
    const bool isBeside = std::fabs(caster.centre.x - centre.x) > half + caster.extent.x ||
                          std::fabs(caster.centre.y - centre.y) > half + caster.extent.y;
    return !isBeside && caster.centre.z - caster.extent.z <= farZ;
}

glm::mat4 lightProjection(const ShadowBox& box, Vec2 min, Vec2 max, float nearZ, float farZ) {
    return glm::orthoLH_NO(min.x, max.x, min.y, max.y, nearZ, farZ) * box.lightView;
}

// The shadow of one view alone: the box reaching back to every caster that can throw a shadow
// into it.
FrameShadow fitOwnShadow(const ShadowBox& box, const std::vector<Box>& lightBoxes,
                         const std::vector<GatheredItem>& items) {
    FrameShadow shadow;
    const float farZ = box.centre.z + box.radius;
    float nearZ = box.centre.z - box.radius;
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        if (!items[i].castsShadows || !castsInto(lightBoxes[i], box.centre, box.radius, farZ))
            continue;
        nearZ = std::min(nearZ, lightBoxes[i].centre.z - lightBoxes[i].extent.z);
        shadow.casters.push_back(i);
    }
    const Vec2 centre(box.centre);
    shadow.viewProjection = lightProjection(box, centre - box.radius, centre + box.radius,
                                            nearZ - 0.1f, farZ);
    shadow.texelSize = box.texel;
    return shadow;
}

// Sorts the casters into still and moving ones, has the static map drawn again when a still
// one moved, came or went, or when the view's box left the map, and fits the view's shadow to
// the map's texels and depth range.
FrameShadow fitSharedShadow(StaticShadowCache& st, RenderFrame& frame, const ShadowBox& box,
                            const Vec3& lightDirection, const std::vector<Box>& lightBoxes,
                            const std::vector<GatheredItem>& items) {
    std::vector<bool> isMoving(items.size(), false);
    bool isChanged = false;
    bool hasNew = false;
    std::size_t stillSeen = 0;
    ++st.framesSinceDrawn;
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        if (!items[i].castsShadows) continue;
        const MeshRenderer* owner = items[i].owner;
        if (st.moving.contains(owner)) {
            isMoving[i] = true;
            continue;
        }
        const auto it = st.still.find(owner);
        if (it == st.still.end()) {
            // New: drawn into the next static map, and with the moving casters until then.
            isMoving[i] = true;
            hasNew = true;
            continue;
        }
        ++stillSeen;
        const DrawItem& item = frame.items[i];
        if (it->second.mesh != item.mesh.get() || it->second.model != item.model) {
            st.moving.insert(owner);
            isMoving[i] = true;
            isChanged = true;
        }
    }
    isChanged = isChanged || stillSeen != st.still.size() ||
                (hasNew && st.framesSinceDrawn >= kFramesBeforeTakingNewCasters);

    const float half = box.radius;
    const float staticHalf = half * static_cast<float>(kStaticShadowMapSize) /
                             static_cast<float>(kShadowMapSize);
    const auto texelsFromCentre = [&](float a, float b) {
        return static_cast<int>(std::lround((a - b) / box.texel));
    };
    const auto isInside = [&] {
        return st.isValid && st.lightDirection == lightDirection && st.texel == box.texel &&
               std::abs(texelsFromCentre(box.centre.x, st.centre.x)) <= kStaticMargin &&
               std::abs(texelsFromCentre(box.centre.y, st.centre.y)) <= kStaticMargin &&
               std::fabs(box.centre.z - st.centre.z) <= half;
    };
    bool isRisen = false;  // a moving caster nearer the light than the map's depth reaches
    for (std::uint32_t i = 0; i < items.size() && st.isValid; ++i) {
        if (isMoving[i] && castsInto(lightBoxes[i], box.centre, half, box.centre.z + half))
            isRisen = isRisen || lightBoxes[i].centre.z - lightBoxes[i].extent.z < st.nearZ;
    }
    if (isChanged || isRisen || !isInside()) {
        std::unordered_set<const MeshRenderer*> stillMoving;
        st.isValid = true;
        st.lightDirection = lightDirection;
        st.texel = box.texel;
        st.centre = box.centre;
        st.farZ = box.centre.z + staticHalf;
        st.nearZ = box.centre.z - staticHalf;
        st.still.clear();
        for (std::uint32_t i = 0; i < items.size(); ++i) {
            if (!items[i].castsShadows) continue;
            if (st.moving.contains(items[i].owner)) {
                stillMoving.insert(items[i].owner);
                isMoving[i] = true;
                continue;
            }
            isMoving[i] = false;
            st.still[items[i].owner] = {frame.items[i].mesh.get(), frame.items[i].model};
            if (castsInto(lightBoxes[i], st.centre, staticHalf, st.farZ))
                st.nearZ = std::min(st.nearZ, lightBoxes[i].centre.z - lightBoxes[i].extent.z);
        }
        st.nearZ -= kStaticHeadroom;
        st.moving = std::move(stillMoving);
        ++st.generation;
        st.framesSinceDrawn = 0;
    }

    StaticShadow& shared = frame.staticShadow.emplace();
    shared.generation = st.generation;
    const Vec2 staticCentre(st.centre);
    shared.viewProjection = lightProjection(box, staticCentre - staticHalf,
                                            staticCentre + staticHalf, st.nearZ, st.farZ);
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        if (items[i].castsShadows && !isMoving[i] &&
            castsInto(lightBoxes[i], st.centre, staticHalf, st.farZ))
            shared.casters.push_back(i);
    }

    FrameShadow shadow;
    shadow.texelSize = box.texel;
    shadow.isInStaticMap = true;
    const Vec2 centre(box.centre);
    const Vec2 boxMin = centre - half;
    shadow.viewProjection =
        lightProjection(box, boxMin, centre + half, st.nearZ, st.farZ);
    shadow.depthLimit = (box.centre.z + half - st.nearZ) / (st.farZ - st.nearZ);
    const glm::ivec2 offset(texelsFromCentre(box.centre.x, st.centre.x),
                            texelsFromCentre(box.centre.y, st.centre.y));
    const glm::vec2 lowTexel = glm::vec2(offset + kStaticMargin);
    const auto size = static_cast<float>(kStaticShadowMapSize);
    shadow.staticBounds = glm::vec4(lowTexel / size, (lowTexel + float(kShadowMapSize)) / size);

    // The moving casters' footprint across the light, in texels from the box's corner, with a
    // border of cleared texels so that filtered lookups at its edge read nothing stale.
    glm::ivec2 low(kShadowMapSize);
    glm::ivec2 high(0);
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        if (!items[i].castsShadows ||
            !castsInto(lightBoxes[i], box.centre, half, box.centre.z + half))
            continue;
        shadow.casters.push_back(i);
        if (!isMoving[i]) continue;
        shadow.movingCasters.push_back(i);
        const Vec2 c(lightBoxes[i].centre);
        const Vec2 e(lightBoxes[i].extent);
        const glm::ivec2 from(glm::floor((c - e - boxMin) / box.texel));
        const glm::ivec2 to(glm::ceil((c + e - boxMin) / box.texel));
        low = glm::min(low, from - 2);
        high = glm::max(high, to + 2);
    }
    if (!shadow.movingCasters.empty()) {
        low = glm::clamp(low, glm::ivec2(0), glm::ivec2(kShadowMapSize));
        high = glm::clamp(high, low, glm::ivec2(kShadowMapSize));
        shadow.movingTexels = high - low;
        // Spread too wide: this view draws a map of its own.
        shadow.isInStaticMap = shadow.movingTexels.x < kMostMovingTexels &&
                               shadow.movingTexels.y < kMostMovingTexels;
        shadow.movingCorner = offset + kStaticMargin + low;
    }
    return shadow;
}

}  // namespace

RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend)
    : backend_(std::move(backend)), staticShadow_(std::make_unique<StaticShadowCache>()) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::render(World& world) {
    frame_.items.clear();
    frame_.cameras.clear();
    frame_.staticShadow.reset();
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
        gathered.push_back({transformBox(model, local), renderer->castsShadows, renderer});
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
    std::vector<Box> lightBoxes;  // the items' boxes in the light's space, once needed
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
            const ShadowBox box = fitShadowBox(*camera, *light, lightDirection);
            if (lightBoxes.empty()) {
                lightBoxes.reserve(gathered.size());
                for (const GatheredItem& item : gathered)
                    lightBoxes.push_back(transformBox(box.lightView, item.bounds));
            }
            // The first shadowed view shares the static map; any other draws its own.
            view.shadow = frame_.staticShadow
                              ? fitOwnShadow(box, lightBoxes, gathered)
                              : fitSharedShadow(*staticShadow_, frame_, box, lightDirection,
                                                lightBoxes, gathered);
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
