// MeshLibrary: built-in names, glTF files, and the errors for names and files it refuses; mesh
// fields in scene data.
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../prefs/temp_dir.h"
#include "engine/core/errors.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/mesh/mesh_library.h"
#include "engine/scene/content_library.h"

namespace velmoro::engine {
namespace {

using ::testing::HasSubstr;

// One triangle: positions (0,0,0) (1,0,0) (0,1,0), uvs, indices 0 1 2, packed into one buffer.
std::vector<unsigned char> triangleBuffer() {
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float uvs[] = {0, 0, 1, 0, 0, 1};
    const std::uint16_t indices[] = {0, 1, 2};
    // The parts take 36, 24 and 6 bytes, 66 in all. triangleGltf() writes the same total and the
    // offsets 0, 36 and 60 into its JSON, so a change to one of these arrays must be made there
    // too.
    std::vector<unsigned char> bytes(sizeof(positions) + sizeof(uvs) + sizeof(indices));
    std::memcpy(bytes.data(), positions, sizeof(positions));
    std::memcpy(bytes.data() + 36, uvs, sizeof(uvs));
    std::memcpy(bytes.data() + 60, indices, sizeof(indices));
    return bytes;
}

// A glTF file drawing triangleBuffer() from `uri`, with the given index accessor count and the
// mesh named `meshName` (a second mesh "Second" follows it).
std::string triangleGltf(const std::string& uri, int indexCount = 3,
                         const std::string& meshName = "Ramp") {
    // Only the index accessor's count varies; the 6-byte view behind it does not. A count of 3
    // fits exactly, 4 would need 8 bytes, and 2 fits but leaves a triangle unfinished. "Second"
    // names no indices, which gives the tests an unindexed mesh from the same buffer.
    return R"({"asset": {"version": "2.0"},
      "buffers": [{"uri": ")" +
           uri + R"(", "byteLength": 66}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                      {"buffer": 0, "byteOffset": 36, "byteLength": 24},
                      {"buffer": 0, "byteOffset": 60, "byteLength": 6}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                    {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC2"},
                    {"bufferView": 2, "componentType": 5123, "count": )" +
           std::to_string(indexCount) + R"(, "type": "SCALAR"}],
      "meshes": [{"name": ")" +
           meshName +
           R"(", "primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "indices": 2}]},
                 {"name": "Second", "primitives": [{"attributes": {"POSITION": 0}}]}]})";
}

// Gives each test a fresh folder whose content/ subfolder is the library's root. The same triangle
// bytes lie inside content/ and beside it, so when the library refuses the outer copy, the reason
// is its place and not its bytes.
class MeshLibraryTest : public ::testing::Test {
  protected:
    MeshLibraryTest() {
        // An ofstream creates no folders, so this must come before the first file is written. The
        // streams below are temporaries that flush and close at the end of their statement, so the
        // files are complete before a test reads them.
        std::filesystem::create_directories(content() / "meshes");
        const auto bytes = triangleBuffer();
        std::ofstream(content() / "meshes" / "tri.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        std::ofstream(dir_ / "secret.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path content() const { return dir_ / "content"; }
    // Replaces a file that is already there. A missing folder is not reported here: the stream
    // just fails, and the test finds out later when the file can't be read.
    void write(const std::string& relative, const std::string& text) const {
        std::ofstream(content() / relative) << text;
    }
    // Returns the refusal's message, or an empty string when the mesh loads. The tests look for a
    // non-empty text in the result, so a name accepted by mistake fails them.
    std::string errorOf(const std::string& name) {
        try {
            library_.get(name);
        } catch (const SceneDataError& e) {
            return e.what();
        }
        return "";
    }

    // Must stay above library_, whose initializer uses it: members are built in the order they are
    // declared. The library is therefore constructed before the constructor body makes content/.
    TempDir dir_;
    MeshLibrary library_{dir_ / "content"};
};

TEST_F(MeshLibraryTest, BuiltInsAreSharedByName) {
    for (const char* name : {"Cube", "Plane", "Cylinder", "Wedge", "Sphere", "RoundedBox"}) {
        const MeshHandle mesh = library_.get(name);
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_EQ(mesh->name, name);
        // The second lookup must give the same handle, not another mesh with equal contents.
        EXPECT_EQ(library_.get(name), mesh) << name << " is loaded once";
    }
}

TEST_F(MeshLibraryTest, ReadsGltfIntoTheLeftHandedWorld) {
    write("meshes/ramp.gltf", triangleGltf("tri.bin"));
    const MeshHandle mesh = library_.get("meshes/ramp");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->name, "Ramp") << "the game reads the mesh's own name";
    EXPECT_EQ(mesh->libraryName, "meshes/ramp");
    // x is mirrored, v counts from the bottom of the image.
    EXPECT_THAT(mesh->positions,
                ::testing::ElementsAre(Vec3(0, 0, 0), Vec3(-1, 0, 0), Vec3(0, 1, 0)));
    // Each v becomes 1 - v and u stays: the file's (0, 0), (1, 0), (0, 1) turn into (0, 1), (1,
    // 1), (0, 0).
    EXPECT_THAT(mesh->uvs, ::testing::ElementsAre(Vec2(0, 1), Vec2(1, 1), Vec2(0, 0)));
    // The order is kept although mirroring x reverses the way the corners turn, because this world
    // winds its faces the other way. With a = (0, 0, 0), b = (-1, 0, 0) and c = (0, 1, 0), cross(c
    // - a, b - a) is (0, 0, 1), the normal expected below.
    EXPECT_THAT(mesh->indices, ::testing::ElementsAre(0, 1, 2));
    EXPECT_EQ(mesh->boundsMin, Vec3(-1, 0, 0));
    EXPECT_EQ(mesh->boundsMax, Vec3(0, 1, 0));
    // The file has no normals: the face's outward normal. glTF's counter-clockwise front (+z in
    // the file) stays the front after the mirror.
    for (const Vec3& n : mesh->normals) EXPECT_EQ(n, Vec3(0, 0, 1));

    // The part after # picks a mesh by its name in the file; without it, the lookups above and
    // below give the first mesh, "Ramp".
    const MeshHandle second = library_.get("meshes/ramp#Second");
    EXPECT_EQ(second->name, "Second");
    EXPECT_THAT(second->indices, ::testing::ElementsAre(0, 1, 2)) << "no indices: one per vertex";
    EXPECT_EQ(library_.get("meshes/ramp.gltf")->name, "Ramp") << "the extension may be written";
}

TEST_F(MeshLibraryTest, RefusesBadNamesAndFiles) {
    write("meshes/broken.gltf", "{ this is not json");
    // A buffer's uri is relative to its glTF file, so this one climbs from content/meshes to the
    // secret.bin the fixture wrote. That file exists and holds a good triangle, so the refusal has
    // to come from where it lies.
    write("meshes/escape.gltf", triangleGltf("../../secret.bin"));
    write("meshes/short.gltf", triangleGltf("tri.bin", 4));
    write("meshes/odd.gltf", triangleGltf("tri.bin", 2));
    // The link has a plain name inside meshes/, so the text of its path looks fine. Only following
    // the link shows that it leaves the content folder.
    std::filesystem::create_symlink(dir_ / "secret.bin", content() / "meshes" / "linked.bin");
    write("meshes/linked.gltf", triangleGltf("linked.bin"));
    // The uri fits this file's real folder, so its triangle could be read from there. The jump
    // link below must be refused for leading out, not for a missing buffer.
    std::ofstream(dir_ / "outside.gltf") << triangleGltf("content/meshes/tri.bin");
    // A good file, so that the 'meshes/ramp#Wheel' case gets as far as looking for the mesh name.
    write("meshes/ramp.gltf", triangleGltf("tri.bin"));
    std::filesystem::create_symlink(dir_ / "outside.gltf", content() / "meshes" / "jump.gltf");

    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"Cubee", "unknown mesh 'Cubee'"},
        {"", "unknown mesh ''"},
        {"meshes/../secret", "plain names under meshes/"},  // climbs out
        {"meshes//ramp", "plain names under meshes/"},      // empty part
        {"meshes/", "plain names under meshes/"},
        {"meshes/a\\..\\..\\b", "plain names under meshes/"},  // backslashes
        {"meshes/missing", "no file content/meshes/missing.gltf or .glb"},
        {"meshes/broken", "content/meshes/broken.gltf: not a valid glTF 2.0 file"},
        {"meshes/escape", "outside the content folder"},  // its buffer climbs out
        {"meshes/linked", "outside the content folder"},  // its buffer is a link out
        {"meshes/jump", "outside the content folder"},    // the file is a link out
        {"meshes/short", "reads past the end of its buffer view"},
        {"meshes/odd", "not a multiple of 3"},
        {"meshes/ramp#Wheel", "content/meshes/ramp.gltf: no mesh named 'Wheel'"},
    };
    // One library serves all the cases in turn, so a refusal must not spoil the lookups after it.
    for (const auto& c : cases) {
        EXPECT_THAT(errorOf(c.name), HasSubstr(c.message)) << "mesh '" << c.name << "'";
    }
}

TEST_F(MeshLibraryTest, CatchesIndicesPastTheLastVertex) {
    // Index 7 of a three-vertex mesh, in a buffer written for this case.
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::uint16_t indices[] = {0, 7, 2};
    std::ofstream out(content() / "meshes" / "wild.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(positions), sizeof(positions));
    out.write(reinterpret_cast<const char*>(indices), sizeof(indices));
    // Unlike the fixture's temporaries, this stream lives to the end of the test. Without the
    // close, its bytes could still be in the stream's buffer when the library reads the file.
    out.close();
    // Everything but the value 7 is in order: three indices fill the 6-byte view and make one
    // whole triangle, and 36 + 6 is the 42 bytes declared.
    write("meshes/wild.gltf", R"({"asset": {"version": "2.0"},
      "buffers": [{"uri": "wild.bin", "byteLength": 42}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                      {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}]})");
    EXPECT_THAT(errorOf("meshes/wild"), HasSubstr("an index points past the last vertex"));
}

// Mesh fields read through the world's library, with messages naming file, object and field.
TEST_F(MeshLibraryTest, MeshFieldsInSceneData) {
    std::filesystem::create_directories(content() / "scenes");
    ComponentRegistry registry;
    registerMeshComponents(registry);
    ASSERT_NE(registry.find("MeshFilter"), nullptr);
    // Loads a one-object scene and returns the error text, "mesh <name>" or "no mesh". `mesh` is
    // pasted in as raw JSON, so a name must bring its own quotes, while null and 3 go in bare.
    const auto load = [&](const std::string& mesh, bool hasLibrary) -> std::string {
        write("scenes/s.json", R"({"name": "S", "index": 0, "objects": [
            {"name": "Box", "components": [{"type": "MeshFilter", "mesh": )" +
                                   mesh + "}]}]}");
        World world;
        world.log().setEchoToStderr(false);
        // The library has to be in place before the scene loads, since mesh names are looked up
        // during loadSceneNow(). This one belongs to the world and is separate from the fixture's
        // library_.
        if (hasLibrary) world.addSubsystem(std::make_unique<MeshLibrary>(content()));
        ContentLibrary scenes(content(), registry);
        world.setSceneSource(&scenes);
        try {
            world.loadSceneNow(0);
        } catch (const SceneDataError& e) {
            return e.what();
        }
        const MeshFilter* filter = world.find("Box")->getComponent<MeshFilter>();
        return filter->mesh ? "mesh " + filter->mesh->name : "no mesh";
    };
    EXPECT_EQ(load(R"("Cube")", true), "mesh Cube");
    EXPECT_EQ(load("null", true), "no mesh");
    EXPECT_THAT(load(R"("Cubee")", true),
                AllOf(HasSubstr("content/scenes/s.json: object 'Box'"), HasSubstr("mesh"),
                      HasSubstr("unknown mesh 'Cubee'")));
    EXPECT_THAT(load("3", true), HasSubstr("expected a mesh name"));
    EXPECT_THAT(load(R"("Cube")", false), HasSubstr("the world has no MeshLibrary"));
}

}  // namespace
}  // namespace velmoro::engine
