// OpenGL drawing: the shaders, GPU copies of meshes and textures, and per camera the shadow
// pass, the sky and the lit pass.
#include "engine/render/gl_render_backend.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gl_api.h"
#include "engine/render/window.h"

namespace velmoro::engine {
namespace {

// The shader bodies are kept to the common part of GLSL 3.30 and GLSL ES 3.00: only their first
// line, glslVersionLine(), differs between the two.

constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Per mesh: the model matrix (0-3), the normal matrix (4-6, xyz), the emissive strength (4.w),
// whether it has a texture (5.w), the colour (7), model-view-projection (8-11).
uniform vec4 uItem[12];
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vWorld = (mat4(uItem[0], uItem[1], uItem[2], uItem[3]) * vec4(aPosition, 1.0)).xyz;
    vNormal = mat3(uItem[4].xyz, uItem[5].xyz, uItem[6].xyz) * aNormal;
    vUv = aUv;
    gl_Position = mat4(uItem[8], uItem[9], uItem[10], uItem[11]) * vec4(aPosition, 1.0);
}
)";

// The shadow lookup is done per pixel rather than per vertex: software renderers run vertex
// shaders on one thread and pixels on many.
constexpr const char* kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uItem[12];
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform float uNormalOffset;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
layout(location = 0) out vec4 fragColor;

float sunlight(vec3 n) {
    if (uShadowStrength <= 0.0) return 1.0;
    // Looking the shadow up a little off the surface keeps a surface from shadowing itself.
    vec4 s = uShadowMatrix * vec4(vWorld + n * uNormalOffset, 1.0);
    vec3 p = s.xyz / s.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    // One filtered lookup blends the four nearest texels' tests into a soft edge.
    return 1.0 - uShadowStrength * (1.0 - texture(uShadowMap, p));
}

void main() {
    vec4 base = uItem[5].w > 0.5 ? uItem[7] * texture(uTexture, vUv) : uItem[7];
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, uToLight), 0.0);
    // Ambient light from above is a little brighter than from below.
    vec3 light = uAmbient * (0.8 + 0.2 * n.y);
    if (diffuse > 0.0) light += uLightColor * diffuse * sunlight(n);
    fragColor = vec4(base.rgb * (light + uItem[4].w), base.a);
}
)";

// Shadow casters are drawn instanced, one draw per mesh, each instance with its own matrix.
constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModelViewProjection;
void main() { gl_Position = aModelViewProjection * vec4(aPosition, 1.0); }
)";

constexpr const char* kDepthFragment = R"(
precision highp float;
void main() {}
)";

// One triangle over the whole picture, at the far plane.
constexpr const char* kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
out vec3 vDirection;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vDirection = far.xyz / far.w - uCameraPosition;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(
precision highp float;
in vec3 vDirection;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
layout(location = 0) out vec4 fragColor;
void main() {
    float y = normalize(vDirection).y;
    vec3 c = y >= 0.0 ? mix(uHorizon, uTop, pow(y, 0.6)) : mix(uHorizon, uGround, pow(-y, 0.35));
    fragColor = vec4(c, 1.0);
}
)";

constexpr int kSweepEveryFrames = 300;  // how often GPU copies without an owner are freed

[[noreturn]] void startFailure(const std::string& why) {
    throw WindowError("the OpenGL renderer cannot start: " + why);
}

// Throws with the driver's log unless the step `status` of a shader or program succeeded.
template <class GetStatus, class GetLog>
void check(GLuint id, GLenum status, GetStatus getStatus, GetLog getLog, const std::string& what) {
    GLint isDone = 0;
    getStatus(id, status, &isDone);
    if (isDone != 0) return;
    char log[2048] = {};
    getLog(id, sizeof(log), nullptr, log);
    startFailure(what + ": " + log);
}

GLuint compile(GLenum stage, const char* body, const char* what) {
    const GLuint shader = glCreateShader(stage);
    const char* parts[] = {glslVersionLine(), "\n", body};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    check(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog,
          std::string(what) + " shader");
    return shader;
}

GLuint link(const char* vertex, const char* fragment, const char* what) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, what);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, what);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    check(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog,
          std::string(what) + " program");
    return program;
}

void setColor3(GLint location, const Color& c) {
    glUniform3f(location, c.r, c.g, c.b);
}

struct LitProgram {
    GLuint id = 0;
    GLint item, shadowMatrix, normalOffset, texture, shadowMap, toLight, lightColor, ambient,
        shadowStrength;

    void load() {
        id = link(kLitVertex, kLitFragment, "lit");
        const auto at = [this](const char* name) { return glGetUniformLocation(id, name); };
        item = at("uItem");
        shadowMatrix = at("uShadowMatrix");
        normalOffset = at("uNormalOffset");
        texture = at("uTexture");
        shadowMap = at("uShadowMap");
        toLight = at("uToLight");
        lightColor = at("uLightColor");
        ambient = at("uAmbient");
        shadowStrength = at("uShadowStrength");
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
    LitProgram lit;
    GLuint depthProgram = 0;
    GLuint instanceBuffer = 0;
    std::vector<std::pair<const GpuMesh*, glm::mat4>> shadowInstances;  // reused each pass
    std::vector<glm::mat4> shadowMatrices;
    GLuint skyProgram = 0;
    GLint skyInverseViewProjection = -1, skyCameraPosition = -1, skyTop = -1, skyHorizon = -1,
          skyGround = -1;
    GLuint emptyVao = 0;
    GLuint whiteTexture = 0;
    GLuint shadowMap = 0;
    GLuint shadowFramebuffer = 0;
    GLuint sceneFramebuffer = 0;
    GLuint sceneBuffers[2] = {0, 0};  // colour, depth
    int sceneWidth = 0;
    int sceneHeight = 0;
    bool hasPicture = false;
    int framesToSweep = kSweepEveryFrames;
    std::unordered_map<const MeshData*, GpuMesh> meshes;
    std::unordered_map<const Image*, GpuTexture> textures;
    GLuint boundTexture = 0;
    GLenum boundFrontFace = GL_CCW;
    // The camera's items by distance, kept between frames for their memory.
    std::vector<std::pair<float, std::uint32_t>> opaque;
    std::vector<std::pair<float, std::uint32_t>> seeThrough;
    // What the shadow map was last drawn with.
    glm::mat4 shadowMatrixDrawn{0.0f};
    std::vector<std::pair<MeshHandle, glm::mat4>> castersDrawn;

    ~State() {
        for (auto& [key, mesh] : meshes) free(mesh);
        for (auto& [key, texture] : textures) glDeleteTextures(1, &texture.id);
        glDeleteProgram(lit.id);
        glDeleteProgram(depthProgram);
        glDeleteBuffers(1, &instanceBuffer);
        glDeleteProgram(skyProgram);
        glDeleteVertexArrays(1, &emptyVao);
        glDeleteTextures(1, &whiteTexture);
        glDeleteTextures(1, &shadowMap);
        glDeleteFramebuffers(1, &shadowFramebuffer);
        glDeleteFramebuffers(1, &sceneFramebuffer);
        glDeleteRenderbuffers(2, sceneBuffers);
    }

    static void free(const GpuMesh& mesh) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteVertexArrays(1, &mesh.shadowVao);
        glDeleteBuffers(2, mesh.buffers);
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
        std::vector<float> vertices;
        vertices.reserve(count * 8);
        for (std::size_t i = 0; i < count; ++i) {
            const Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : kVec3Up;
            const Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0.0f);
            const Vec3& p = mesh.positions[i];
            vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
        }
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(2, gpu.buffers);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                     vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        constexpr GLsizei kStride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride,
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride,
                              reinterpret_cast<const void*>(6 * sizeof(float)));
        glGenVertexArrays(1, &gpu.shadowVao);
        glBindVertexArray(gpu.shadowVao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.buffers[1]);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
        for (GLuint column = 0; column < 4; ++column) {
            glEnableVertexAttribArray(3 + column);
            glVertexAttribDivisor(3 + column, 1);
        }
        glBindVertexArray(0);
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
        glGenTextures(1, &gpu.id);
        glBindTexture(GL_TEXTURE_2D, gpu.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image->rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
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
        glBindRenderbuffer(GL_RENDERBUFFER, sceneBuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneBuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        hasPicture = false;
    }

    void drawShadowMap(const RenderFrame& frame, const FrameShadow& shadow) {
        // Casters are grouped by mesh, each group one instanced draw: few calls and state
        // changes however many casters there are.
        shadowInstances.clear();
        for (const std::uint32_t i : shadow.casters) {
            const DrawItem& item = frame.items[i];
            const GpuMesh* mesh =
                meshFor(item.mesh->shadowProxy ? item.mesh->shadowProxy : item.mesh);
            if (mesh != nullptr)
                shadowInstances.emplace_back(mesh, shadow.viewProjection * item.model);
        }
        std::stable_sort(shadowInstances.begin(), shadowInstances.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        shadowMatrices.clear();
        for (const auto& [mesh, matrix] : shadowInstances) shadowMatrices.push_back(matrix);

        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        if (shadowMatrices.empty()) return;
        // Both faces cast, so that open meshes (a plane as a roof) throw shadows too.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(depthProgram);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(shadowMatrices.size() * sizeof(glm::mat4)),
                     shadowMatrices.data(), GL_STREAM_DRAW);
        for (std::size_t first = 0; first < shadowInstances.size();) {
            const GpuMesh* mesh = shadowInstances[first].first;
            std::size_t end = first;
            while (end < shadowInstances.size() && shadowInstances[end].first == mesh) ++end;
            glBindVertexArray(mesh->shadowVao);
            for (GLuint column = 0; column < 4; ++column) {
                const std::size_t offset = first * sizeof(glm::mat4) + column * sizeof(glm::vec4);
                glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                      reinterpret_cast<const void*>(offset));
            }
            glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(end - first));
            first = end;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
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
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
    }

    // Whether the shadow map already holds this shadow (the same box, casters and poses as
    // when it was last drawn); remembers it otherwise.
    bool isShadowMapCurrent(const RenderFrame& frame, const FrameShadow& shadow) {
        bool isSame = shadow.viewProjection == shadowMatrixDrawn &&
                      shadow.casters.size() == castersDrawn.size();
        for (std::size_t k = 0; isSame && k < shadow.casters.size(); ++k) {
            const DrawItem& item = frame.items[shadow.casters[k]];
            isSame = item.mesh == castersDrawn[k].first && item.model == castersDrawn[k].second;
        }
        if (isSame) return true;
        shadowMatrixDrawn = shadow.viewProjection;
        castersDrawn.clear();
        for (const std::uint32_t i : shadow.casters)
            castersDrawn.emplace_back(frame.items[i].mesh, frame.items[i].model);
        return false;
    }

    void drawItem(const DrawItem& item, const glm::mat4& viewProjection) {
        const GpuMesh* mesh = meshFor(item.mesh);
        if (mesh == nullptr) return;
        // One upload per mesh: software renderers pay for every uniform call.
        glm::vec4 values[12];
        for (int c = 0; c < 4; ++c) values[c] = item.model[c];
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
        for (int c = 0; c < 3; ++c) values[4 + c] = glm::vec4(normalMatrix[c], 0.0f);
        values[4].w =
            item.material != nullptr ? item.material->getFloat(Material::kIntensity) : 0.0f;
        const Color color = item.material != nullptr ? item.material->color() : kWhite;
        values[7] = {color.r, color.g, color.b, color.a};
        const glm::mat4 modelViewProjection = viewProjection * item.model;
        for (int c = 0; c < 4; ++c) values[8 + c] = modelViewProjection[c];
        const bool hasTexture = item.material != nullptr && item.material->texture() != nullptr;
        values[5].w = hasTexture ? 1.0f : 0.0f;
        glUniform4fv(lit.item, 12, glm::value_ptr(values[0]));
        const GLuint texture = hasTexture ? textureFor(item.material->texture()) : whiteTexture;
        if (texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, texture);
            boundTexture = texture;
        }
        // A mirroring transform turns the winding round.
        const GLenum frontFace = glm::determinant(glm::mat3(item.model)) < 0.0f ? GL_CW : GL_CCW;
        if (frontFace != boundFrontFace) {
            glFrontFace(frontFace);
            boundFrontFace = frontFace;
        }
        glBindVertexArray(mesh->vao);
        glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }

    // The lit pass: opaque meshes nearest first (so that hidden pixels are not shaded), the
    // sky, then see-through meshes farthest first, blended over what is behind them.
    void drawLit(const RenderFrame& frame, const FrameCamera& camera) {
        glUseProgram(lit.id);
        const glm::mat4 viewProjection = camera.projection * camera.view;
        const bool hasShadow = camera.shadow.has_value();
        const glm::mat4 shadowMatrix = hasShadow ? camera.shadow->viewProjection : glm::mat4(1.0f);
        glUniformMatrix4fv(lit.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
        glUniform1f(lit.shadowStrength, hasShadow ? frame.light.shadowStrength : 0.0f);
        glUniform1f(lit.normalOffset, hasShadow ? camera.shadow->texelSize * 1.5f : 0.0f);
        const Vec3 toLight = -frame.light.direction;
        glUniform3f(lit.toLight, toLight.x, toLight.y, toLight.z);
        setColor3(lit.lightColor, frame.light.isPresent ? frame.light.color : kBlack);
        setColor3(lit.ambient, frame.light.ambient);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowMap);
        glActiveTexture(GL_TEXTURE0);
        boundTexture = 0;
        boundFrontFace = GL_CCW;
        glFrontFace(GL_CCW);

        opaque.clear();
        seeThrough.clear();
        for (const std::uint32_t i : camera.visible) {
            const Material* material = frame.items[i].material;
            const float distance = glm::length(Vec3(frame.items[i].model[3]) - camera.position);
            auto& list = material != nullptr && material->color().a < 1.0f ? seeThrough : opaque;
            list.emplace_back(distance, i);
        }
        std::sort(opaque.begin(), opaque.end());
        for (const auto& [distance, i] : opaque) drawItem(frame.items[i], viewProjection);
        drawSky(camera);
        if (seeThrough.empty()) return;
        std::sort(seeThrough.begin(), seeThrough.end(), std::greater<>());
        glUseProgram(lit.id);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const auto& [distance, i] : seeThrough) drawItem(frame.items[i], viewProjection);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
};

GlRenderBackend::GlRenderBackend(const Window& window)
    : window_(window), state_(std::make_unique<State>()) {
    State& s = *state_;
    s.lit.load();
    glUseProgram(s.lit.id);
    glUniform1i(s.lit.texture, 0);
    glUniform1i(s.lit.shadowMap, 1);
    s.depthProgram = link(kDepthVertex, kDepthFragment, "depth");
    glGenBuffers(1, &s.instanceBuffer);
    s.skyProgram = link(kSkyVertex, kSkyFragment, "sky");
    s.skyInverseViewProjection = glGetUniformLocation(s.skyProgram, "uInverseViewProjection");
    s.skyCameraPosition = glGetUniformLocation(s.skyProgram, "uCameraPosition");
    s.skyTop = glGetUniformLocation(s.skyProgram, "uTop");
    s.skyHorizon = glGetUniformLocation(s.skyProgram, "uHorizon");
    s.skyGround = glGetUniformLocation(s.skyProgram, "uGround");
    glGenVertexArrays(1, &s.emptyVao);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &s.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, s.whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &s.shadowMap);
    glBindTexture(GL_TEXTURE_2D, s.shadowMap);
    // 16 bits resolve about 2 mm over a shadow box 100 m deep, at half the memory to clear and
    // read of 24.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowMapSize, kShadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &s.shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.shadowMap, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        startFailure("no shadow map framebuffer");

    glGenFramebuffers(1, &s.sceneFramebuffer);
    glGenRenderbuffers(2, s.sceneBuffers);
    const Vec2 size = glm::max(window_.drawableSize(), Vec2(1.0f));
    s.fitScene(static_cast<int>(size.x), static_cast<int>(size.y));
    glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              s.sceneBuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              s.sceneBuffers[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        startFailure("no picture framebuffer");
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
        if (camera.shadow && !s.isShadowMapCurrent(frame, *camera.shadow)) {
            s.drawShadowMap(frame, *camera.shadow);
            glBindFramebuffer(GL_FRAMEBUFFER, s.sceneFramebuffer);
            glViewport(0, 0, width, height);
        }
        glClear(GL_DEPTH_BUFFER_BIT);
        s.drawLit(frame, camera);
    }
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
    if (!s.hasPicture) return;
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
