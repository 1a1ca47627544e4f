// Reading a scene-data field that names something a world library holds (a mesh, a material).
#pragma once

#include <memory>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/world.h"

namespace velmoro::engine {

// Sets out to library.get(name) for a name in v (null: nothing), where Library is a subsystem
// of ctx's world whose get throws SceneDataError; every failure goes through ctx.fail.
template <class Library, class Handle>
void readFromLibrary(Handle& out, const DataValue& v, LoadContext& ctx, const std::string& what,
                     const std::string& libraryName) {
    if (v.isNull()) {
        out = nullptr;
        return;
    }
    if (!v.isString()) ctx.fail("expected a " + what + " name, found " + std::string(v.kindName()));
    Library* library = ctx.world().template subsystem<Library>();
    if (library == nullptr) {
        ctx.fail("no " + what + " can be read here: the world has no " + libraryName);
    }
    try {
        out = library->get(v.asString());
    } catch (const SceneDataError& e) {
        ctx.fail(e.what());
    }
}

}  // namespace velmoro::engine
