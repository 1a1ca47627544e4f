// The GLSL of the OpenGL renderer: the lit program and its variants, the shadow maps' depth
// program and the sky. The renderer and the bench's same-shading loop both build from these
// texts, so that the two draw the same picture.
#pragma once

namespace velmoro::engine {

// The shader bodies are kept to the common part of GLSL 3.30 and GLSL ES 3.00: only their first
// line, glslVersionLine(), differs between the two.

// The lit program comes in variants, each compiled when first drawn with: TEXTURED or not, and
// SHADOWED or not (one shadow map looked up).
// A software renderer works out every branch of a shader for every pixel, so what a draw does
// not need is left out of its variant rather than skipped at run time.
//
// Meshes are drawn instanced, one draw per mesh, texture and winding: each instance brings its
// model matrix (3-6), its normal matrix (7-9, xyz) with its emissive strength (7.w) and its
// colour (10). The shadow map's coordinates are an affine function of the world position, so
// they are worked out per vertex; only the small offset along the normal is added per pixel.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec4 aNormalX;
layout(location = 8) in vec4 aNormalY;
layout(location = 9) in vec4 aNormalZ;
layout(location = 10) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
flat out vec4 vColor;
flat out float vEmissive;
#if TEXTURED
out vec2 vUv;
#endif
#if SHADOWED
uniform mat4 uShadowMatrix;
out vec3 vShadow;
#endif
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vNormal = mat3(aNormalX.xyz, aNormalY.xyz, aNormalZ.xyz) * aNormal;
    vColor = aColor;
    vEmissive = aNormalX.w;
#if TEXTURED
    vUv = aUv;
#endif
#if SHADOWED
    vShadow = (uShadowMatrix * world).xyz;
#endif
    gl_Position = uViewProjection * world;
}
)";

// The shadow lookup is done per pixel, the normal's offset added to the vertices' coordinates.
// The shadow map holds the view's box (uShadowBounds, uShadowDepthLimit), the moving casters
// drawn into it with the still ones.
inline constexpr const char* kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
flat in vec4 vColor;
flat in float vEmissive;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
layout(location = 0) out vec4 fragColor;
#if TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#if SHADOWED
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform mat3 uShadowNormal;
uniform vec4 uShadowBounds;
uniform float uShadowDepthLimit;
uniform float uShadowStrength;
#endif

#if SHADOWED
float sunlight(vec3 n) {
    // Looking the shadow up a little off the surface keeps a surface from shadowing itself.
    vec3 p = vShadow + uShadowNormal * n;
    if (p.x < uShadowBounds.x || p.x > uShadowBounds.z || p.y < uShadowBounds.y ||
        p.y > uShadowBounds.w || p.z > uShadowDepthLimit) return 1.0;
    // One filtered lookup blends the four nearest texels' tests into a soft edge.
    return 1.0 - uShadowStrength * (1.0 - texture(uShadowMap, p));
}
#endif

void main() {
#if TEXTURED
    vec4 base = vColor * texture(uTexture, vUv);
#else
    vec4 base = vColor;
#endif
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, uToLight), 0.0);
    // Ambient light from above is a little brighter than from below.
    vec3 light = uAmbient * (0.8 + 0.2 * n.y);
#if SHADOWED
    if (diffuse > 0.0) light += uLightColor * diffuse * sunlight(n);
#else
    light += uLightColor * diffuse;
#endif
    fragColor = vec4(base.rgb * (light + vEmissive), base.a);
}
)";

// Shadow casters are drawn instanced, one draw per mesh, each instance with its own matrix.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModelViewProjection;
void main() { gl_Position = aModelViewProjection * vec4(aPosition, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(
precision highp float;
void main() {}
)";

// One triangle over the whole picture, at the far plane.
inline constexpr const char* kSkyVertex = R"(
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

inline constexpr const char* kSkyFragment = R"(
precision highp float;
in vec3 vDirection;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
layout(location = 0) out vec4 fragColor;
void main() {
    float y = normalize(vDirection).y;
    // One power per pixel: both sides of a choice would be worked out for every pixel.
    bool isUp = y >= 0.0;
    float t = pow(abs(y), isUp ? 0.6 : 0.35);
    fragColor = vec4(mix(uHorizon, isUp ? uTop : uGround, t), 1.0);
}
)";

}  // namespace velmoro::engine
