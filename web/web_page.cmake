# The browser build of the velmoro executable: velmoro.js and velmoro.wasm beside the page in
# build-web/web/, the content and the widgets' font packed as preloaded data (velmoro.data).
if(NOT EXISTS "${VELMORO_CONTENT_DIR}/scenes")
  message(FATAL_ERROR "VELMORO_WEB_CONTENT_DIR must name a desktop build's content folder")
endif()
set(velmoro_web_dir "${CMAKE_BINARY_DIR}/web")
set(velmoro_font "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
file(GLOB_RECURSE velmoro_content_files CONFIGURE_DEPENDS "${VELMORO_CONTENT_DIR}/*")

set_target_properties(velmoro PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${velmoro_web_dir}"
  LINK_DEPENDS "${velmoro_content_files}")
target_link_options(velmoro PRIVATE
  # The renderer uses WebGL2's core only: enabling each extension the browser offers would cost
  # a round trip to its GPU side apiece, the most part of a second in all with SwiftShader.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web -sEXIT_RUNTIME=0
  # The progress store's file system.
  -lidbfs.js
  # The levels are made in the page when first played (app/host_web.cpp); the routes are the
  # tools' and tests'.
  "SHELL:--exclude-file ${VELMORO_CONTENT_DIR}/templates/levels"
  "SHELL:--exclude-file ${VELMORO_CONTENT_DIR}/routes"
  "SHELL:--preload-file ${VELMORO_CONTENT_DIR}@/content"
  "SHELL:--preload-file ${velmoro_font}@${velmoro_font}")

foreach(file index.html velmoro-page.js manifest.webmanifest service-worker.js icon.svg icon-192.png icon-512.png)
  configure_file("${CMAKE_CURRENT_LIST_DIR}/${file}" "${velmoro_web_dir}/${file}" COPYONLY)
endforeach()

# The browser build compiles its sources in batches (scripts/web): the few places where two
# files of one library use the same name inside their own file are compiled alone.
set_source_files_properties("${PROJECT_SOURCE_DIR}/platform/sim_display_ad_network.cpp"
  DIRECTORY "${PROJECT_SOURCE_DIR}/platform"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
set_target_properties(velmoro_cameras PROPERTIES UNITY_BUILD OFF)
