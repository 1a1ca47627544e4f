// The built-in shapes, built face by face so that every triangle winds counter-clockwise as seen
// from outside.
#include "engine/mesh/mesh_data.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/math/scalar.h"

namespace velmoro::engine {
namespace {

struct Vertex {
    Vec3 position;
    Vec3 normal;
};

// Collects vertices and triangles of one shape.
class ShapeBuilder {
  public:
    explicit ShapeBuilder(std::string name) { mesh_->name = mesh_->libraryName = std::move(name); }

    std::uint32_t vertex(const Vec3& position, const Vec3& normal, const Vec2& uv) {
        mesh_->positions.push_back(position);
        mesh_->normals.push_back(normal);
        mesh_->uvs.push_back(uv);
        return static_cast<std::uint32_t>(mesh_->positions.size() - 1);
    }
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        mesh_->indices.insert(mesh_->indices.end(), {a, b, c});
    }
    // A flat quad around centre; right and up are its full edges as a viewer outside sees them.
    void quad(const Vec3& centre, const Vec3& right, const Vec3& up, const Vec3& normal) {
        const Vec3 r = right * 0.5f;
        const Vec3 u = up * 0.5f;
        const auto a = vertex(centre - r - u, normal, {0.0f, 0.0f});
        const auto b = vertex(centre + r - u, normal, {1.0f, 0.0f});
        const auto c = vertex(centre + r + u, normal, {1.0f, 1.0f});
        const auto d = vertex(centre - r + u, normal, {0.0f, 1.0f});
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // A grid over one face of the unit cube: point = normal / 2 + right * s + up * t for every s
    // and t in coords (-0.5 .. 0.5), moved onto the surface by place.
    void faceGrid(const Vec3& normal, const Vec3& up, const std::vector<float>& coords,
                  const std::function<Vertex(const Vec3&)>& place) {
        const Vec3 right = glm::cross(normal, up);
        const auto n = static_cast<std::uint32_t>(coords.size());
        const auto first = static_cast<std::uint32_t>(mesh_->positions.size());
        for (std::uint32_t j = 0; j < n; ++j) {
            for (std::uint32_t i = 0; i < n; ++i) {
                const Vertex v = place(normal * 0.5f + right * coords[i] + up * coords[j]);
                vertex(v.position, v.normal, {coords[i] + 0.5f, coords[j] + 0.5f});
            }
        }
        for (std::uint32_t j = 0; j + 1 < n; ++j) {
            for (std::uint32_t i = 0; i + 1 < n; ++i) {
                const std::uint32_t a = first + j * n + i;
                triangle(a, a + 1, a + n + 1);
                triangle(a, a + n + 1, a + n);
            }
        }
    }
    MeshHandle finish(MeshHandle shadowProxy = nullptr) {
        mesh_->computeBounds();
        mesh_->shadowProxy = std::move(shadowProxy);
        return mesh_;
    }

  private:
    std::shared_ptr<MeshData> mesh_ = std::make_shared<MeshData>();
};

struct Face {
    Vec3 normal;
    Vec3 up;
};
constexpr Face kCubeFaces[] = {
    {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}},
    {{1, 0, 0}, {0, 1, 0}},  {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, -1}},
};

// The detail of shadow stand-ins: enough for a soft shadow's outline.
constexpr int kShadowSegments = 12;
constexpr int kShadowRings = 8;

// A ring of unit directions in the x-z plane, going right as seen from outside (counter-
// clockwise seen from above), from +z back to +z.
Vec3 ringDirection(int index, int segments) {
    const float angle = -2.0f * kPi * static_cast<float>(index) / static_cast<float>(segments);
    return {std::sin(angle), 0.0f, std::cos(angle)};
}

}  // namespace

void MeshData::computeBounds() {
    if (positions.empty()) {
        boundsMin = boundsMax = Vec3(0.0f);
        return;
    }
    boundsMin = boundsMax = positions.front();
    for (const Vec3& p : positions) {
        boundsMin = glm::min(boundsMin, p);
        boundsMax = glm::max(boundsMax, p);
    }
}

MeshHandle makeCube() {
    ShapeBuilder shape("Cube");
    for (const Face& face : kCubeFaces) {
        shape.quad(face.normal * 0.5f, glm::cross(face.normal, face.up), face.up, face.normal);
    }
    return shape.finish();
}

MeshHandle makePlane() {
    ShapeBuilder shape("Plane");
    shape.quad(kVec3Zero, kVec3Right, kVec3Forward, kVec3Up);
    return shape.finish();
}

MeshHandle makeCylinder(int segments) {
    segments = std::max(segments, 3);
    ShapeBuilder shape("Cylinder");
    for (int i = 0; i <= segments; ++i) {
        const Vec3 d = ringDirection(i, segments);
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        shape.vertex(d * 0.5f + Vec3(0.0f, -0.5f, 0.0f), d, {u, 0.0f});
        shape.vertex(d * 0.5f + Vec3(0.0f, 0.5f, 0.0f), d, {u, 1.0f});
    }
    for (int i = 0; i < segments; ++i) {
        const auto bottom = static_cast<std::uint32_t>(2 * i);
        shape.triangle(bottom, bottom + 2, bottom + 3);
        shape.triangle(bottom, bottom + 3, bottom + 1);
    }
    for (const float y : {0.5f, -0.5f}) {
        const Vec3 normal(0.0f, y * 2.0f, 0.0f);
        const auto centre = shape.vertex({0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
        for (int i = 0; i <= segments; ++i) {
            const Vec3 d = ringDirection(i, segments);
            shape.vertex(d * 0.5f + Vec3(0.0f, y, 0.0f), normal,
                         {0.5f + d.x * 0.5f, 0.5f + d.z * 0.5f});
        }
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            // The ring runs counter-clockwise seen from above: the bottom takes it backwards.
            if (y > 0.0f) {
                shape.triangle(centre, centre + i + 1, centre + i + 2);
            } else {
                shape.triangle(centre, centre + i + 2, centre + i + 1);
            }
        }
    }
    return shape.finish(segments > kShadowSegments ? makeCylinder(kShadowSegments) : nullptr);
}

MeshHandle makeWedge() {
    ShapeBuilder shape("Wedge");
    shape.quad({0.0f, -0.5f, 0.0f}, kVec3Right, kVec3Back, kVec3Down);
    shape.quad({0.0f, 0.0f, 0.5f}, kVec3Left, kVec3Up, kVec3Forward);
    shape.quad(kVec3Zero, kVec3Right, {0.0f, 1.0f, 1.0f}, glm::normalize(Vec3(0.0f, 1.0f, -1.0f)));
    for (const float x : {0.5f, -0.5f}) {
        const Vec3 normal(x * 2.0f, 0.0f, 0.0f);
        const auto low = shape.vertex({x, -0.5f, -0.5f}, normal, {0.0f, 0.0f});
        const auto back = shape.vertex({x, -0.5f, 0.5f}, normal, {1.0f, 0.0f});
        const auto top = shape.vertex({x, 0.5f, 0.5f}, normal, {1.0f, 1.0f});
        // Seen from +x, +z is to the right; seen from -x it is to the left.
        if (x > 0.0f) {
            shape.triangle(low, back, top);
        } else {
            shape.triangle(low, top, back);
        }
    }
    return shape.finish();
}

MeshHandle makeSphere(int rings, int segments) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    ShapeBuilder shape("Sphere");
    const auto columns = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r <= rings; ++r) {
        const float polar = kPi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const Vec3 d = ringDirection(s, segments);
            const Vec3 normal(std::sin(polar) * d.x, std::cos(polar), std::sin(polar) * d.z);
            shape.vertex(normal * 0.5f, normal,
                         {static_cast<float>(s) / static_cast<float>(segments),
                          1.0f - static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r) {
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            const std::uint32_t upperLeft = r * columns + s;
            const std::uint32_t lowerLeft = upperLeft + columns;
            // The triangle that would touch a pole with two corners has no area: left out.
            if (r + 1 < static_cast<std::uint32_t>(rings)) {
                shape.triangle(lowerLeft, lowerLeft + 1, upperLeft + 1);
            }
            if (r > 0) shape.triangle(lowerLeft, upperLeft + 1, upperLeft);
        }
    }
    const bool isFine = rings > kShadowRings || segments > kShadowSegments;
    return shape.finish(
        isFine ? makeSphere(std::min(rings, kShadowRings), std::min(segments, kShadowSegments))
               : nullptr);
}

MeshHandle makeRoundedBox(float radius, int steps) {
    radius = std::clamp(radius, 0.01f, 0.49f);
    steps = std::max(steps, 1);
    const float inner = 0.5f - radius;
    // Grid lines so that the rounded bands are cut at equal angles: a surface point at angle a
    // from the face (45° at the cube's edge, 90° where the flat part starts) lies r·cot(a)
    // beyond the flat part.
    std::vector<float> coords;
    for (int k = 0; k <= steps; ++k) {
        const float angle =
            (45.0f + 45.0f * static_cast<float>(k) / static_cast<float>(steps)) * kDegToRad;
        coords.push_back(-(inner + radius * std::cos(angle) / std::sin(angle)));
    }
    for (int k = steps; k >= 0; --k) coords.push_back(-coords[static_cast<std::size_t>(k)]);

    ShapeBuilder shape("RoundedBox");
    const auto place = [inner, radius](const Vec3& onCube) {
        const Vec3 core = glm::clamp(onCube, Vec3(-inner), Vec3(inner));
        const Vec3 normal = glm::normalize(onCube - core);
        return Vertex{core + normal * radius, normal};
    };
    for (const Face& face : kCubeFaces) shape.faceGrid(face.normal, face.up, coords, place);
    return shape.finish(steps > 1 ? makeRoundedBox(radius, 1) : nullptr);
}

}  // namespace velmoro::engine
