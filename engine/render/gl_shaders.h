// The GLSL of the OpenGL renderer: the lit program and its variants, the shadow maps' depth
// program and the sky. The renderer and the bench's same-shading loop both build from these
// texts, so that the two draw the same picture.
#pragma once

namespace velmoro::engine {

// The shader bodies are kept to the common part of GLSL 3.30 and GLSL ES 3.00: only their first
// line, glslVersionLine(), differs between the two.

// The lit program comes in variants, each compiled when first drawn with: TEXTURED or not,
// SHADOWED or not (one shadow map looked up), and FACETED or not (a mesh whose every triangle
// has one normal at its three corners, as boxes, walls and floors do: its light is the same
// across each face).
// A software renderer works out every branch of a shader for every pixel, so what a draw does
// not need is left out of its variant rather than skipped at run time; and it pays for every
// operation at every pixel, so what is the same across a triangle is worked out per vertex and
// what is the same across the pass once on the CPU (LitUniforms). Per pixel, the instance's
// colour is already multiplied into each light, and the normal is normalised only as a factor
// on what it is dotted with. The shadow map's coordinates and their offset along the normal
// (before it is normalised) are linear in what the vertices hold, so they come per vertex too.
//
// Meshes are drawn instanced, one draw per mesh, texture and winding: each instance brings its
// model matrix (3-6), its normal matrix (7-9, xyz) with its emissive strength (7.w) and its
// colour (10).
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
uniform vec3 uAmbientBase;
uniform vec3 uAmbientUp;
uniform vec3 uSunInShadow;
flat out float vAlpha;
#if FACETED
uniform vec3 uToLight;
flat out vec3 vLight;
#else
out vec3 vNormal;
flat out vec3 vLightBase;
flat out vec3 vLightUp;
flat out vec3 vSun;
#endif
#if TEXTURED
out vec2 vUv;
#endif
#if SHADOWED
uniform mat4 uShadowMatrix;
uniform mat3 uShadowNormal;
uniform vec3 uSunBlocked;
out vec3 vShadow;
#if FACETED
flat out vec3 vBlocked;
#else
out vec3 vShadowNormal;
flat out vec3 vSunBlocked;
#endif
#endif
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vec3 normal = mat3(aNormalX.xyz, aNormalY.xyz, aNormalZ.xyz) * aNormal;
    vec3 color = aColor.rgb;
    vAlpha = aColor.a;
#if TEXTURED
    vUv = aUv;
#endif
#if SHADOWED
    vShadow = (uShadowMatrix * world).xyz;
#endif
#if FACETED
    // The same light as below, for the whole face at once.
    vec3 n = normalize(normal);
    float diffuse = max(dot(n, uToLight), 0.0);
    vLight = color * (uAmbientBase + aNormalX.w) + color * uAmbientUp * n.y +
             diffuse * (color * uSunInShadow);
#if SHADOWED
    vShadow += uShadowNormal * n;
    vBlocked = diffuse * (color * uSunBlocked);
#endif
#else
    vNormal = normal;
    // The emissive term is light of the surface's own colour.
    vLightBase = color * (uAmbientBase + aNormalX.w);
    vLightUp = color * uAmbientUp;
    vSun = color * uSunInShadow;
#if SHADOWED
    vShadowNormal = uShadowNormal * normal;
    vSunBlocked = color * uSunBlocked;
#endif
#endif
    gl_Position = uViewProjection * world;
}
)";

// The shadow map holds the view's box (uShadowBounds, uShadowDepthLimit), the moving casters
// drawn into it with the still ones.
inline constexpr const char* kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;
flat in float vAlpha;
#if FACETED
flat in vec3 vLight;
#else
in vec3 vNormal;
flat in vec3 vLightBase;
flat in vec3 vLightUp;
flat in vec3 vSun;
uniform vec3 uToLight;
#endif
layout(location = 0) out vec4 fragColor;
#if TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#if SHADOWED
in vec3 vShadow;
#if FACETED
flat in vec3 vBlocked;
#else
in vec3 vShadowNormal;
flat in vec3 vSunBlocked;
#endif
uniform sampler2DShadow uShadowMap;
uniform vec4 uShadowBounds;
uniform float uShadowDepthLimit;

// 1 where the sun reaches the point of the map p, 0 in shadow.
float sunlight(vec3 p) {
    if (p.x < uShadowBounds.x || p.x > uShadowBounds.z || p.y < uShadowBounds.y ||
        p.y > uShadowBounds.w || p.z > uShadowDepthLimit) return 1.0;
    // One filtered lookup blends the four nearest texels' tests into a soft edge.
    return texture(uShadowMap, p);
}
#endif

void main() {
#if FACETED
    vec3 color = vLight;
#if SHADOWED
    // Looking the shadow up a little off the surface keeps a surface from shadowing itself.
    color += vBlocked * sunlight(vShadow);
#endif
#else
    float unit = inversesqrt(dot(vNormal, vNormal));
    float diffuse = max(dot(vNormal, uToLight) * unit, 0.0);
    vec3 color = vLightBase + vLightUp * (vNormal.y * unit);
#if SHADOWED
    color += diffuse * (vSun + vSunBlocked * sunlight(vShadow + vShadowNormal * unit));
#else
    color += diffuse * vSun;
#endif
#endif
#if TEXTURED
    vec4 texel = texture(uTexture, vUv);
    fragColor = vec4(texel.rgb * color, texel.a * vAlpha);
#else
    fragColor = vec4(color, vAlpha);
#endif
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

// The sky's colour by height comes from its gradient (uploadSkyGradient), kept by the fourth
// root of the height: in that, both of its halves are smooth curves, so that the nearest texel
// is within a step of the picture's colours, for a fraction of the work of the powers that
// make them.
inline constexpr const char* kSkyFragment = R"(
precision highp float;
in vec3 vDirection;
uniform sampler2D uGradient;
layout(location = 0) out vec4 fragColor;
void main() {
    float y = vDirection.y * inversesqrt(dot(vDirection, vDirection));
    float root = sqrt(sqrt(abs(y)));
    fragColor = texture(uGradient, vec2(0.5 + 0.5 * (y < 0.0 ? -root : root), 0.5));
}
)";

}  // namespace velmoro::engine
