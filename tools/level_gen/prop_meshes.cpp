// Builds the props' triangles and writes them through tinygltf.
//
// Every shape is symmetric about x = 0, so the loader's mirroring of glTF's right-handed x into
// the game's left-handed world leaves it as designed.
#include "tools/level_gen/prop_meshes.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "engine/math/vector.h"

namespace velmoro::tools {
namespace {

using engine::Vec3;

// Each prop is built as a Shape, whose positions and normals run in parallel and are joined into
// triangles by indices; flat parts come from quads and triangles, the round cone parts from
// frustumSide. Winding is decided in one place, indexedTriangle, from the vertex normals, so
// builders may list corners in either direction but must pass a normal on the visible side.
// writePropMeshes sets up a model with one buffer and one scene, then addShape appends each shape
// to it through addView and addVec3Accessor. These refer to one another by list index, so an entry
// is pushed before its index is taken.
struct Shape {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<std::uint32_t> indices;

    // Pushes to both lists together, which keeps them the same length, and returns the index for
    // indexedTriangle. The normal may have any length except zero.
    std::uint32_t vertex(const Vec3& p, const Vec3& n) {
        positions.push_back(p);
        normals.push_back(glm::normalize(n));
        return static_cast<std::uint32_t>(positions.size() - 1);
    }
    // A triangle of existing vertices, put in glTF's counter-clockwise order as seen from the
    // side its vertex normals point to.
    void indexedTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const Vec3 outward = normals[a] + normals[b] + normals[c];
        const Vec3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        // Swapping two corners reverses the winding. In groundRect, with x0 < x1 and z0 < z1, the
        // corners as listed give a face vector along -y against an upward normal, so both halves
        // are swapped here.
        if (glm::dot(face, outward) < 0.0f) std::swap(b, c);
        for (const std::uint32_t v : {a, b, c}) indices.push_back(v);
    }
    // A flat triangle facing `outward`.
    void triangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& outward) {
        // Three new vertices per triangle, shared with no neighbour, keep the shading flat and the
        // edges sharp.
        indexedTriangle(vertex(a, outward), vertex(b, outward), vertex(c, outward));
    }
    // The corners must follow the outline in order, since the quad is split along a to c; a
    // crossed order would give overlapping triangles.
    void quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& outward) {
        triangle(a, b, c, outward);
        triangle(a, c, d, outward);
    }
    // A flat rectangle on the ground plane (y = 0), facing up.
    void groundRect(float x0, float z0, float x1, float z1) {
        quad({x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, engine::kVec3Up);
    }
};

// Covers the full outline of finishSlot, x from -1.5 to 1.5 and z from -2.7 to 2.7, in the same
// plane but as a mesh of its own.
Shape finishSlotFill() {
    Shape s{kFinishSlotFillMesh, {}, {}, {}};
    s.groundRect(-kSlotWidth / 2, -kSlotLength / 2, kSlotWidth / 2, kSlotLength / 2);
    return s;
}

// Both long sides and the far end, open toward -z where the car comes in, and a chevron in the
// middle pointing in.
Shape finishSlot() {
    Shape s{kFinishSlotMesh, {}, {}, {}};
    const float w = kSlotWidth / 2;
    const float l = kSlotLength / 2;
    const float line = 0.16f;
    s.groundRect(-w, -l, -w + line, l);
    s.groundRect(w - line, -l, w, l);
    // Runs only between the side lines, x from -1.34 to 1.34, so the coplanar rectangles meet
    // without overlapping.
    s.groundRect(-w + line, l - line, w - line, l);
    const float tip = 0.9f;
    const float arm = 1.0f;
    const float thick = 0.35f;
    const Vec3 up = engine::kVec3Up;
    // Each arm runs back at 45 degrees from the tip at z = 0.9 to x = -1 or 1, where it spans z
    // from -0.45 to -0.1; thick is measured along z, not across the arm.
    s.quad({0, 0, tip}, {0, 0, tip - thick}, {-arm, 0, tip - arm - thick}, {-arm, 0, tip - arm},
           up);
    s.quad({0, 0, tip}, {arm, 0, tip - arm}, {arm, 0, tip - arm - thick}, {0, 0, tip - thick}, up);
    return s;
}

// A square pyramid pointing down with a square shaft on top: 1.3 m tall, tip at the origin.
Shape finishArrow() {
    Shape s{kFinishArrowMesh, {}, {}, {}};
    const Vec3 tip{0, 0, 0};
    const float head = 0.5f;
    const float headTop = 0.65f;
    const float shaft = 0.2f;
    const float top = 1.3f;
    const Vec3 c[4] = {{-head, headTop, -head},
                       {head, headTop, -head},
                       {head, headTop, head},
                       {-head, headTop, head}};
    for (int i = 0; i < 4; ++i) {
        const Vec3& a = c[i];
        const Vec3& b = c[(i + 1) % 4];
        const Vec3 mid = (a + b) * 0.5f;
        // The sides narrow toward the tip below, so their normals lean down: the first edge has
        // mid (0, 0.65, -0.5) and gives (0, -0.26, -0.5) before normalizing.
        const Vec3 outward = glm::normalize(Vec3(mid.x, -0.4f * headTop, mid.z));
        s.triangle(tip, a, b, outward);
    }
    // Closes the head from above, and also the open lower end of the shaft, which gets no bottom
    // of its own.
    s.quad(c[0], c[1], c[2], c[3], engine::kVec3Up);
    const Vec3 lo[4] = {{-shaft, headTop, -shaft},
                        {shaft, headTop, -shaft},
                        {shaft, headTop, shaft},
                        {-shaft, headTop, shaft}};
    for (int i = 0; i < 4; ++i) {
        const Vec3& a = lo[i];
        const Vec3& b = lo[(i + 1) % 4];
        const Vec3 outward = glm::normalize(Vec3(a.x + b.x, 0, a.z + b.z));
        s.quad(a, b, b + Vec3(0, top - headTop, 0), a + Vec3(0, top - headTop, 0), outward);
    }
    s.quad(lo[0] + Vec3(0, top - headTop, 0), lo[1] + Vec3(0, top - headTop, 0),
           lo[2] + Vec3(0, top - headTop, 0), lo[3] + Vec3(0, top - headTop, 0), engine::kVec3Up);
    return s;
}

// The side of a cone frustum between two heights, smooth around.
void frustumSide(Shape& s, float r0, float y0, float r1, float y1, int segments) {
    // Upward lean of the normal for a radial part of 1. The cone narrows by 0.155 over a height of
    // 0.705, which gives about 0.22; equal heights would divide by zero.
    const float slope = (r0 - r1) / (y1 - y0);
    // The shape may already hold vertices, so the indices below count from here.
    const auto first = static_cast<std::uint32_t>(s.positions.size());
    // One column more than there are segments: the last repeats the first position and closes the
    // ring without wrapping indices. With 20 segments this makes 42 vertices and 40 triangles.
    for (int i = 0; i <= segments; ++i) {
        const float a =
            2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        const Vec3 around{std::sin(a), 0.0f, std::cos(a)};
        const Vec3 normal = around + Vec3(0, slope, 0);
        s.vertex(around * r0 + Vec3(0, y0, 0), normal);
        s.vertex(around * r1 + Vec3(0, y1, 0), normal);
    }
    for (int i = 0; i < segments; ++i) {
        const std::uint32_t lo = first + static_cast<std::uint32_t>(2 * i);
        const std::uint32_t hi = lo + 1;
        const std::uint32_t nextLo = lo + 2;
        const std::uint32_t nextHi = lo + 3;
        s.indexedTriangle(lo, hi, nextLo);
        s.indexedTriangle(nextLo, hi, nextHi);
    }
}

constexpr int kConeSegments = 20;
constexpr float kConeBase = -kConeHeight / 2;
constexpr float kConeFoot = kConeBase + 0.045f;  // top of the square foot
constexpr float kConeBottomRadius = 0.19f;
constexpr float kConeTopRadius = 0.035f;

// Follows the same straight line between the two radii that frustumSide draws for the cone. At y =
// -0.06 the fraction is 0.27 / 0.705, about 0.383, and the radius about 0.131; heights outside the
// cone are not clamped.
float coneRadiusAt(float y) {
    const float f = (y - kConeFoot) / (kConeHeight / 2 - kConeFoot);
    return kConeBottomRadius + (kConeTopRadius - kConeBottomRadius) * f;
}

Shape trafficCone() {
    Shape s{kConeMesh, {}, {}, {}};
    frustumSide(s, kConeBottomRadius, kConeFoot, kConeTopRadius, kConeHeight / 2, kConeSegments);
    const float top = kConeHeight / 2;
    const float r = kConeTopRadius;
    // This square's sides touch the top ring, so it covers the round opening completely.
    s.quad({-r, top, -r}, {r, top, -r}, {r, top, r}, {-r, top, r}, engine::kVec3Up);
    const float f = 0.23f;
    const Vec3 footCorners[4] = {
        {-f, kConeFoot, -f}, {f, kConeFoot, -f}, {f, kConeFoot, f}, {-f, kConeFoot, f}};
    s.quad(footCorners[0], footCorners[1], footCorners[2], footCorners[3], engine::kVec3Up);
    for (int i = 0; i < 4; ++i) {
        const Vec3& a = footCorners[i];
        const Vec3& b = footCorners[(i + 1) % 4];
        const Vec3 outward = glm::normalize(Vec3(a.x + b.x, 0, a.z + b.z));
        // The foot's sides drop 0.045 m to kConeBase; no face is made for the underside.
        const Vec3 down{0, kConeBase - kConeFoot, 0};
        s.quad(a, b, b + down, a + down, outward);
    }
    return s;
}

// Uses the cone's segment count, so its corners stand at the same angles as the cone's and the gap
// stays even all round.
Shape coneBand() {
    Shape s{kConeBandMesh, {}, {}, {}};
    const float y0 = -0.06f;
    const float y1 = 0.07f;
    const float lift = 0.004f;  // just outside the cone, so that it shows over it
    frustumSide(s, coneRadiusAt(y0) + lift, y0, coneRadiusAt(y1) + lift, y1, kConeSegments);
    return s;
}

// The shaft meets the wider head at z = 0.1, and the whole arrow spans z from -0.8 to 0.8.
Shape routeArrow() {
    Shape s{kRouteArrowMesh, {}, {}, {}};
    s.groundRect(-0.17f, -0.8f, 0.17f, 0.1f);
    s.triangle({-0.5f, 0, 0.1f}, {0.5f, 0, 0.1f}, {0, 0, 0.8f}, engine::kVec3Up);
    return s;
}

// Appends bytes to the one buffer, 4-byte aligned, and returns the view's index.
int addView(tinygltf::Model& model, const void* data, std::size_t size, int target) {
    std::vector<unsigned char>& bytes = model.buffers[0].data;
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    // Taken after the padding and before the insert, so that it marks where this view's data
    // begins.
    view.byteOffset = bytes.size();
    view.byteLength = size;
    view.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + size);
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size() - 1);
}

// Flattens the vectors into tightly packed floats, which addView copies into the buffer. Bounds
// are asked for positions, where glTF requires them, and need at least one value.
int addVec3Accessor(tinygltf::Model& model, const std::vector<Vec3>& values, bool hasBounds) {
    std::vector<float> flat;
    for (const Vec3& v : values) flat.insert(flat.end(), {v.x, v.y, v.z});
    tinygltf::Accessor accessor;
    accessor.bufferView =
        addView(model, flat.data(), flat.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    accessor.type = TINYGLTF_TYPE_VEC3;
    accessor.count = values.size();
    if (hasBounds) {
        Vec3 lo = values.front();
        Vec3 hi = values.front();
        for (const Vec3& v : values) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        accessor.minValues = {lo.x, lo.y, lo.z};
        accessor.maxValues = {hi.x, hi.y, hi.z};
    }
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size() - 1);
}

// Adds three accessors, then a mesh and a node of the same name. Indices start at zero for each
// shape because each primitive has its own vertex accessors.
void addShape(tinygltf::Model& model, const Shape& shape) {
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.attributes["POSITION"] = addVec3Accessor(model, shape.positions, true);
    primitive.attributes["NORMAL"] = addVec3Accessor(model, shape.normals, false);
    tinygltf::Accessor indices;
    indices.bufferView =
        addView(model, shape.indices.data(), shape.indices.size() * sizeof(std::uint32_t),
                TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    indices.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    indices.type = TINYGLTF_TYPE_SCALAR;
    indices.count = shape.indices.size();
    model.accessors.push_back(indices);
    primitive.indices = static_cast<int>(model.accessors.size() - 1);

    tinygltf::Mesh mesh;
    mesh.name = shape.name;
    mesh.primitives.push_back(primitive);
    model.meshes.push_back(mesh);
    tinygltf::Node node;
    node.name = shape.name;
    node.mesh = static_cast<int>(model.meshes.size() - 1);
    model.nodes.push_back(node);
    // Only nodes listed in the scene, or below one that is, belong to it.
    model.scenes[0].nodes.push_back(static_cast<int>(model.nodes.size() - 1));
}

}  // namespace

void writePropMeshes(const std::filesystem::path& file) {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "velmoro level_gen";
    // addView writes to buffers[0] and addShape to scenes[0], so both must exist before the loop.
    model.buffers.emplace_back();
    model.scenes.emplace_back();
    model.defaultScene = 0;
    for (const Shape& shape :
         {finishSlot(), finishSlotFill(), finishArrow(), trafficCone(), coneBand(), routeArrow()}) {
        addShape(model, shape);
    }
    tinygltf::TinyGLTF writer;
    // The flags embed images and buffers, indent the JSON and choose text over binary glTF, so no
    // separate buffer file is written.
    if (!writer.WriteGltfSceneToFile(&model, file.string(), true, true, true, false)) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace velmoro::tools
