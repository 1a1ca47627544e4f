// How the OpenGL renderer builds its programs and lays out what its shaders read: a mesh's
// vertices and the two vertex arrays drawing it, the lit pass's per-instance attributes,
// textures and the shadow maps' depth textures. Shared with the benchmark's same-shading loop,
// which draws the same picture.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/gl_api.h"
#include "engine/render/image.h"
#include "engine/render/render_backend.h"

namespace velmoro::engine {

// Throws WindowError: the renderer cannot start, and why.
[[noreturn]] void rendererStartFailure(const std::string& why);

// The program of the two shader bodies, each after the version line and the defines; throws
// WindowError with the driver's log, naming the program `what`, when a step fails.
GLuint linkProgram(const char* vertex, const char* fragment, const char* what,
                   const std::string& defines = "");

// Several programs built at once: each is compiled and linked as it is added, and how they went
// is asked only in finish(), once all of them are on their way. A driver that compiles on a side
// of its own (WebGL's GPU process) then answers all of them after one wait, not one per shader.
class ProgramBuild {
  public:
    ProgramBuild() = default;
    ProgramBuild(const ProgramBuild&) = delete;
    ProgramBuild& operator=(const ProgramBuild&) = delete;
    // Deletes the shaders of a build that did not finish.
    ~ProgramBuild();
    // Starts the program as linkProgram makes it; its id is good once finish() has returned.
    GLuint add(const char* vertex, const char* fragment, const char* what,
               const std::string& defines = "");
    // Throws WindowError as linkProgram does for the first program added that failed.
    void finish();

  private:
    struct Started {
        GLuint program, vertex, fragment;
        std::string what;
    };
    void deleteShaders();

    std::vector<Started> started_;
};

// A variant of the lit program: what it leaves out (see gl_shaders.h). The complete one draws
// every mesh.
struct LitVariant {
    bool isTextured = true;
    bool isShadowed = true;
    bool isFaceted = false;
    int index() const { return (isFaceted ? 4 : 0) + (isShadowed ? 2 : 0) + (isTextured ? 1 : 0); }
};
inline constexpr int kLitVariants = 8;

// The defines choosing a variant of the lit program.
std::string litVariantDefines(const LitVariant& variant);

// Whether every triangle of the mesh has one normal at its three corners, so that the faceted
// variant draws it.
bool isFaceted(const MeshData& mesh);

// What one instance of a mesh brings to the lit pass (attributes 3-10).
struct LitInstance {
    glm::vec4 model[4];
    glm::vec4 normal[3];  // the normal matrix's columns; normal[0].w: the emissive strength
    glm::vec4 color;
    bool operator==(const LitInstance&) const = default;
};
inline constexpr GLuint kFirstInstanceAttribute = 3;
inline constexpr GLuint kInstanceAttributes = sizeof(LitInstance) / sizeof(glm::vec4);

LitInstance litInstanceOf(const DrawItem& item);

// What the lit programs' uniforms hold for one camera. What every pixel of the pass shares is
// worked out here, once a frame, rather than in the shaders.
struct LitUniforms {
    glm::mat4 viewProjection{1.0f};
    glm::mat4 shadowMatrix{1.0f};  // world to the looked-up map's texture coordinates and depth
    glm::mat3 shadowNormal{0.0f};  // a unit normal to its offset in those
    glm::vec4 shadowBounds{0.0f, 0.0f, 1.0f, 1.0f};
    float shadowDepthLimit = 1.0f;
    glm::vec3 toLight{0.0f};
    // The ambient light is ambientBase + ambientUp * n.y: a little brighter from above.
    glm::vec3 ambientBase{0.0f};
    glm::vec3 ambientUp{0.0f};
    // The sunlight a surface in shadow still gets (all of it without shadows), and what a
    // shadow takes away.
    glm::vec3 sunInShadow{0.0f};
    glm::vec3 sunBlocked{0.0f};
    bool operator==(const LitUniforms&) const = default;
};

// The uniforms of a camera's lit pass. `shadow` null: no shadow; otherwise it is looked up
// through `shadowMatrix` (world to the map's clip space) within `bounds` of the map.
LitUniforms litUniformsOf(const RenderFrame& frame, const FrameCamera& camera,
                          const FrameShadow* shadow, const glm::mat4& shadowMatrix,
                          const glm::vec4& bounds);

// Where a lit program keeps its uniforms.
struct LitUniformLocations {
    GLint viewProjection = -1, shadowMatrix = -1, shadowNormal = -1, shadowBounds = -1,
          shadowDepthLimit = -1, toLight = -1, ambientBase = -1, ambientUp = -1, sunInShadow = -1,
          sunBlocked = -1;

    // Finds them in the program and points its samplers at their texture units (the texture
    // at 0, the shadow map at 1); leaves the program in use.
    void locate(GLuint program);
    // With the program in use.
    void upload(const LitUniforms& u) const;
};

// A run of instances drawn with one call: one mesh (the GPU copy a renderer keeps), texture and
// winding.
template <class Mesh>
struct LitBatch {
    const Mesh* mesh;
    GLuint texture;  // 0: none
    GLenum frontFace;
    std::uint32_t first;
    std::uint32_t count;

    bool isSameKind(const LitBatch& b) const {
        return mesh == b.mesh && texture == b.texture && frontFace == b.frontFace;
    }
};

// A camera's lit pass in drawing order: the opaque meshes nearest first (so that hidden pixels
// are not shaded), then the see-through ones farthest first, blended over what is behind them;
// their batches and instances. Kept between frames for its memory.
template <class Mesh>
struct LitDrawList {
    std::vector<LitBatch<Mesh>> batches;
    std::size_t opaqueBatches = 0;  // the first ones
    std::vector<LitInstance> instances;

    // `meshFor` gives an item's mesh its GPU copy (null: not drawable) and `textureFor` a
    // texture its. `isGathering`: an opaque item joins any earlier batch of its kind in its
    // band of distance (each band twice as far as the last, so that near meshes still hide
    // what is behind them before it is shaded); otherwise only the last batch, so that the
    // drawing order holds (see-through meshes always).
    template <class MeshFor, class TextureFor>
    void make(const RenderFrame& frame, const FrameCamera& camera, bool isGathering,
              MeshFor meshFor, TextureFor textureFor) {
        opaque_.clear();
        seeThrough_.clear();
        for (const std::uint32_t i : camera.visible) {
            const Material* material = frame.items[i].material;
            const float distance = glm::length(Vec3(frame.items[i].model[3]) - camera.position);
            auto& list = material != nullptr && material->color().a < 1.0f ? seeThrough_ : opaque_;
            list.emplace_back(distance, i);
        }
        std::sort(opaque_.begin(), opaque_.end());
        std::sort(seeThrough_.begin(), seeThrough_.end(), std::greater<>());
        batches.clear();
        instances.clear();
        batch(frame, opaque_, isGathering, meshFor, textureFor);
        opaqueBatches = batches.size();
        batch(frame, seeThrough_, false, meshFor, textureFor);
    }

  private:
    template <class MeshFor, class TextureFor>
    void batch(const RenderFrame& frame, const std::vector<std::pair<float, std::uint32_t>>& order,
               bool isGathering, MeshFor& meshFor, TextureFor& textureFor) {
        const std::size_t firstBatch = batches.size();
        std::size_t bandStart = firstBatch;
        int band = INT_MIN;
        batchOf_.clear();
        for (const auto& [distance, i] : order) {
            const int itemBand = std::ilogb(std::max(distance, 1.0f));
            if (itemBand != band) {
                band = itemBand;
                bandStart = batches.size();
            }
            const DrawItem& item = frame.items[i];
            const Mesh* mesh = meshFor(item.mesh);
            if (mesh == nullptr) {
                batchOf_.push_back(UINT32_MAX);
                continue;
            }
            const bool hasTexture =
                item.material != nullptr && item.material->texture() != nullptr;
            // A mirroring transform turns the winding round.
            const LitBatch<Mesh> kind{
                mesh, hasTexture ? textureFor(item.material->texture()) : 0u,
                glm::determinant(glm::mat3(item.model)) < 0.0f ? GLenum(GL_CW) : GLenum(GL_CCW),
                0, 0};
            std::size_t b = batches.size();
            if (isGathering) {
                const auto found =
                    std::find_if(batches.begin() + static_cast<std::ptrdiff_t>(bandStart),
                                 batches.end(), [&kind](const auto& x) { return x.isSameKind(kind); });
                b = static_cast<std::size_t>(found - batches.begin());
            } else if (batches.size() > firstBatch && batches.back().isSameKind(kind)) {
                b = batches.size() - 1;
            }
            if (b == batches.size()) batches.push_back(kind);
            ++batches[b].count;
            batchOf_.push_back(static_cast<std::uint32_t>(b));
        }
        auto next = static_cast<std::uint32_t>(instances.size());
        for (std::size_t b = firstBatch; b < batches.size(); ++b) {
            batches[b].first = next;
            next += batches[b].count;
            batches[b].count = 0;
        }
        instances.resize(next);
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (batchOf_[k] == UINT32_MAX) continue;
            LitBatch<Mesh>& b = batches[batchOf_[k]];
            instances[b.first + b.count++] = litInstanceOf(frame.items[order[k].second]);
        }
    }

    std::vector<std::pair<float, std::uint32_t>> opaque_;
    std::vector<std::pair<float, std::uint32_t>> seeThrough_;
    std::vector<std::uint32_t> batchOf_;
};

// The sky program's gradient: its colours from straight down to straight up, texel i at the
// fourth root of the height 2 (i + 0.5) / kSkyGradientTexels - 1, on the side of its sign.
// Into `texture`, made first when it is 0; read from texture unit kSkyTextureUnit. Returns
// the texture, left bound to the active unit.
inline constexpr int kSkyGradientTexels = 2048;
inline constexpr GLint kSkyTextureUnit = 2;
GLuint uploadSkyGradient(GLuint texture, const Color& top, const Color& horizon,
                         const Color& ground);

// Where the sky program keeps its uniforms. locate() finds them and points its gradient at
// kSkyTextureUnit, leaving the program in use.
struct SkyUniformLocations {
    GLint inverseViewProjection = -1, cameraPosition = -1;
    void locate(GLuint program);
};

// Uploads the mesh (its indices within its vertices) into the two buffers, and points the lit
// pass's vertex array (position, normal, uv; instances from 3 on) and the shadow pass's
// (position; a matrix per instance at 3-6) at them.
void uploadMesh(const MeshData& mesh, GLuint litVao, GLuint shadowVao, const GLuint buffers[2]);

// A texture of the image, mipmapped and filtered; the new texture stays bound.
GLuint uploadTexture(const Image& image);

// A depth texture that shadow lookups compare against, with filtered edges.
GLuint makeDepthTexture(int size);

void enableInstanceAttributes(GLuint first, GLuint count);

// Points the bound vertex array's per-instance attributes at the instances from `first` on in
// the bound buffer: without a base instance in OpenGL ES 3.0, each draw moves the start.
void pointInstances(GLuint firstAttribute, GLuint count, std::size_t stride, std::size_t first);

}  // namespace velmoro::engine
