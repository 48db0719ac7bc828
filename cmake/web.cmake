# SPDX-License-Identifier: GPL-3.0-or-later
# The module of the web page: velkorn-core.js and velkorn-core.wasm (the core
# and src/frontend/web/, built by emscripten as an ES module for browsers),
# and velkorn.mjs, the JavaScript API over it. Pages import velkorn.mjs;
# tools/assemble_web_site.sh puts the three into the site.

file(GLOB VELKORN_WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/frontend/web/*.cpp)
add_executable(velkorn_web ${VELKORN_WEB_SOURCES})
set_target_properties(velkorn_web PROPERTIES OUTPUT_NAME velkorn-core)
target_link_libraries(velkorn_web PRIVATE velkorn_core)
velkorn_warnings(velkorn_web)
# An ES module that a page instantiates itself (no main, no exit); the
# in-memory file system holds the files of a run. No threads and no
# SharedArrayBuffer, so any static host serves it.
target_link_options(velkorn_web PRIVATE
  -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createVelkornCore -sENVIRONMENT=web,worker
  -sFORCE_FILESYSTEM=1 -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  "-sEXPORTED_FUNCTIONS=[_velkorn_title,_velkorn_answer_open,_velkorn_answer_save_as,_velkorn_run,_velkorn_identify,_velkorn_diff_file,_velkorn_diff,_velkorn_diff_script,_velkorn_diff_end]"
  "-sEXPORTED_RUNTIME_METHODS=[FS,ccall,HEAPU8]")

# velkorn.mjs beside the module it loads.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/velkorn.mjs
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/src/frontend/web/velkorn.mjs ${CMAKE_BINARY_DIR}/velkorn.mjs
  DEPENDS ${CMAKE_SOURCE_DIR}/src/frontend/web/velkorn.mjs
  VERBATIM)
add_custom_target(velkorn_web_module ALL DEPENDS ${CMAKE_BINARY_DIR}/velkorn.mjs velkorn_web)
