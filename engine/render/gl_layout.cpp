// The renderer's programs, and its vertex, instance, texture and depth-map layouts.
#include "engine/render/gl_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/window.h"

namespace velmoro::engine {
namespace {

// The driver's log after a failed step of a shader or program.
template <class GetLog>
std::string logOf(GLuint id, GetLog getLog) {
    // The zeroed buffer leaves an empty string if the driver writes nothing; a log longer than
    // 2047 characters is cut there.
    char log[2048] = {};
    getLog(id, sizeof(log), nullptr, log);
    return log;
}

// Asking for the status makes the driver finish the compile first, so finish() calls this only
// after a link has failed.
bool isDone(GLuint shader) {
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status != 0;
}

// GLSL wants the version line first, and the defines must come before the body that tests them.
// The result is not checked here: a failed compile shows up later as a failed link.
GLuint compile(GLenum stage, const char* body, const std::string& defines) {
    const GLuint shader = glCreateShader(stage);
    const char* parts[] = {glslVersionLine(), "\n", defines.c_str(), body};
    glShaderSource(shader, 4, parts, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

void rendererStartFailure(const std::string& why) {
    throw WindowError("the OpenGL renderer cannot start: " + why);
}

// A build of one program. If finish() throws, the destructor of `build` still deletes the two
// shaders.
GLuint linkProgram(const char* vertex, const char* fragment, const char* what,
                   const std::string& defines) {
    ProgramBuild build;
    const GLuint program = build.add(vertex, fragment, what, defines);
    build.finish();
    return program;
}

ProgramBuild::~ProgramBuild() {
    deleteShaders();
}

// A shader attached to a program is only marked for deletion and goes when the program does, so
// linked programs keep working. Clearing the list leaves the destructor nothing to do after a
// finished build.
void ProgramBuild::deleteShaders() {
    for (const Started& s : started_) {
        glDeleteShader(s.vertex);
        glDeleteShader(s.fragment);
    }
    started_.clear();
}

// The build owns only the shaders; the program belongs to the caller. Linking starts without
// asking whether the shaders compiled, since that question would wait for the driver.
GLuint ProgramBuild::add(const char* vertex, const char* fragment, const char* what,
                         const std::string& defines) {
    Started s{glCreateProgram(), compile(GL_VERTEX_SHADER, vertex, defines),
              compile(GL_FRAGMENT_SHADER, fragment, defines), what};
    glAttachShader(s.program, s.vertex);
    glAttachShader(s.program, s.fragment);
    glLinkProgram(s.program);
    started_.push_back(std::move(s));
    return started_.back().program;
}

void ProgramBuild::finish() {
    // A program that linked had both shaders compiled: the shaders are asked only for one that
    // did not.
    for (const Started& s : started_) {
        // Stays 0, a failure, if the query itself writes nothing.
        GLint isLinked = 0;
        glGetProgramiv(s.program, GL_LINK_STATUS, &isLinked);
        if (isLinked != 0) continue;
        // A shader that did not compile explains the failed link better than the program's log,
        // which is used when both compiled but do not fit together.
        for (const GLuint shader : {s.vertex, s.fragment}) {
            if (!isDone(shader)) {
                rendererStartFailure(s.what + " shader: " + logOf(shader, glGetShaderInfoLog));
            }
        }
        rendererStartFailure(s.what + " program: " + logOf(s.program, glGetProgramInfoLog));
    }
    deleteShaders();
}

// Each name is defined as 1 or 0 rather than left out, so the bodies can test its value. The
// default variant gives TEXTURED 1, SHADOWED 1, FACETED 0, each on its own line.
std::string litVariantDefines(const LitVariant& variant) {
    const auto define = [](const char* name, bool isOn) {
        return std::string("#define ") + name + (isOn ? " 1\n" : " 0\n");
    };
    return define("TEXTURED", variant.isTextured) + define("SHADOWED", variant.isShadowed) +
           define("FACETED", variant.isFaceted);
}

// Normals are compared exactly, corner by corner. Indices must lie within the normals. A mesh
// lacking some normals is not faceted; one without a whole triangle is, and one or two leftover
// indices are ignored.
bool isFaceted(const MeshData& mesh) {
    if (mesh.normals.size() < mesh.positions.size()) return false;
    for (std::size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
        const Vec3& n = mesh.normals[mesh.indices[k]];
        if (mesh.normals[mesh.indices[k + 1]] != n || mesh.normals[mesh.indices[k + 2]] != n)
            return false;
    }
    return true;
}

LitInstance litInstanceOf(const DrawItem& item) {
    LitInstance instance;
    for (int c = 0; c < 4; ++c) instance.model[c] = item.model[c];
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling: a
    // scale of (2, 1, 1) gives normals (0.5, 1, 1). The columns are not brought to unit length
    // here.
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
    for (int c = 0; c < 3; ++c) instance.normal[c] = glm::vec4(normalMatrix[c], 0.0f);
    // A normal needs no fourth component, so this one carries the emissive strength. It must be
    // set after the loop above, which writes 0 there.
    instance.normal[0].w =
        item.material != nullptr ? item.material->getFloat(Material::kIntensity) : 0.0f;
    const Color color = item.material != nullptr ? item.material->color() : kWhite;
    instance.color = {color.r, color.g, color.b, color.a};
    return instance;
}

LitUniforms litUniformsOf(const RenderFrame& frame, const FrameCamera& camera,
                          const FrameShadow* shadow, const glm::mat4& shadowMatrix,
                          const glm::vec4& bounds) {
    LitUniforms u;
    u.viewProjection = camera.projection * camera.view;
    // The lookup's texture coordinates and depth, 0..1, come straight from the matrix.
    const glm::mat4 toTexture =
        glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)), glm::vec3(0.5f));
    // Halving and then adding 0.5 takes clip space's -1..1 to 0..1: -0.5 becomes 0.25. Without a
    // shadow the identity stands in for the map's matrix.
    u.shadowMatrix = toTexture * (shadow != nullptr ? shadowMatrix : glm::mat4(1.0f));
    // An offset must not be moved by the translation, hence the 3x3 part. It is one and a half
    // texels along the normal, so a texelSize of 0.02 shifts the lookup by 0.03 in the world;
    // without a shadow it is zero.
    u.shadowNormal =
        glm::mat3(u.shadowMatrix) * (shadow != nullptr ? shadow->texelSize * 1.5f : 0.0f);
    u.shadowBounds = shadow != nullptr ? bounds : glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    u.shadowDepthLimit = shadow != nullptr ? shadow->depthLimit : 1.0f;
    u.toLight = -frame.light.direction;
    const Color& a = frame.light.ambient;
    // With the share below, a normal pointing up gets the full ambient light, a level one 0.8 of
    // it and one pointing down 0.6.
    u.ambientBase = glm::vec3(a.r, a.g, a.b) * 0.8f;
    u.ambientUp = glm::vec3(a.r, a.g, a.b) * 0.2f;
    const Color sun = frame.light.isPresent ? frame.light.color : kBlack;
    const float strength = shadow != nullptr ? frame.light.shadowStrength : 0.0f;
    // The two parts add up to the whole sun: a strength of 0.7 leaves 0.3 in shadow and blocks
    // 0.7. Without a shadow the strength is 0, so all of it lands here.
    u.sunInShadow = glm::vec3(sun.r, sun.g, sun.b) * (1.0f - strength);
    u.sunBlocked = glm::vec3(sun.r, sun.g, sun.b) * strength;
    return u;
}

// A uniform that a variant does not use is located at -1, and OpenGL ignores uploads to -1, so
// upload() needs no cases for the variants.
void LitUniformLocations::locate(GLuint program) {
    const auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    viewProjection = at("uViewProjection");
    shadowMatrix = at("uShadowMatrix");
    shadowNormal = at("uShadowNormal");
    shadowBounds = at("uShadowBounds");
    shadowDepthLimit = at("uShadowDepthLimit");
    toLight = at("uToLight");
    ambientBase = at("uAmbientBase");
    ambientUp = at("uAmbientUp");
    sunInShadow = at("uSunInShadow");
    sunBlocked = at("uSunBlocked");
    // glUniform1i writes to the program in use, so this comes first. The program remembers its
    // sampler units, which are therefore set once here and not in upload().
    glUseProgram(program);
    glUniform1i(at("uTexture"), 0);
    glUniform1i(at("uShadowMap"), 1);
}

void LitUniformLocations::upload(const LitUniforms& u) const {
    glUniformMatrix4fv(viewProjection, 1, GL_FALSE, glm::value_ptr(u.viewProjection));
    glUniformMatrix4fv(shadowMatrix, 1, GL_FALSE, glm::value_ptr(u.shadowMatrix));
    glUniformMatrix3fv(shadowNormal, 1, GL_FALSE, glm::value_ptr(u.shadowNormal));
    glUniform4fv(shadowBounds, 1, glm::value_ptr(u.shadowBounds));
    glUniform1f(shadowDepthLimit, u.shadowDepthLimit);
    glUniform3fv(toLight, 1, glm::value_ptr(u.toLight));
    glUniform3fv(ambientBase, 1, glm::value_ptr(u.ambientBase));
    glUniform3fv(ambientUp, 1, glm::value_ptr(u.ambientUp));
    glUniform3fv(sunInShadow, 1, glm::value_ptr(u.sunInShadow));
    glUniform3fv(sunBlocked, 1, glm::value_ptr(u.sunBlocked));
}

// Both vertex arrays share one interleaved vertex buffer and one index buffer. A vertex takes
// eight floats, 32 bytes: position at byte 0, normal at 12, uv at 24.
void uploadMesh(const MeshData& mesh, GLuint litVao, GLuint shadowVao, const GLuint buffers[2]) {
    const std::size_t count = mesh.positions.size();
    std::vector<float> vertices;
    vertices.reserve(count * 8);
    for (std::size_t i = 0; i < count; ++i) {
        // Vertices beyond the end of the normals point up, and those beyond the end of the uvs get
        // (0, 0).
        const Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : kVec3Up;
        const Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0.0f);
        const Vec3& p = mesh.positions[i];
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    glBindVertexArray(litVao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STATIC_DRAW);
    // The index buffer's binding is stored in the bound vertex array, so it is bound again for the
    // shadow pass's array below.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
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
    // Only switched on here; pointInstances() must give these attributes their buffer and offsets
    // before a draw.
    enableInstanceAttributes(kFirstInstanceAttribute, kInstanceAttributes);
    glBindVertexArray(shadowVao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glEnableVertexAttribArray(0);
    // The vertex buffer is still bound, as that binding is not part of a vertex array. The full
    // stride steps over the normal and uv.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    // A 4x4 matrix takes four attributes, one per column.
    enableInstanceAttributes(3, 4);
    glBindVertexArray(0);
}

// The image must hold width * height * 4 bytes, which OpenGL reads from it unchecked. The caller
// owns the texture.
GLuint uploadTexture(const Image& image) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
    // Must follow the upload of level 0, from which the smaller levels are made; without them the
    // mipmapped filter below would leave the texture incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

GLuint uploadSkyGradient(GLuint texture, const Color& top, const Color& horizon,
                         const Color& ground) {
    std::vector<std::uint8_t> texels;
    texels.reserve(kSkyGradientTexels * 4);
    const auto channel = [](float v) {
        // Clamping keeps a bright channel from wrapping round in a byte: 1.2 gives 255, not 306
        // cut to 50.
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (int i = 0; i < kSkyGradientTexels; ++i) {
        // The fourth root spends most texels near the horizon: a height of 0.0001 has root 0.1,
        // already about 102 texels up. The count is even, so texels 1023 and 1024 lie just below
        // and just above the horizon, at about -0.0005 and 0.0005.
        const float root = 2.0f * (static_cast<float>(i) + 0.5f) / kSkyGradientTexels - 1.0f;
        const bool isUp = root >= 0.0f;
        // The height's power 0.6 above the horizon and 0.35 below, in its fourth root.
        const float t = std::pow(std::abs(root), isUp ? 2.4f : 1.4f);
        // Both sides start from the horizon's colour at t = 0, so they meet without a seam.
        const Color& far = isUp ? top : ground;
        texels.insert(texels.end(), {channel(horizon.r + (far.r - horizon.r) * t),
                                     channel(horizon.g + (far.g - horizon.g) * t),
                                     channel(horizon.b + (far.b - horizon.b) * t), 255});
    }
    // Storage and sampling are set up once; later calls with the returned id only replace the
    // texels.
    if (texture == 0) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSkyGradientTexels, 1, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // With repeating, a coordinate of 1, straight up, would wrap round to the ground's colour.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSkyGradientTexels, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                    texels.data());
    return texture;
}

void SkyUniformLocations::locate(GLuint program) {
    inverseViewProjection = glGetUniformLocation(program, "uInverseViewProjection");
    cameraPosition = glGetUniformLocation(program, "uCameraPosition");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uGradient"), kSkyTextureUnit);
}

GLuint makeDepthTexture(int size) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // 16 bits resolve a few mm over a shadow box a few hundred m deep, at half the memory to
    // clear and read of 24.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A lookup returns the result of comparing its depth with the stored one, not the depth
    // itself: 1 where it is no farther than what the map holds. Linear filtering then softens the
    // edges between the results.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    return texture;
}

// Acts on the bound vertex array. A divisor of 1 moves an attribute on once per instance instead
// of once per vertex.
void enableInstanceAttributes(GLuint first, GLuint count) {
    for (GLuint a = first; a < first + count; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
}

void pointInstances(GLuint firstAttribute, GLuint count, std::size_t stride, std::size_t first) {
    for (GLuint k = 0; k < count; ++k) {
        // Each attribute is one vec4, 16 bytes, within an instance. With a stride of 128,
        // attribute k = 2 from instance 5 on starts at 5 * 128 + 2 * 16 = 672.
        const std::size_t offset = first * stride + k * sizeof(glm::vec4);
        glVertexAttribPointer(firstAttribute + k, 4, GL_FLOAT, GL_FALSE,
                              static_cast<GLsizei>(stride), reinterpret_cast<const void*>(offset));
    }
}

}  // namespace velmoro::engine
