// ShadedLoop: the rendered frame's yardstick with the same shading. A minimal GL loop that draws
// what the render system decided for a frame with the renderer's own shader texts, its
// textures, shadow maps and uniforms, for the same picture. Each frame's draw list is made
// from the RenderFrame before the frame is timed, so that a timed frame is its GL calls alone:
// instances uploaded when they changed, a shadow map drawn when what it holds changed, a
// uniform set when its value changed, the static shadow map drawn once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/gl_api.h"
#include "engine/render/gl_layout.h"
#include "engine/render/render_backend.h"

namespace velmoro::bench {

class ShadedLoop {
  public:
    // Needs the window's context current.
    explicit ShadedLoop(engine::Vec2 pictureSize);
    ShadedLoop(const ShadedLoop&) = delete;
    ShadedLoop& operator=(const ShadedLoop&) = delete;
    ~ShadedLoop();

    // Not timed: the draw list of the frame's first camera, with the meshes and textures it
    // needs uploaded and what is unchanged since the last frame left out.
    void prepare(const engine::RenderFrame& frame);
    // The prepared frame's GL calls, into the window's buffers.
    void draw() const;

  private:
    struct Mesh {
        GLuint vao = 0;
        GLuint shadowVao = 0;
        GLuint buffers[2] = {0, 0};
        GLsizei indexCount = 0;
        bool isFaceted = false;
    };
    // A program gets the lit uniforms again only when they changed.
    struct Program {
        GLuint id = 0;
        engine::LitUniformLocations at;
        engine::LitUniforms uploaded;
        bool isUploaded = false;
    };
    // One instanced draw; `isPointed`: its vertex array already points at its instances.
    struct Draw {
        const Mesh* mesh;
        GLuint vao;
        std::uint32_t first;
        std::uint32_t count;
        bool isPointed;
        Program* program;
        GLuint texture;
        GLenum frontFace;
        bool isUploading;  // the program's uniforms set before the draw
    };
    struct DepthMap {
        GLuint texture = 0;
        GLuint framebuffer = 0;
        GLuint buffer = 0;  // its casters' matrices
        int size = 0;
        // What it holds, so that it is drawn only when that changes.
        std::vector<std::pair<const Mesh*, glm::mat4>> held;
        std::uint64_t generation = 0;
    };
    struct DepthPass {
        const DepthMap* map;
        glm::ivec4 region;  // the part of the map it draws: corner, size in texels
        bool isCleared;     // drawn over a copy of the static map otherwise
        glm::ivec4 copied;  // the part of the static map copied in first (size 0: none)
        std::vector<glm::mat4> matrices;
        std::vector<Draw> draws;
    };
    struct Sky {
        glm::mat4 inverseViewProjection{1.0f};
        glm::vec3 camera{0.0f}, top{0.0f}, horizon{0.0f}, ground{0.0f};
        bool operator==(const Sky&) const = default;
    };

    const Mesh& meshFor(const engine::MeshHandle& mesh);
    GLuint textureFor(const std::shared_ptr<const engine::Image>& image);
    void makeMap(DepthMap& map, int size);
    // Adds a pass when the casters seen through the matrix are not what the map holds (or
    // `isChanged`) and gives it their draws; false when there is none.
    bool passIfChanged(const engine::RenderFrame& frame, DepthMap& map,
                       const std::vector<std::uint32_t>& casters, const glm::mat4& viewProjection,
                       bool isChanged);
    // Marks which draws must point their vertex arrays at their instances in `buffer`.
    void point(std::vector<Draw>& draws, GLuint buffer);

    engine::Vec2 size_;
    Program lit_[engine::kLitVariants];  // by LitVariant::index()
    GLuint depthProgram_ = 0;
    GLuint skyProgram_ = 0;
    engine::SkyUniformLocations skyAt_;
    GLuint skyGradient_ = 0;
    GLuint emptyVao_ = 0;
    GLuint litBuffer_ = 0;
    DepthMap viewMap_;
    DepthMap staticMap_;
    DepthMap movingMap_;  // the static map with the moving casters drawn over it
    glm::ivec4 movingRegion_{0};  // where they were drawn
    std::uint64_t generationCopied_ = 0;  // the static map's generation copied into it
    std::map<const engine::MeshData*, Mesh> meshes_;
    std::map<const engine::Image*, GLuint> textures_;
    // Vertex array: the buffer and the instance its per-instance attributes point at.
    std::map<GLuint, std::pair<GLuint, std::uint32_t>> pointedAt_;

    // The prepared frame.
    std::vector<DepthPass> passes_;
    GLuint shadowTexture_ = 0;
    engine::LitDrawList<Mesh> list_;
    std::vector<engine::LitInstance> uploadedInstances_;
    bool isUploadingInstances_ = false;
    std::vector<Draw> draws_;
    std::size_t opaqueDraws_ = 0;
    engine::LitUniforms uniforms_;
    Sky sky_;
    Sky skyUploaded_;
    bool isUploadingSky_ = false;
};

}  // namespace velmoro::bench
