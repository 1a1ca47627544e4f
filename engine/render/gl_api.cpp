// Telling an OpenGL ES context from a desktop one.
#include "engine/render/gl_api.h"

#include <string_view>

namespace velmoro::engine {

const char* glslVersionLine() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const bool isEmbedded = version != nullptr && std::string_view(version).starts_with("OpenGL ES");
    return isEmbedded ? "#version 300 es" : "#version 330 core";
}

}  // namespace velmoro::engine
