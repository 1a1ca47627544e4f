// OpenGL drawing: the shaders, GPU copies of meshes and textures, and per camera the shadow
// pass, the sky and the lit pass.
#include "engine/render/gl_render_backend.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gl_api.h"
#include "engine/render/gl_layout.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/window.h"

namespace velmoro::engine {
namespace {

constexpr int kSweepEveryFrames = 300;  // how often GPU copies without an owner are freed

void setColor3(GLint location, const Color& c) {
    glUniform3f(location, c.r, c.g, c.b);
}

// What the lit programs draw a camera's meshes with.
struct LitSettings {
    glm::mat4 viewProjection{1.0f};
    glm::mat4 shadowMatrix{1.0f};  // world to the looked-up map's texture coordinates and depth
    glm::mat3 shadowNormal{0.0f};  // a unit normal to its offset in those
    glm::vec4 shadowBounds{0.0f, 0.0f, 1.0f, 1.0f};
    float shadowDepthLimit = 1.0f;
    float shadowStrength = 0.0f;
    Vec3 toLight{0.0f};
    Color lightColor = kBlack;
    Color ambient = kBlack;
    bool isShadowed = false;  // the variant's SHADOWED
};

struct LitProgram {
    GLuint id = 0;
    bool isTextured = false;
    bool isUnmakeable = false;  // its compile failed: another variant draws in its place
    std::uint64_t settingsUploaded = 0;
    GLint viewProjection, shadowMatrix, shadowNormal, shadowBounds, shadowDepthLimit, toLight,
        lightColor, ambient, shadowStrength;

    void load(bool isTextured, bool isShadowed) {
        id = linkProgram(kLitVertex, kLitFragment, "lit", litVariantDefines(isTextured, isShadowed));
        locate(isTextured);
    }

    // Once the program `id` is linked.
    void locate(bool isTextured) {
        this->isTextured = isTextured;
        const auto at = [this](const char* name) { return glGetUniformLocation(id, name); };
        viewProjection = at("uViewProjection");
        shadowMatrix = at("uShadowMatrix");
        shadowNormal = at("uShadowNormal");
        shadowBounds = at("uShadowBounds");
        shadowDepthLimit = at("uShadowDepthLimit");
        toLight = at("uToLight");
        lightColor = at("uLightColor");
        ambient = at("uAmbient");
        shadowStrength = at("uShadowStrength");
        glUseProgram(id);
        glUniform1i(at("uTexture"), 0);
        glUniform1i(at("uShadowMap"), 1);
    }

    // With the program in use.
    void upload(const LitSettings& s, std::uint64_t version) {
        if (settingsUploaded == version) return;
        settingsUploaded = version;
        glUniformMatrix4fv(viewProjection, 1, GL_FALSE, glm::value_ptr(s.viewProjection));
        glUniformMatrix4fv(shadowMatrix, 1, GL_FALSE, glm::value_ptr(s.shadowMatrix));
        glUniformMatrix3fv(shadowNormal, 1, GL_FALSE, glm::value_ptr(s.shadowNormal));
        glUniform4fv(shadowBounds, 1, glm::value_ptr(s.shadowBounds));
        glUniform1f(shadowDepthLimit, s.shadowDepthLimit);
        glUniform1f(shadowStrength, s.shadowStrength);
        glUniform3f(toLight, s.toLight.x, s.toLight.y, s.toLight.z);
        setColor3(lightColor, s.lightColor);
        setColor3(ambient, s.ambient);
    }
};
constexpr int kLitVariants = 4;  // textured or not, shadowed or not

// A depth map and what it was last drawn with, so that an unchanged one is kept. Its texture is
// made when it is first drawn: a software renderer clears the memory of every texture it
// makes, and a scene may never need the biggest maps.
struct DepthMap {
    explicit DepthMap(int side) : size(side) {}

    GLuint texture = 0;  // 0: not made yet
    GLuint framebuffer = 0;
    int size = 0;
    bool isUnmakeable = false;  // the GL could not make it
    glm::mat4 matrixDrawn{0.0f};
    std::vector<std::pair<MeshHandle, glm::mat4>> castersDrawn;

    // Whether the map already holds these casters seen through this matrix; remembers them
    // otherwise.
    bool isCurrent(const RenderFrame& frame, const glm::mat4& matrix,
                   const std::vector<std::uint32_t>& casters) {
        bool isSame = matrix == matrixDrawn && casters.size() == castersDrawn.size();
        for (std::size_t k = 0; isSame && k < casters.size(); ++k) {
            const DrawItem& item = frame.items[casters[k]];
            isSame = item.mesh == castersDrawn[k].first && item.model == castersDrawn[k].second;
        }
        if (isSame) return true;
        matrixDrawn = matrix;
        castersDrawn.clear();
        for (const std::uint32_t i : casters)
            castersDrawn.emplace_back(frame.items[i].mesh, frame.items[i].model);
        return false;
    }
};

struct GpuMesh {
    std::weak_ptr<const MeshData> source;
    GLuint vao = 0;
    GLuint shadowVao = 0;        // positions and the per-instance matrices of the shadow pass
    GLuint buffers[2] = {0, 0};  // vertices, indices
    GLsizei indexCount = 0;      // 0: not drawable (its indices run past its vertices)
};

struct GpuTexture {
    std::weak_ptr<const Image> source;
    GLuint id = 0;
};


}  // namespace

struct GlRenderBackend::State {
    GlRenderOptions options;
    // By variantIndex; made when first drawn with.
    std::array<LitProgram, kLitVariants> lits;
    LitSettings litSettings;
    std::uint64_t litSettingsVersion = 1;
    LitProgram* litInUse = nullptr;
    GLuint whiteTexture = 0;  // made for the first untextured mesh a textured variant draws
    GLuint depthProgram = 0;
    GLuint shadowInstanceBuffer = 0;
    GLuint litInstanceBuffer = 0;
    std::vector<std::pair<const GpuMesh*, glm::mat4>> shadowInstances;  // reused each pass
    std::vector<glm::mat4> shadowMatrices;
    GLuint skyProgram = 0;
    GLint skyInverseViewProjection = -1, skyCameraPosition = -1, skyTop = -1, skyHorizon = -1,
          skyGround = -1;
    GLuint emptyVao = 0;
    DepthMap viewMap{kShadowMapSize};  // a view's own shadow map
    // What stands still; unmakeable where the GL's textures cannot be this big.
    DepthMap staticMap{kStaticShadowMapSize};
    // The static map with the view's moving casters drawn over it, within the part of it
    // they last covered; made when first needed.
    DepthMap movingMap{kStaticShadowMapSize};
    glm::ivec4 movingRegion{0};  // that part: corner, size in texels
    std::uint64_t staticGenerationDrawn = 0;
    std::uint64_t staticGenerationCopied = 0;  // the one the moving map was copied from
    // The static map's generation in the last frame. A new generation is first drawn the plain
    // way, into the view's own smaller map, and into the static map only when a second frame
    // keeps it: a frame that is the only one of its kind (a scene's first, a one-frame run)
    // does not pay for the big map.
    std::uint64_t staticGenerationSeen = 0;
    GLuint sceneFramebuffer = 0;  // 0: the window's own
    GLuint sceneBuffers[2] = {0, 0};  // colour, depth
    int sceneWidth = 0;
    int sceneHeight = 0;
    bool hasPicture = false;
    int framesToSweep = kSweepEveryFrames;
    std::unordered_map<const MeshData*, GpuMesh> meshes;
    std::unordered_map<const Image*, GpuTexture> textures;
    GLuint boundTexture = 0;
    GLenum boundFrontFace = GL_CCW;
    LitDrawList<GpuMesh> litDraws;  // the camera's lit pass

    ~State() {
        for (auto& [key, mesh] : meshes) free(mesh);
        for (auto& [key, texture] : textures) glDeleteTextures(1, &texture.id);
        for (const LitProgram& lit : lits) glDeleteProgram(lit.id);
        glDeleteProgram(depthProgram);
        glDeleteBuffers(1, &shadowInstanceBuffer);
        glDeleteBuffers(1, &litInstanceBuffer);
        glDeleteProgram(skyProgram);
        glDeleteVertexArrays(1, &emptyVao);
        glDeleteTextures(1, &whiteTexture);
        for (DepthMap* map : {&viewMap, &staticMap, &movingMap}) {
            glDeleteTextures(1, &map->texture);
            glDeleteFramebuffers(1, &map->framebuffer);
        }
        glDeleteFramebuffers(1, &sceneFramebuffer);
        glDeleteRenderbuffers(2, sceneBuffers);
    }

    static void free(const GpuMesh& mesh) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteVertexArrays(1, &mesh.shadowVao);
        glDeleteBuffers(2, mesh.buffers);
    }

    // Makes the map's texture and framebuffer unless they are there; false when the GL cannot.
    static bool make(DepthMap& map) {
        if (map.texture != 0) return true;
        if (map.isUnmakeable) return false;
        map.texture = makeDepthTexture(map.size);
        glGenFramebuffers(1, &map.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, map.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.texture, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
        glDeleteFramebuffers(1, &map.framebuffer);
        glDeleteTextures(1, &map.texture);
        map.framebuffer = 0;
        map.texture = 0;
        map.isUnmakeable = true;
        return false;
    }

    const GpuMesh* meshFor(const MeshHandle& handle) {
        auto it = meshes.find(handle.get());
        if (it != meshes.end() && it->second.source.lock() == handle) {
            return it->second.indexCount > 0 ? &it->second : nullptr;
        }
        if (it != meshes.end()) {
            // A new mesh where a freed one lived.
            free(it->second);
            meshes.erase(it);
        }
        GpuMesh& gpu = meshes[handle.get()];
        gpu.source = handle;
        const MeshData& mesh = *handle;
        const std::size_t count = mesh.positions.size();
        if (std::any_of(mesh.indices.begin(), mesh.indices.end(),
                        [count](std::uint32_t i) { return i >= count; })) {
            return nullptr;
        }
        glGenVertexArrays(1, &gpu.vao);
        glGenVertexArrays(1, &gpu.shadowVao);
        glGenBuffers(2, gpu.buffers);
        uploadMesh(mesh, gpu.vao, gpu.shadowVao, gpu.buffers);
        gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
        return &gpu;
    }

    GLuint textureFor(const std::shared_ptr<const Image>& image) {
        auto it = textures.find(image.get());
        if (it != textures.end() && it->second.source.lock() == image) return it->second.id;
        if (it != textures.end()) {
            glDeleteTextures(1, &it->second.id);
            textures.erase(it);
        }
        GpuTexture& gpu = textures[image.get()];
        gpu.source = image;
        gpu.id = uploadTexture(*image);
        return gpu.id;
    }

    void sweep() {
        if (--framesToSweep > 0) return;
        framesToSweep = kSweepEveryFrames;
        std::erase_if(meshes, [](auto& entry) {
            if (!entry.second.source.expired()) return false;
            free(entry.second);
            return true;
        });
        std::erase_if(textures, [](auto& entry) {
            if (!entry.second.source.expired()) return false;
            glDeleteTextures(1, &entry.second.id);
            return true;
        });
    }

    void fitScene(int width, int height) {
        if (width == sceneWidth && height == sceneHeight) return;
        sceneWidth = width;
        sceneHeight = height;
        if (sceneFramebuffer == 0) return;  // the window's buffers follow it
        glBindRenderbuffer(GL_RENDERBUFFER, sceneBuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneBuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        hasPicture = false;
    }

    // Draws the casters into the whole depth map, cleared first.
    void drawDepthMap(const RenderFrame& frame, const DepthMap& map,
                      const std::vector<std::uint32_t>& casters, const glm::mat4& viewProjection) {
        glBindFramebuffer(GL_FRAMEBUFFER, map.framebuffer);
        glViewport(0, 0, map.size, map.size);
        glClear(GL_DEPTH_BUFFER_BIT);
        drawCasters(frame, casters, viewProjection);
    }

    // Copies a part of the static map (corner, size in texels) into the moving map.
    void copyStatic(const glm::ivec4& region) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, staticMap.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, movingMap.framebuffer);
        const int x1 = region.x + region.z;
        const int y1 = region.y + region.w;
        glBlitFramebuffer(region.x, region.y, x1, y1, region.x, region.y, x1, y1,
                          GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }

    // Brings the moving map to the static map with the moving casters drawn over it within
    // their footprint: what the casters last covered is copied back from the static map, and
    // they are drawn anew where they are now, over what stands still.
    void drawMovingCasters(const RenderFrame& frame, const FrameShadow& shadow,
                           const glm::mat4& viewProjection) {
        const glm::ivec4 region(shadow.movingCorner, shadow.movingTexels);
        const bool isCopied = staticGenerationCopied == staticGenerationDrawn;
        const bool isCurrent = movingMap.isCurrent(frame, viewProjection, shadow.movingCasters);
        if (isCopied && isCurrent && region == movingRegion) return;
        copyStatic(isCopied ? movingRegion : glm::ivec4(0, 0, staticMap.size, staticMap.size));
        staticGenerationCopied = staticGenerationDrawn;
        movingRegion = region;
        glBindFramebuffer(GL_FRAMEBUFFER, movingMap.framebuffer);
        glViewport(0, 0, movingMap.size, movingMap.size);
        glEnable(GL_SCISSOR_TEST);
        glScissor(region.x, region.y, region.z, region.w);
        drawCasters(frame, shadow.movingCasters, viewProjection);
        glDisable(GL_SCISSOR_TEST);
    }

    void drawCasters(const RenderFrame& frame, const std::vector<std::uint32_t>& casters,
                     const glm::mat4& viewProjection) {
        // Casters are grouped by mesh, each group one instanced draw: few calls and state
        // changes however many casters there are.
        shadowInstances.clear();
        for (const std::uint32_t i : casters) {
            const DrawItem& item = frame.items[i];
            const GpuMesh* mesh =
                meshFor(item.mesh->shadowProxy ? item.mesh->shadowProxy : item.mesh);
            if (mesh != nullptr)
                shadowInstances.emplace_back(mesh, viewProjection * item.model);
        }
        std::stable_sort(shadowInstances.begin(), shadowInstances.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        shadowMatrices.clear();
        for (const auto& [mesh, matrix] : shadowInstances) shadowMatrices.push_back(matrix);
        if (shadowMatrices.empty()) return;
        // Both faces cast, so that open meshes (a plane as a roof) throw shadows too.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(depthProgram);
        glBindBuffer(GL_ARRAY_BUFFER, shadowInstanceBuffer);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(shadowMatrices.size() * sizeof(glm::mat4)),
                     shadowMatrices.data(), GL_STREAM_DRAW);
        for (std::size_t first = 0; first < shadowInstances.size();) {
            const GpuMesh* mesh = shadowInstances[first].first;
            std::size_t end = first;
            while (end < shadowInstances.size() && shadowInstances[end].first == mesh) ++end;
            glBindVertexArray(mesh->shadowVao);
            pointInstances(3, 4, sizeof(glm::mat4), first);
            glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(end - first));
            first = end;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
    }

    // Brings the maps the view's shadow is looked up in up to date and binds them with the lit
    // program's shadow uniforms (the lit program in use).
    void prepareShadow(const RenderFrame& frame, const FrameCamera& camera) {
        const FrameShadow* shadow = camera.shadow ? &*camera.shadow : nullptr;
        glm::mat4 matrix(1.0f);
        glm::vec4 bounds(0.0f, 0.0f, 1.0f, 1.0f);
        const std::uint64_t generation = frame.staticShadow ? frame.staticShadow->generation : 0;
        const bool isShared =
            shadow != nullptr && shadow->isInStaticMap && frame.staticShadow && !options.isPlain &&
            (generation == staticGenerationDrawn || generation == staticGenerationSeen) &&
            make(staticMap) && (shadow->movingCasters.empty() || make(movingMap));
        // Without the map it needs, the view goes without shadows.
        if (shadow != nullptr && !isShared && !make(viewMap)) shadow = nullptr;
        GLuint lookedUp = viewMap.texture;
        if (isShared) {
            const StaticShadow& still = *frame.staticShadow;
            if (still.generation != staticGenerationDrawn) {
                drawDepthMap(frame, staticMap, still.casters, still.viewProjection);
                staticGenerationDrawn = still.generation;
            }
            lookedUp = staticMap.texture;
            if (!shadow->movingCasters.empty()) {
                drawMovingCasters(frame, *shadow, still.viewProjection);
                lookedUp = movingMap.texture;
            }
            matrix = still.viewProjection;
            bounds = shadow->staticBounds;
        } else if (shadow != nullptr) {
            if (!viewMap.isCurrent(frame, shadow->viewProjection, shadow->casters))
                drawDepthMap(frame, viewMap, shadow->casters, shadow->viewProjection);
            matrix = shadow->viewProjection;
        }
        LitSettings& lit = litSettings;
        // The lookup's texture coordinates and depth, 0..1, come straight from the matrix.
        const glm::mat4 toTexture =
            glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)), glm::vec3(0.5f));
        lit.shadowMatrix = toTexture * matrix;
        lit.shadowNormal = glm::mat3(lit.shadowMatrix) *
                           (shadow != nullptr ? shadow->texelSize * 1.5f : 0.0f);
        lit.shadowBounds = bounds;
        lit.shadowDepthLimit = shadow != nullptr ? shadow->depthLimit : 1.0f;
        lit.shadowStrength = shadow != nullptr ? frame.light.shadowStrength : 0.0f;
        lit.isShadowed = shadow != nullptr && lit.shadowStrength > 0.0f;
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, lookedUp);
        glActiveTexture(GL_TEXTURE0);
    }

    // Drawn after the opaque meshes, only where they left the far plane's depth.
    void drawSky(const FrameCamera& camera) {
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glUseProgram(skyProgram);
        const glm::mat4 inverse = glm::inverse(camera.projection * camera.view);
        glUniformMatrix4fv(skyInverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
        glUniform3f(skyCameraPosition, camera.position.x, camera.position.y, camera.position.z);
        setColor3(skyTop, camera.skyTop);
        setColor3(skyHorizon, camera.skyHorizon);
        setColor3(skyGround, camera.skyGround);
        glBindVertexArray(emptyVao);
        // Whatever winding the last mesh left, the sky's triangle faces the camera.
        glDisable(GL_CULL_FACE);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }

    static int variantIndex(bool isTextured, bool isShadowed) {
        return (isShadowed ? 2 : 0) + (isTextured ? 1 : 0);
    }

    // A variant of the lit program, made now if it is not yet; null when the GL cannot.
    LitProgram* litVariant(bool isTextured, bool isShadowed) {
        LitProgram& variant = lits[variantIndex(isTextured, isShadowed)];
        if (variant.id == 0 && !variant.isUnmakeable) {
            try {
                variant.load(isTextured, isShadowed);
            } catch (const WindowError&) {
                variant.isUnmakeable = true;
            }
        }
        return variant.isUnmakeable ? nullptr : &variant;
    }

    // The variant for a batch under the camera's settings. The plain path draws everything
    // with the complete one (textured, shadowed); so does a variant the GL cannot compile,
    // for the same picture. Without even that, the one made at the start draws, untextured.
    LitProgram& litProgram(bool isTextured) {
        LitProgram* program =
            options.isPlain ? nullptr : litVariant(isTextured, litSettings.isShadowed);
        if (program == nullptr) program = litVariant(true, true);
        return program != nullptr ? *program : lits[variantIndex(false, true)];
    }

    // What a textured variant samples for an untextured mesh: one white texel.
    GLuint whiteTexel() {
        if (whiteTexture != 0) return whiteTexture;
        const std::uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTexture);
        glBindTexture(GL_TEXTURE_2D, whiteTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return whiteTexture;
    }

    void drawBatches(std::size_t first, std::size_t end) {
        for (std::size_t k = first; k < end; ++k) {
            const LitBatch<GpuMesh>& b = litDraws.batches[k];
            LitProgram& program = litProgram(b.texture != 0);
            if (&program != litInUse) {
                glUseProgram(program.id);
                program.upload(litSettings, litSettingsVersion);
                litInUse = &program;
            }
            const GLuint texture =
                b.texture != 0 || !program.isTextured ? b.texture : whiteTexel();
            if (texture != 0 && texture != boundTexture) {
                glBindTexture(GL_TEXTURE_2D, texture);
                boundTexture = texture;
            }
            if (b.frontFace != boundFrontFace) {
                glFrontFace(b.frontFace);
                boundFrontFace = b.frontFace;
            }
            glBindVertexArray(b.mesh->vao);
            pointInstances(kFirstInstanceAttribute, kInstanceAttributes, sizeof(LitInstance),
                           b.first);
            glDrawElementsInstanced(GL_TRIANGLES, b.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(b.count));
        }
    }

    // The lit pass: opaque meshes nearest first (so that hidden pixels are not shaded), the
    // sky, then see-through meshes farthest first, blended over what is behind them.
    void drawLit(const RenderFrame& frame, const FrameCamera& camera) {
        litDraws.make(
            frame, camera, !options.isPlain,
            [this](const MeshHandle& mesh) { return meshFor(mesh); },
            [this](const std::shared_ptr<const Image>& image) { return textureFor(image); });
        const std::size_t opaqueBatches = litDraws.opaqueBatches;
        const std::size_t batchCount = litDraws.batches.size();

        litSettings.viewProjection = camera.projection * camera.view;
        litSettings.toLight = -frame.light.direction;
        litSettings.lightColor = frame.light.isPresent ? frame.light.color : kBlack;
        litSettings.ambient = frame.light.ambient;
        ++litSettingsVersion;
        litInUse = nullptr;
        boundTexture = 0;
        boundFrontFace = GL_CCW;
        glFrontFace(GL_CCW);
        glBindBuffer(GL_ARRAY_BUFFER, litInstanceBuffer);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(litDraws.instances.size() * sizeof(LitInstance)),
                     litDraws.instances.data(), GL_STREAM_DRAW);
        drawBatches(0, opaqueBatches);
        drawSky(camera);
        if (opaqueBatches == batchCount) return;
        litInUse = nullptr;  // the sky's program is in use
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        drawBatches(opaqueBatches, batchCount);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
};

GlRenderBackend::GlRenderBackend(const Window& window, GlRenderOptions options)
    : window_(window), state_(std::make_unique<State>()) {
    State& s = *state_;
    s.options = options;
    // The variant most scenes draw with first is made now, so that a GL that cannot compile
    // the lit program fails at the start; the others are made when first drawn with.
    // The three are built together: the driver is asked how they went once all are on their way.
    LitProgram& firstLit = s.lits[State::variantIndex(false, true)];
    ProgramBuild build;
    firstLit.id = build.add(kLitVertex, kLitFragment, "lit", litVariantDefines(false, true));
    s.depthProgram = build.add(kDepthVertex, kDepthFragment, "depth");
    s.skyProgram = build.add(kSkyVertex, kSkyFragment, "sky");
    build.finish();
    firstLit.locate(false);
    glGenBuffers(1, &s.shadowInstanceBuffer);
    glGenBuffers(1, &s.litInstanceBuffer);
    s.skyInverseViewProjection = glGetUniformLocation(s.skyProgram, "uInverseViewProjection");
    s.skyCameraPosition = glGetUniformLocation(s.skyProgram, "uCameraPosition");
    s.skyTop = glGetUniformLocation(s.skyProgram, "uTop");
    s.skyHorizon = glGetUniformLocation(s.skyProgram, "uHorizon");
    s.skyGround = glGetUniformLocation(s.skyProgram, "uGround");
    glGenVertexArrays(1, &s.emptyVao);


    // A map of one texel is made now, so that a GL without depth framebuffers fails at the start.
    DepthMap probe{1};
    const bool hasDepthMaps = State::make(probe);
    glDeleteFramebuffers(1, &probe.framebuffer);
    glDeleteTextures(1, &probe.texture);
    if (!hasDepthMaps) rendererStartFailure("no shadow map framebuffer");
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    s.staticMap.isUnmakeable = largest < kStaticShadowMapSize || options.isPlain;
    s.movingMap.isUnmakeable = s.staticMap.isUnmakeable;

    const Vec2 size = glm::max(window_.drawableSize(), Vec2(1.0f));
    if (!options.isPictureKept) {
        s.fitScene(static_cast<int>(size.x), static_cast<int>(size.y));
        return;
    }
    glGenFramebuffers(1, &s.sceneFramebuffer);
    glGenRenderbuffers(2, s.sceneBuffers);
    s.fitScene(static_cast<int>(size.x), static_cast<int>(size.y));
    glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              s.sceneBuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              s.sceneBuffers[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        rendererStartFailure("no picture framebuffer");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

GlRenderBackend::~GlRenderBackend() = default;

Vec2 GlRenderBackend::viewportSize() const {
    return window_.drawableSize();
}

void GlRenderBackend::draw(const RenderFrame& frame) {
    State& s = *state_;
    const Vec2 size = window_.drawableSize();
    const int width = static_cast<int>(size.x);
    const int height = static_cast<int>(size.y);
    if (width <= 0 || height <= 0) return;  // minimised
    s.fitScene(width, height);
    s.sweep();

    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFramebuffer);
    glViewport(0, 0, width, height);
    if (frame.cameras.empty()) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (const FrameCamera& camera : frame.cameras) {
        s.prepareShadow(frame, camera);
        glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFramebuffer);
        glViewport(0, 0, width, height);
        glClear(GL_DEPTH_BUFFER_BIT);
        s.drawLit(frame, camera);
    }
    if (frame.staticShadow) s.staticGenerationSeen = frame.staticShadow->generation;
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glUseProgram(0);
    s.hasPicture = true;
}
std::optional<Image> GlRenderBackend::readPicture() {
    const State& s = *state_;
    if (!s.hasPicture) return std::nullopt;
    Image picture{s.sceneWidth, s.sceneHeight, {}};
    picture.rgba.resize(static_cast<std::size_t>(s.sceneWidth) *
                        static_cast<std::size_t>(s.sceneHeight) * 4);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.sceneWidth, s.sceneHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    // Blending can leave alpha below one; a screenshot is opaque.
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    return picture;
}

void GlRenderBackend::present() {
    const State& s = *state_;
    if (!s.hasPicture || s.sceneFramebuffer == 0) return;
    const Vec2 size = window_.drawableSize();
    const int width = static_cast<int>(size.x);
    const int height = static_cast<int>(size.y);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool isSameSize = width == s.sceneWidth && height == s.sceneHeight;
    glBlitFramebuffer(0, 0, s.sceneWidth, s.sceneHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      isSameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace velmoro::engine
