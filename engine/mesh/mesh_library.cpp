// Built-in shapes by name, and glTF meshes read through tinygltf with every file access kept
// inside the content folder and every accessor checked before it is read.
#include "engine/mesh/mesh_library.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <tiny_gltf.h>

#include "engine/core/errors.h"
#include "engine/mesh/content_file.h"

namespace velmoro::engine {
namespace {

// Turns a mesh name into a shared MeshData, by building a shape or reading a glTF file, and keeps
// the result so that a later request for the same name gets the same object. get looks in the
// cache, then in the table of shapes, and hands names with the file prefix to loadFile. loadFile
// checks the path, lets tinygltf parse through the GuardedFiles callbacks, picks one mesh and has
// appendPrimitive merge its triangle primitives, read through AccessorReader. Data that fails a
// check ends in SceneDataError, and a name is cached only once its mesh is complete.
const std::pair<const char*, MeshHandle (*)()> kBuiltIns[] = {
    {"Cube", [] { return makeCube(); }},         {"Plane", [] { return makePlane(); }},
    {"Cylinder", [] { return makeCylinder(); }}, {"Wedge", [] { return makeWedge(); }},
    {"Sphere", [] { return makeSphere(); }},     {"RoundedBox", [] { return makeRoundedBox(); }},
};

constexpr std::string_view kFilePrefix = "meshes/";

// tinygltf's file access, refused outside the content folder (a buffer's "../../x" included).
struct GuardedFiles {
    // Must already be canonical: liesInside resolves the file but compares root part by part as it
    // stands.
    std::filesystem::path root;
    // Set by exists and read by loadFile after a failed load, to name the culprit instead of
    // passing on tinygltf's own message.
    std::string refused;  // the last file asked for outside root

    // A file outside root is reported as not there. self is the GuardedFiles that loadFile
    // registers as user data.
    static bool exists(const std::string& file, void* self) {
        auto& files = *static_cast<GuardedFiles*>(self);
        if (!liesInside(files.root, file)) {
            files.refused = file;
            return false;
        }
        std::error_code error;
        // The error_code overload yields false on failure, so no filesystem exception has to pass
        // through tinygltf.
        return std::filesystem::is_regular_file(file, error);
    }
    // The path stays as it is, with no variables or '~' expanded, so the path that is checked is
    // also the one opened.
    static std::string expand(const std::string& file, void*) { return file; }
    // Checks the location again by itself, so it does not depend on exists having been called
    // first.
    static bool read(std::vector<unsigned char>* out, std::string* err, const std::string& file,
                     void* self) {
        if (!liesInside(static_cast<GuardedFiles*>(self)->root, file)) {
            *err += "'" + file + "' lies outside the content folder\n";
            return false;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            *err += "cannot read '" + file + "'\n";
            return false;
        }
        // Replaces whatever out held; an empty file gives an empty vector and still counts as
        // read.
        out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    static bool write(std::string* err, const std::string&, const std::vector<unsigned char>&,
                      void*) {
        *err += "writing is not allowed\n";
        return false;
    }
};

// Images in a mesh file are not used; skipping them also skips their decoding.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
    // Returning false would make tinygltf fail the whole load because of an image.
    return true;
}

// Reads accessors of one glTF file, failing with messages that name it.
class AccessorReader {
  public:
    AccessorReader(const tinygltf::Model& model, std::string label)
        : model_(model), label_(std::move(label)) {}

    // Never returns, so code after a failed check can rely on the condition it tested.
    [[noreturn]] void fail(const std::string& message) const {
        throw SceneDataError(label_ + ": " + message);
    }

    // The bytes of element i of accessor a are at base + i * stride, `size` long.
    struct View {
        // Includes the offsets of both the buffer view and the accessor. It points into the
        // model's buffer, so a View is usable only while the model lives, and with a count of 0 it
        // must not be read.
        const unsigned char* base;
        std::size_t stride;
        std::size_t count;
    };

    // A reference left out of a glTF file arrives as -1, which fails here like an index past the
    // end; what names the attribute in the message.
    const tinygltf::Accessor& accessor(int index, const char* what) const {
        if (index < 0 || static_cast<std::size_t>(index) >= model_.accessors.size()) {
            fail(std::string(what) + ": no accessor " + std::to_string(index));
        }
        return model_.accessors[static_cast<std::size_t>(index)];
    }

    // Does the bounds checking for vec3s, uvs and indices, which then read with plain pointer
    // arithmetic. componentSize comes from the caller and is not compared with the accessor here,
    // so callers must check the component type first.
    View view(int accessorIndex, int type, std::size_t componentSize, const char* what) const {
        const tinygltf::Accessor& a = accessor(accessorIndex, what);
        if (a.sparse.isSparse) fail(std::string(what) + ": sparse accessors are not supported");
        if (a.type != type) fail(std::string(what) + ": the accessor has the wrong element type");
        if (a.bufferView < 0 ||
            static_cast<std::size_t>(a.bufferView) >= model_.bufferViews.size()) {
            fail(std::string(what) + ": the accessor has no buffer view");
        }
        const tinygltf::BufferView& bv = model_.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (bv.buffer < 0 || static_cast<std::size_t>(bv.buffer) >= model_.buffers.size()) {
            fail(std::string(what) + ": the buffer view has no buffer");
        }
        const std::vector<unsigned char>& data =
            model_.buffers[static_cast<std::size_t>(bv.buffer)].data;
        // For example, a VEC3 of 4-byte floats takes 12 bytes.
        const std::size_t elementSize =
            componentSize * static_cast<std::size_t>(
                                tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(type)));
        // A byteStride of 0 means the elements are tightly packed.
        const std::size_t stride = bv.byteStride != 0 ? bv.byteStride : elementSize;
        // Every element must lie inside both the view and the buffer; the sums are checked one
        // at a time so that no huge count or offset can wrap around.
        const std::size_t viewEnd = bv.byteOffset + bv.byteLength;
        // viewEnd is smaller than byteOffset exactly when the unsigned sum wrapped around. The
        // last test keeps the subtraction for room from going below zero.
        if (stride < elementSize || viewEnd < bv.byteOffset || viewEnd > data.size() ||
            a.byteOffset > bv.byteLength) {
            fail(std::string(what) + ": the buffer view lies outside its buffer");
        }
        const std::size_t room = bv.byteLength - a.byteOffset;
        // The last element needs only its own size, not a full stride. With 44 bytes of room,
        // stride 16 and element size 12, (44 - 12) / 16 = 2, so count - 1 may be at most 2: three
        // elements fit, the last at bytes 32 to 44, and a fourth is refused. Testing room first
        // keeps room - elementSize from wrapping.
        if (a.count > 0 && (room < elementSize || (a.count - 1) > (room - elementSize) / stride)) {
            fail(std::string(what) + ": the accessor reads past the end of its buffer view");
        }
        return {data.data() + bv.byteOffset + a.byteOffset, stride, a.count};
    }

    std::vector<Vec3> vec3s(int accessorIndex, const char* what) const {
        requireFloat(accessorIndex, what);
        const View v = view(accessorIndex, TINYGLTF_TYPE_VEC3, sizeof(float), what);
        // view has already bounded count by the bytes present, so a made-up count cannot cause a
        // huge allocation here.
        std::vector<Vec3> out(v.count);
        for (std::size_t i = 0; i < v.count; ++i) {
            float xyz[3];
            // Copied rather than cast, because file offsets need not be aligned for float.
            std::memcpy(xyz, v.base + i * v.stride, sizeof(xyz));
            if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2])) {
                fail(std::string(what) + ": a value is not a finite number");
            }
            // Positions and normals both pass here, so they stay consistent. The triangle order
            // needs no swap: (0,0,0), (1,0,0), (0,1,0) faces +z in glTF, and after the mirror
            // cross(c - a, b - a) still gives +z.
            out[i] = {-xyz[0], xyz[1], xyz[2]};  // mirrored into the left-handed world
        }
        return out;
    }

    std::vector<Vec2> uvs(int accessorIndex) const {
        requireFloat(accessorIndex, "TEXCOORD_0");
        const View v = view(accessorIndex, TINYGLTF_TYPE_VEC2, sizeof(float), "TEXCOORD_0");
        std::vector<Vec2> out(v.count);
        for (std::size_t i = 0; i < v.count; ++i) {
            float uv[2];
            std::memcpy(uv, v.base + i * v.stride, sizeof(uv));
            if (!std::isfinite(uv[0]) || !std::isfinite(uv[1]))
                fail("TEXCOORD_0: a value is not a finite number");
            // A v of 0.25 becomes 0.75, matching MeshData, where (0, 0) is the bottom left.
            out[i] = {uv[0], 1.0f - uv[1]};  // glTF counts v from the top of the image
        }
        return out;
    }

    std::vector<std::uint32_t> indices(int accessorIndex) const {
        const int componentType = accessor(accessorIndex, "indices").componentType;
        std::size_t size = 0;
        if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) size = 1;
        if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) size = 2;
        if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) size = 4;
        // A size still at 0 means none of the three accepted component types matched.
        if (size == 0) fail("indices: must be unsigned bytes, shorts or ints");
        const View v = view(accessorIndex, TINYGLTF_TYPE_SCALAR, size, "indices");
        std::vector<std::uint32_t> out(v.count);
        for (std::size_t i = 0; i < v.count; ++i) {
            const unsigned char* p = v.base + i * v.stride;
            if (size == 1) {
                out[i] = *p;
            } else if (size == 2) {
                std::uint16_t s = 0;
                std::memcpy(&s, p, 2);
                out[i] = s;
            } else {
                std::memcpy(&out[i], p, 4);
            }
        }
        return out;
    }

  private:
    // view checks the element type but not the component type; without this test, integers would
    // be read as float bits.
    void requireFloat(int accessorIndex, const char* what) const {
        if (accessor(accessorIndex, what).componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) {
            fail(std::string(what) + ": must be floats");
        }
    }

    // Held by reference: the model must outlive the reader.
    const tinygltf::Model& model_;
    std::string label_;
};

// Gives -1 for an attribute the primitive lacks, which callers test before reading.
int attribute(const tinygltf::Primitive& primitive, const char* name) {
    auto it = primitive.attributes.find(name);
    return it == primitive.attributes.end() ? -1 : it->second;
}

// Appends one triangle primitive to mesh.
void appendPrimitive(MeshData& mesh, const tinygltf::Primitive& primitive,
                     const AccessorReader& read) {
    const int positionAccessor = attribute(primitive, "POSITION");
    if (positionAccessor < 0) read.fail("a primitive has no POSITION");
    const std::vector<Vec3> positions = read.vec3s(positionAccessor, "POSITION");
    std::vector<Vec3> normals;
    if (const int a = attribute(primitive, "NORMAL"); a >= 0) normals = read.vec3s(a, "NORMAL");
    std::vector<Vec2> uvs;
    if (const int a = attribute(primitive, "TEXCOORD_0"); a >= 0) uvs = read.uvs(a);
    // An empty list stands for a missing attribute and is filled in below; one that is present
    // must match the positions one to one.
    if ((!normals.empty() && normals.size() != positions.size()) ||
        (!uvs.empty() && uvs.size() != positions.size())) {
        read.fail("a primitive's attributes have different counts");
    }
    std::vector<std::uint32_t> indices;
    if (primitive.indices >= 0) {
        indices = read.indices(primitive.indices);
    } else {
        // Without an index list, each three consecutive vertices form a triangle, so the indices
        // are simply 0, 1, 2 and so on.
        indices.resize(positions.size());
        for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint32_t>(i);
    }
    if (indices.size() % 3 != 0)
        read.fail("a triangle primitive's index count is not a multiple of 3");
    // Has to come before the normals are computed, since that step looks up positions by these
    // indices.
    for (const std::uint32_t i : indices) {
        if (i >= positions.size()) read.fail("an index points past the last vertex");
    }

    // Indices count from 0 within their own primitive, so they are shifted by the vertices already
    // in the mesh: after a primitive of 24 vertices, index 0 of the next becomes 24. The limit
    // checked next keeps the shifted values within 32 bits.
    const auto first = static_cast<std::uint32_t>(mesh.positions.size());
    if (mesh.positions.size() + positions.size() > UINT32_MAX)
        read.fail("the mesh has too many vertices");
    mesh.positions.insert(mesh.positions.end(), positions.begin(), positions.end());
    if (normals.empty()) {
        // Smooth normals from the faces around each vertex (outward: cross(c - a, b - a)).
        normals.assign(positions.size(), Vec3(0.0f));
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            const Vec3& a = positions[indices[t]];
            const Vec3 face =
                glm::cross(positions[indices[t + 2]] - a, positions[indices[t + 1]] - a);
            // The cross product's length is twice the triangle's area and is not normalized here,
            // so larger faces weigh more in the sum.
            for (std::size_t k = 0; k < 3; ++k) normals[indices[t + k]] += face;
        }
    }
    // Runs for normals from the file as well as computed ones, to keep them at unit length. A
    // vertex that no triangle uses, or only triangles without area, has a zero sum and gets up
    // instead of a division by zero.
    for (const Vec3& n : normals) {
        const float length = glm::length(n);
        mesh.normals.push_back(length > 1e-12f ? n / length : kVec3Up);
    }
    // Keeps one uv per position even when primitives with and without texture coordinates are
    // merged into one mesh.
    if (uvs.empty()) uvs.assign(positions.size(), Vec2(0.0f));
    mesh.uvs.insert(mesh.uvs.end(), uvs.begin(), uvs.end());
    for (const std::uint32_t i : indices) mesh.indices.push_back(first + i);
}

}  // namespace

MeshLibrary::MeshLibrary(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}

// The cache key is the name exactly as asked for, so "meshes/car" and "meshes/car#Wheel" are
// separate entries. A failure throws before anything is stored, so the next request tries again.
MeshHandle MeshLibrary::get(std::string_view name) {
    if (auto it = meshes_.find(name); it != meshes_.end()) return it->second;
    MeshHandle mesh;
    for (const auto& [builtInName, make] : kBuiltIns) {
        if (name == builtInName) mesh = make();
    }
    if (!mesh) {
        if (!name.starts_with(kFilePrefix)) {
            throw SceneDataError("unknown mesh '" + std::string(name) +
                                 "' (built in: Cube, Plane, Cylinder, Wedge, Sphere, RoundedBox; "
                                 "from a file: meshes/<file>[#<mesh>])");
        }
        mesh = loadFile(name);
    }
    meshes_.emplace(std::string(name), mesh);
    return mesh;
}

MeshHandle MeshLibrary::loadFile(std::string_view name) {
    // "meshes/car#Wheel" splits into "meshes/car" and "Wheel". Without a '#', find gives npos and
    // substr takes the whole name.
    const std::size_t hash = name.find('#');
    const std::string_view filePart = name.substr(0, hash);
    const std::string meshName =
        hash == std::string_view::npos ? std::string() : std::string(name.substr(hash + 1));
    // Only the file part is checked; the part after '#' is never used as a path, just compared
    // with mesh names in the file.
    if (!isPlainContentName(filePart)) {
        throw SceneDataError(
            "mesh '" + std::string(name) +
            "': a mesh path is plain names under meshes/ (no '..', no absolute path)");
    }

    std::error_code error;
    GuardedFiles files{std::filesystem::weakly_canonical(contentDir_, error), {}};
    std::filesystem::path file = contentDir_ / std::filesystem::path(filePart);
    std::string missing = contentLabel(contentDir_, file);
    if (file.extension() != ".gltf" && file.extension() != ".glb") {
        // Appended rather than replaced, so a dot in the name survives: "meshes/car.v2" tries
        // car.v2.gltf and then car.v2.glb.
        file += ".gltf";
        missing = contentLabel(contentDir_, file) + " or .glb";
        if (!std::filesystem::exists(file, error)) file.replace_extension(".glb");
    }
    if (!std::filesystem::is_regular_file(file, error)) {
        throw SceneDataError("mesh '" + std::string(name) + "': no file " + missing);
    }
    const std::string label = contentLabel(contentDir_, file);
    // The name check looks only at the text; a plain name can still lead out of the folder through
    // a symbolic link.
    if (!liesInside(files.root, file)) {
        throw SceneDataError("mesh '" + std::string(name) + "': " + label +
                             " lies outside the content folder");
    }

    tinygltf::TinyGLTF loader;
    // The loader keeps the address of files, so files must live as long as the loader is used.
    loader.SetFsCallbacks({&GuardedFiles::exists, &GuardedFiles::expand, &GuardedFiles::read,
                           &GuardedFiles::write, &files});
    loader.SetImageLoader(&skipImage, nullptr);
    tinygltf::Model model;
    std::string err;
    std::string warn;
    const bool isLoaded = file.extension() == ".glb"
                              ? loader.LoadBinaryFromFile(&model, &err, &warn, file.string())
                              : loader.LoadASCIIFromFile(&model, &err, &warn, file.string());
    // A refusal matters only if the load failed, and it is tested first because it says more than
    // the general message below.
    if (!isLoaded && !files.refused.empty()) {
        throw SceneDataError(label + ": '" + files.refused + "' lies outside the content folder");
    }
    if (!isLoaded) {
        while (!err.empty() && err.back() == '\n') err.pop_back();
        throw SceneDataError(label +
                             ": not a valid glTF 2.0 file: " + (err.empty() ? "unreadable" : err));
    }

    const tinygltf::Mesh* source = nullptr;
    for (const tinygltf::Mesh& m : model.meshes) {
        // With no mesh name the first mesh is taken; among meshes of the same name the first one
        // wins.
        if (meshName.empty() || m.name == meshName) {
            source = &m;
            break;
        }
    }
    if (source == nullptr) {
        throw SceneDataError(label + (meshName.empty() ? ": the file has no mesh"
                                                       : ": no mesh named '" + meshName + "'"));
    }

    auto mesh = std::make_shared<MeshData>();
    // Keeps the full requested name, '#' part included, so that a mesh field written back to scene
    // data finds the same mesh again.
    mesh->libraryName = std::string(name);
    mesh->name = source->name.empty() ? file.stem().string() : source->name;
    const AccessorReader read(model, label);
    for (const tinygltf::Primitive& primitive : source->primitives) {
        // Primitives in other modes, such as points, lines or strips, are passed over; if nothing
        // else is left, the check below fails the load.
        if (primitive.mode == TINYGLTF_MODE_TRIANGLES) appendPrimitive(*mesh, primitive, read);
    }
    if (mesh->indices.empty()) read.fail("mesh '" + mesh->name + "' has no triangles");
    mesh->computeBounds();
    return mesh;
}

}  // namespace velmoro::engine
