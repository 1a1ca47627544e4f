// The same-shading loop: the renderer's programs and GPU copies made once, a frame's draw list
// made from the RenderFrame, and a frame drawn with nothing but the GL calls it needs.
#include "bench/render/shaded_loop.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gl_layout.h"
#include "engine/render/gl_shaders.h"

namespace velmoro::bench {
namespace {

using engine::DrawItem;
using engine::RenderFrame;

glm::vec3 rgb(const engine::Color& c) {
    return {c.r, c.g, c.b};
}

}  // namespace

// Every lit variant is linked here, so that neither prepare() nor draw() ever links a program
// inside a measured frame.
ShadedLoop::ShadedLoop(engine::Vec2 pictureSize) : size_(pictureSize) {
    for (int k = 0; k < engine::kLitVariants; ++k) {
        // The low three bits of k switch texture, shadow and faceting: k = 5 gives a textured,
        // faceted variant without shadow. The slot comes from variant.index(), not from k, so that
        // prepare() finds it again.
        const engine::LitVariant variant{(k & 1) != 0, (k & 2) != 0, (k & 4) != 0};
        Program& p = lit_[variant.index()];
        p.id = engine::linkProgram(engine::kLitVertex, engine::kLitFragment, "lit",
                                   engine::litVariantDefines(variant));
        p.at.locate(p.id);
    }
    depthProgram_ = engine::linkProgram(engine::kDepthVertex, engine::kDepthFragment, "depth");
    skyProgram_ = engine::linkProgram(engine::kSkyVertex, engine::kSkyFragment, "sky");
    skyAt_.locate(skyProgram_);
    glUseProgram(0);
    // A core profile draws nothing without a bound vertex array, so the sky, which reads no vertex
    // attributes, gets an empty one.
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &litBuffer_);
    makeMap(viewMap_, engine::kShadowMapSize);
    makeMap(staticMap_, engine::kStaticShadowMapSize);
    makeMap(movingMap_, engine::kStaticShadowMapSize);
}

// The GL context must still be current here. Deleting the name 0 does nothing, so a gradient that
// was never uploaded needs no check.
ShadedLoop::~ShadedLoop() {
    for (const auto& [data, mesh] : meshes_) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteVertexArrays(1, &mesh.shadowVao);
        glDeleteBuffers(2, mesh.buffers);
    }
    for (const auto& [image, texture] : textures_) glDeleteTextures(1, &texture);
    for (DepthMap* map : {&viewMap_, &staticMap_, &movingMap_}) {
        glDeleteTextures(1, &map->texture);
        glDeleteFramebuffers(1, &map->framebuffer);
        glDeleteBuffers(1, &map->buffer);
    }
    for (const Program& p : lit_) glDeleteProgram(p.id);
    glDeleteProgram(depthProgram_);
    glDeleteProgram(skyProgram_);
    glDeleteTextures(1, &skyGradient_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteBuffers(1, &litBuffer_);
}

void ShadedLoop::makeMap(DepthMap& map, int size) {
    map.size = size;
    glGenBuffers(1, &map.buffer);
    map.texture = engine::makeDepthTexture(size);
    glGenFramebuffers(1, &map.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, map.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.texture, 0);
    // There is no colour attachment, so the draw and read buffers must both be none for the
    // framebuffer to be complete in GL 3.3.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Uploads a mesh the first time its address is seen; data edited in place later would not reach
// the GPU. Callers keep the address of the returned Mesh (DepthMap::held does so across frames),
// so the container must never move its elements.
const ShadedLoop::Mesh& ShadedLoop::meshFor(const engine::MeshHandle& handle) {
    const auto [it, isNew] = meshes_.try_emplace(handle.get());
    Mesh& gpu = it->second;
    if (!isNew) return gpu;
    glGenVertexArrays(1, &gpu.vao);
    glGenVertexArrays(1, &gpu.shadowVao);
    glGenBuffers(2, gpu.buffers);
    engine::uploadMesh(*handle, gpu.vao, gpu.shadowVao, gpu.buffers);
    gpu.indexCount = static_cast<GLsizei>(handle->indices.size());
    gpu.isFaceted = engine::isFaceted(*handle);
    return gpu;
}

GLuint ShadedLoop::textureFor(const std::shared_ptr<const engine::Image>& image) {
    const auto [it, isNew] = textures_.try_emplace(image.get(), 0);
    if (!isNew) return it->second;
    it->second = engine::uploadTexture(*image);
    return it->second;
}

// A vertex array remembers which buffer and offset its instance attributes read, so a draw needs
// to set them only if they differ from what the last draw with that array left. An array used
// twice in a frame, at first = 0 and then 40, is set anew both times. This holds only if draw()
// runs the draws in the order they are passed here.
void ShadedLoop::point(std::vector<Draw>& draws, GLuint buffer) {
    for (Draw& d : draws) {
        auto& at = pointedAt_[d.vao];
        d.isPointed = at == std::pair(buffer, d.first);
        at = {buffer, d.first};
    }
}

// Adds a depth pass only if the caller says so or if the casters or their matrices differ from
// those the map already holds. The matrices include the light's, so a moved light counts as a
// change without a flag.
bool ShadedLoop::passIfChanged(const RenderFrame& frame, DepthMap& map,
                               const std::vector<std::uint32_t>& casters,
                               const glm::mat4& viewProjection, bool isChanged) {
    std::vector<std::pair<const Mesh*, glm::mat4>> held;
    for (const std::uint32_t i : casters) {
        const DrawItem& item = frame.items[i];
        held.emplace_back(&meshFor(item.mesh->shadowProxy ? item.mesh->shadowProxy : item.mesh),
                          viewProjection * item.model);
    }
    // Sorting by mesh puts equal meshes side by side, to be drawn as instances of one call. A
    // stable sort keeps the casters' order within a mesh, so an unchanged frame compares equal to
    // the held list.
    std::stable_sort(held.begin(), held.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!isChanged && held == map.held) return false;
    map.held = std::move(held);
    // By default a pass clears and draws the whole map and copies nothing; prepare() narrows this
    // for the moving casters.
    DepthPass pass{&map, glm::ivec4(0, 0, map.size, map.size), true, glm::ivec4(0), {}, {}};
    for (std::size_t k = 0; k < map.held.size(); ++k) {
        const Mesh* mesh = map.held[k].first;
        pass.matrices.push_back(map.held[k].second);
        // Each run of one mesh becomes one draw, its count starting at 0 and raised below: meshes
        // A, A, B give A with first 0 and count 2, then B with first 2 and count 1.
        if (pass.draws.empty() || pass.draws.back().mesh != mesh) {
            pass.draws.push_back({mesh, mesh->shadowVao, static_cast<std::uint32_t>(k), 0, false,
                                  nullptr, 0, GL_CCW, false});
        }
        ++pass.draws.back().count;
    }
    point(pass.draws, map.buffer);
    passes_.push_back(std::move(pass));
    return true;
}

// Works out all that draw() will do, and already records it as uploaded and pointed. So each call
// must be followed by exactly one draw(), or the records no longer match the GPU.
void ShadedLoop::prepare(const RenderFrame& frame) {
    passes_.clear();
    draws_.clear();
    if (frame.cameras.size() != 1)
        throw std::runtime_error("the same-shading loop draws one camera");
    const engine::FrameCamera& camera = frame.cameras.front();
    const engine::FrameShadow* shadow = camera.shadow ? &*camera.shadow : nullptr;

    glm::mat4 matrix(1.0f);
    glm::vec4 bounds(0.0f, 0.0f, 1.0f, 1.0f);
    const bool isShared = shadow != nullptr && shadow->isInStaticMap && frame.staticShadow;
    const bool hasMoving = isShared && !shadow->movingCasters.empty();
    // Without a shadow this still leaves draw() a depth texture to bind.
    shadowTexture_ = viewMap_.texture;
    if (isShared) {
        const engine::StaticShadow& still = *frame.staticShadow;
        // The static map's pass must be added before the moving one, which copies from it.
        passIfChanged(frame, staticMap_, still.casters, still.viewProjection,
                      still.generation != staticMap_.generation);
        staticMap_.generation = still.generation;
        shadowTexture_ = staticMap_.texture;
        if (hasMoving) {
            // Over a copy of the static map: all of it for a new static map, otherwise where
            // the moving casters were.
            const glm::ivec4 region(shadow->movingCorner, shadow->movingTexels);
            const bool isCopied = generationCopied_ == still.generation;
            if (passIfChanged(frame, movingMap_, shadow->movingCasters, still.viewProjection,
                              !isCopied || region != movingRegion_)) {
                DepthPass& pass = passes_.back();
                pass.region = region;
                pass.isCleared = false;
                // Copying the static depths back over the old region wipes the old moving shadows.
                // If the region goes from corner (100, 200) to (110, 200), 64 texels square, the
                // square at (100, 200) is restored and the casters are drawn in the one at (110,
                // 200). Clearing instead would lose the static casters' depths there.
                pass.copied =
                    isCopied ? movingRegion_ : glm::ivec4(0, 0, staticMap_.size, staticMap_.size);
                generationCopied_ = still.generation;
                movingRegion_ = region;
            }
            shadowTexture_ = movingMap_.texture;
        }
        matrix = still.viewProjection;
        bounds = shadow->staticBounds;
    } else if (shadow != nullptr) {
        passIfChanged(frame, viewMap_, shadow->casters, shadow->viewProjection, false);
        matrix = shadow->viewProjection;
    }
    uniforms_ = engine::litUniformsOf(frame, camera, shadow, matrix, bounds);
    // At zero strength the cheaper variant without shadows is used, even though the shadow map is
    // kept up to date.
    const bool isShadowed = shadow != nullptr && frame.light.shadowStrength > 0.0f;

    list_.make(
        frame, camera, true, [this](const engine::MeshHandle& mesh) { return &meshFor(mesh); },
        [this](const std::shared_ptr<const engine::Image>& image) { return textureFor(image); });
    for (const engine::LitBatch<Mesh>& b : list_.batches) {
        const engine::LitVariant variant{b.texture != 0, isShadowed, b.mesh->isFaceted};
        draws_.push_back({b.mesh, b.mesh->vao, b.first, b.count, false, &lit_[variant.index()],
                          b.texture, b.frontFace, false});
    }
    opaqueDraws_ = list_.opaqueBatches;
    point(draws_, litBuffer_);
    // Uniforms belong to a program, so each program remembers its own last set. When several
    // batches share a program, only the first can be marked: by the second, the record already
    // equals uniforms_.
    for (Draw& d : draws_) {
        d.isUploading = !d.program->isUploaded || !(d.program->uploaded == uniforms_);
        d.program->uploaded = uniforms_;
        d.program->isUploaded = true;
    }
    isUploadingInstances_ = list_.instances != uploadedInstances_;
    if (isUploadingInstances_) uploadedInstances_ = list_.instances;

    const glm::mat4 viewProjection = camera.projection * camera.view;
    const Sky sky{glm::inverse(viewProjection), camera.position, rgb(camera.skyTop),
                  rgb(camera.skyHorizon), rgb(camera.skyGround)};
    isUploadingSky_ = !(sky == skyUploaded_);
    // The gradient depends only on the three colours, so a moving camera uploads uniforms but no
    // texture. The comparison needs the previous sky, so skyUploaded_ is replaced only afterwards.
    if (sky.top != skyUploaded_.top || sky.horizon != skyUploaded_.horizon ||
        sky.ground != skyUploaded_.ground || skyGradient_ == 0) {
        skyGradient_ = engine::uploadSkyGradient(skyGradient_, camera.skyTop, camera.skyHorizon,
                                                 camera.skyGround);
    }
    skyUploaded_ = sky;
}

// Sets the GL state it relies on, since the renderer draws in the same context between calls. It
// leaves swapping and finishing to the caller.
void ShadedLoop::draw() const {
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    if (!passes_.empty()) {
        // Casters are drawn from both sides, and the offset pushes their depths away from the
        // light, more on steep slopes, so that lit surfaces do not shadow themselves.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(depthProgram_);
    }
    for (const DepthPass& pass : passes_) {
        // A zero width means there is nothing to copy. The copy comes before the scissor is
        // enabled, because a blit is clipped by it and the old region may lie outside the new one.
        if (pass.copied.z > 0) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, staticMap_.framebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, pass.map->framebuffer);
            const glm::ivec4& c = pass.copied;
            glBlitFramebuffer(c.x, c.y, c.x + c.z, c.y + c.w, c.x, c.y, c.x + c.z, c.y + c.w,
                              GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, pass.map->framebuffer);
        glViewport(0, 0, pass.map->size, pass.map->size);
        const bool isPart = pass.region != glm::ivec4(0, 0, pass.map->size, pass.map->size);
        if (isPart) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(pass.region.x, pass.region.y, pass.region.z, pass.region.w);
        }
        if (pass.isCleared) glClear(GL_DEPTH_BUFFER_BIT);
        glBindBuffer(GL_ARRAY_BUFFER, pass.map->buffer);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(pass.matrices.size() * sizeof(glm::mat4)),
                     pass.matrices.data(), GL_STREAM_DRAW);
        for (const Draw& d : pass.draws) {
            glBindVertexArray(d.vao);
            // A mat4 fills four attribute slots, here 3 to 6. The pointers take the buffer bound
            // to GL_ARRAY_BUFFER at this moment, hence the binding above.
            if (!d.isPointed) engine::pointInstances(3, 4, sizeof(glm::mat4), d.first);
            glDrawElementsInstanced(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(d.count));
        }
        if (isPart) glDisable(GL_SCISSOR_TEST);
    }
    if (!passes_.empty()) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, static_cast<GLsizei>(size_.x), static_cast<GLsizei>(size_.y));
    glClear(GL_DEPTH_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, litBuffer_);
    if (isUploadingInstances_) {
        glBufferData(
            GL_ARRAY_BUFFER,
            static_cast<GLsizeiptr>(uploadedInstances_.size() * sizeof(engine::LitInstance)),
            uploadedInstances_.data(), GL_STREAM_DRAW);
    }
    // These mirror the GL state to skip repeated calls, so they must start out true: the front
    // face was set to GL_CCW above, and 0 means no material texture is bound yet.
    const Program* inUse = nullptr;
    GLuint texture = 0;
    GLenum frontFace = GL_CCW;
    const auto drawLit = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            const Draw& d = draws_[k];
            if (d.program != inUse) {
                glUseProgram(d.program->id);
                inUse = d.program;
            }
            // Must follow glUseProgram, as uniforms go to the program in use.
            if (d.isUploading) d.program->at.upload(uniforms_);
            if (d.texture != 0 && d.texture != texture) {
                glBindTexture(GL_TEXTURE_2D, d.texture);
                texture = d.texture;
            }
            if (d.frontFace != frontFace) {
                glFrontFace(d.frontFace);
                frontFace = d.frontFace;
            }
            glBindVertexArray(d.vao);
            if (!d.isPointed) {
                engine::pointInstances(engine::kFirstInstanceAttribute, engine::kInstanceAttributes,
                                       sizeof(engine::LitInstance), d.first);
            }
            glDrawElementsInstanced(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(d.count));
        }
    };
    drawLit(0, opaqueDraws_);

    // GL_LEQUAL lets the sky pass at depth 1.0, the cleared value, which GL_LESS would reject.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(skyProgram_);
    // The sky's program is now in use; without this, a transparent batch sharing the last opaque
    // program would be drawn with the sky's.
    inUse = nullptr;
    if (isUploadingSky_) {
        const Sky& s = skyUploaded_;
        glUniformMatrix4fv(skyAt_.inverseViewProjection, 1, GL_FALSE,
                           glm::value_ptr(s.inverseViewProjection));
        glUniform3fv(skyAt_.cameraPosition, 1, glm::value_ptr(s.camera));
    }
    glActiveTexture(GL_TEXTURE0 + engine::kSkyTextureUnit);
    glBindTexture(GL_TEXTURE_2D, skyGradient_);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LESS);
    // Transparent batches come last, to blend over both the opaque ones and the sky. Depth writes
    // are still off, so they are hidden by opaque surfaces but do not hide each other.
    if (opaqueDraws_ < draws_.size()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        drawLit(opaqueDraws_, draws_.size());
        glDisable(GL_BLEND);
    }
    // Depth writes must be back on, or a later depth clear would have no effect.
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

}  // namespace velmoro::bench
