# The browser build's libraries. scripts/web builds SDL2, Bullet, SQLite, ImGui and the stb/glTF
# readers from Debian's sources into VELMORO_WEB_PREFIX, and copies the header-only ones there
# from Debian's packages; CMAKE_FIND_ROOT_PATH names that folder, so that the find modules and
# SDL2's own package file look there. The header-only libraries get their targets here.
if(NOT VELMORO_WEB_PREFIX OR NOT EXISTS "${VELMORO_WEB_PREFIX}/include/fmt")
  message(FATAL_ERROR "VELMORO_WEB_PREFIX must name the folder scripts/web builds the libraries in")
endif()

set(_velmoro_web_packages "${CMAKE_BINARY_DIR}/web-packages")

# velmoro_web_package(PACKAGE TARGET [DEFINITIONS...]): find_package(PACKAGE) finds TARGET, the
# headers in the prefix.
function(velmoro_web_package package target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} INTERFACE "${VELMORO_WEB_PREFIX}/include")
  if(ARGN)
    target_compile_definitions(${target} INTERFACE ${ARGN})
  endif()
  file(WRITE "${_velmoro_web_packages}/${package}Config.cmake" "")
  set(${package}_DIR "${_velmoro_web_packages}" CACHE PATH "" FORCE)
endfunction()

velmoro_web_package(fmt fmt::fmt FMT_HEADER_ONLY)
velmoro_web_package(nlohmann_json nlohmann_json::nlohmann_json)
velmoro_web_package(RapidJSON RapidJSON::RapidJSON)
velmoro_web_package(CLI11 CLI11::CLI11)
velmoro_web_package(glm glm::glm)
velmoro_web_package(TinyGLTF TinyGLTF::TinyGLTF)
# The glTF reader's implementation is compiled with stb's.
target_link_libraries(TinyGLTF::TinyGLTF INTERFACE "${VELMORO_WEB_PREFIX}/lib/libstb.a")

# pkg-config finds the prefix's imgui.pc and stb.pc only.
set(ENV{PKG_CONFIG_LIBDIR} "${VELMORO_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Exceptions are the engine's way of reporting bad data; the browser build keeps them, as
# WebAssembly's own (smaller and faster than emscripten's JavaScript ones; Chrome 95, Safari 15.2
# and Firefox 100 on).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# Emscripten's own OpenAL, on Web Audio; its headers are the compiler's.
add_library(OpenAL::OpenAL INTERFACE IMPORTED GLOBAL)
target_link_options(OpenAL::OpenAL INTERFACE -lopenal)

# libc++ 13 has coroutines only in std::experimental (engine/core/portability.h aliases them into
# std); clang 14 warns on every coroutine that it found them there.
add_compile_options(-Wno-deprecated-experimental-coroutine)
