// The built-in shapes: closed, outward-facing surfaces of the advertised size.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/math/scalar.h"
#include "engine/mesh/mesh_data.h"

namespace velmoro::engine {
namespace {

struct ShapeCase {
    const char* label;
    std::function<MeshHandle()> make;
    const char* name;
    Vec3 boundsMin;
    Vec3 boundsMax;
    std::size_t indexCount;
    float area;    // m², the smooth shape's; facets make it a little smaller
    float volume;  // m³; 0 for an open surface
};

void PrintTo(const ShapeCase& shape, std::ostream* out) {
    *out << shape.label;
}

// Outward area vector of a triangle (our winding: counter-clockwise seen from outside).
Vec3 outwardArea(const MeshData& m, std::size_t t) {
    const Vec3& a = m.positions[m.indices[t]];
    const Vec3& b = m.positions[m.indices[t + 1]];
    const Vec3& c = m.positions[m.indices[t + 2]];
    return glm::cross(c - a, b - a) * 0.5f;
}

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, IsAClosedOutwardSurfaceOfItsSize) {
    const ShapeCase& shape = GetParam();
    const MeshHandle mesh = shape.make();
    ASSERT_NE(mesh, nullptr);
    const MeshData& m = *mesh;
    EXPECT_EQ(m.name, shape.name);
    EXPECT_EQ(m.libraryName, shape.name);
    EXPECT_EQ(m.indices.size(), shape.indexCount);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(m.boundsMin[axis], shape.boundsMin[axis], 1e-5f) << "axis " << axis;
        EXPECT_NEAR(m.boundsMax[axis], shape.boundsMax[axis], 1e-5f) << "axis " << axis;
    }
    for (const Vec3& n : m.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
    for (const Vec2& uv : m.uvs) {
        EXPECT_TRUE(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f);
    }

    float area = 0.0f;
    float volume = 0.0f;
    Vec3 areaSum(0.0f);
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        for (std::size_t k = 0; k < 3; ++k) ASSERT_LT(m.indices[t + k], m.positions.size());
        const Vec3 face = outwardArea(m, t);
        ASSERT_GT(glm::length(face), 1e-7f) << "triangle " << t / 3 << " has no area";
        // Each corner's normal leans the same way as the face it belongs to.
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_GT(glm::dot(face, m.normals[m.indices[t + k]]), 0.0f) << "triangle " << t / 3;
        }
        area += glm::length(face);
        areaSum += face;
        volume += glm::dot(m.positions[m.indices[t]], face) * 2.0f / 6.0f;
    }
    EXPECT_NEAR(area, shape.area, shape.area * 0.03f);
    // A closed surface's outward area vectors cancel, and its enclosed volume is positive only
    // when every face points out.
    EXPECT_NEAR(volume, shape.volume, shape.volume * 0.03f + 1e-6f);
    if (shape.volume > 0.0f) {
        EXPECT_LT(glm::length(areaSum), 1e-4f);
    }
    // A shadow stand-in is coarser and fills the same box.
    if (m.shadowProxy) {
        EXPECT_LT(m.shadowProxy->triangleCount(), m.triangleCount());
        EXPECT_TRUE(
            glm::all(glm::lessThan(glm::abs(m.shadowProxy->boundsMin - m.boundsMin), Vec3(1e-5f))));
        EXPECT_TRUE(
            glm::all(glm::lessThan(glm::abs(m.shadowProxy->boundsMax - m.boundsMax), Vec3(1e-5f))));
    }
}

constexpr float kRounded = 0.1f;
const float kRoundedArea =
    6 * 0.64f + 12 * 0.8f * kPi * kRounded / 2 + 4 * kPi * kRounded * kRounded;
const float kRoundedVolume = 0.512f + 6 * 0.64f * kRounded + 3 * 0.8f * kPi * kRounded * kRounded +
                             4.0f / 3.0f * kPi * kRounded * kRounded * kRounded;

INSTANTIATE_TEST_SUITE_P(
    BuiltIns, ShapeTest,
    ::testing::Values(
        ShapeCase{"Cube", makeCube, "Cube", Vec3(-0.5f), Vec3(0.5f), 36, 6.0f, 1.0f},
        // An open square: no volume.
        ShapeCase{
            "Plane", makePlane, "Plane", {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, 6, 1.0f, 0.0f},
        // Sides 24 quads, caps 24 triangles each.
        ShapeCase{"Cylinder", [] { return makeCylinder(); }, "Cylinder", Vec3(-0.5f), Vec3(0.5f),
                  288, 1.5f * kPi, kPi / 4.0f},
        // Bottom, back and slope quads and two side triangles.
        ShapeCase{"Wedge", makeWedge, "Wedge", Vec3(-0.5f), Vec3(0.5f), 24, 3.0f + std::sqrt(2.0f),
                  0.5f},
        // The pole rows have one triangle per segment.
        ShapeCase{"Sphere", [] { return makeSphere(); }, "Sphere", Vec3(-0.5f), Vec3(0.5f), 2160,
                  kPi, kPi / 6.0f},
        ShapeCase{"RoundedBox", [] { return makeRoundedBox(); }, "RoundedBox", Vec3(-0.5f),
                  Vec3(0.5f), 6 * 9 * 9 * 6, kRoundedArea, kRoundedVolume}),
    [](const ::testing::TestParamInfo<ShapeCase>& param) {
        return std::string(param.param.label);
    });

TEST(MeshDataTest, DetailBelowAMinimumIsRaisedToIt) {
    const struct {
        const char* label;
        MeshHandle asked;
        MeshHandle minimum;
    } cases[] = {
        {"cylinder of 1 segment", makeCylinder(1), makeCylinder(3)},
        {"sphere of no rings or segments", makeSphere(0, 0), makeSphere(2, 3)},
        {"rounded box of radius 2 in no steps", makeRoundedBox(2.0f, 0), makeRoundedBox(0.49f, 1)},
        {"rounded box of radius 0", makeRoundedBox(0.0f, 2), makeRoundedBox(0.01f, 2)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.asked->positions, c.minimum->positions) << c.label;
        EXPECT_EQ(c.asked->indices, c.minimum->indices) << c.label;
    }
}

TEST(MeshDataTest, BoundsFollowThePositions) {
    MeshData m;
    m.computeBounds();
    EXPECT_EQ(m.boundsMin, Vec3(0.0f));
    EXPECT_EQ(m.boundsMax, Vec3(0.0f));
    m.positions = {{1, -2, 3}, {-4, 5, 0}, {2, 2, 2}};
    m.computeBounds();
    EXPECT_EQ(m.boundsMin, Vec3(-4, -2, 0));
    EXPECT_EQ(m.boundsMax, Vec3(2, 5, 3));
}

}  // namespace
}  // namespace velmoro::engine
