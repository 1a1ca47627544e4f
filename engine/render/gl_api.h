// The OpenGL functions the renderer and the widgets draw with: OpenGL 3.3 core through libepoxy
// on the desktop, OpenGL ES 3.0 (WebGL2) in the browser. Both run the same shader bodies; only
// their first line differs, and it is chosen from the context the program got.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace velmoro::engine {

// "#version 300 es" on an OpenGL ES context, "#version 330 core" otherwise (no newline). Needs
// a current context.
const char* glslVersionLine();

}  // namespace velmoro::engine
