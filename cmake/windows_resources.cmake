# SPDX-License-Identifier: GPL-3.0-or-later
# Included by the Windows build: the resources both programs carry. The
# program icon is packed from the PNGs of the icon theme; the manifests and
# the version information take Velkorn's version from project(), the one
# place it is written.

find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(VELKORN_ICO ${CMAKE_BINARY_DIR}/generated/velkorn.ico)
set(VELKORN_ICO_PNGS)
foreach(size 16 24 32 48 64 256)
  list(APPEND VELKORN_ICO_PNGS ${CMAKE_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/velkorn.png)
endforeach()
add_custom_command(OUTPUT ${VELKORN_ICO}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/pack_ico.py ${VELKORN_ICO} ${VELKORN_ICO_PNGS}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/pack_ico.py ${VELKORN_ICO_PNGS}
  COMMENT "Packing the program icon"
  VERBATIM)

# A manifest's version and the numeric file version have four numbers.
set(VELKORN_VERSION_NUMBERS ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} 0 0)
if(NOT PROJECT_VERSION_PATCH STREQUAL "")
  list(REMOVE_AT VELKORN_VERSION_NUMBERS 2)
  list(INSERT VELKORN_VERSION_NUMBERS 2 ${PROJECT_VERSION_PATCH})
endif()
list(JOIN VELKORN_VERSION_NUMBERS "." VELKORN_VERSION_QUAD)
list(JOIN VELKORN_VERSION_NUMBERS "," VELKORN_VERSION_COMMAS)
set(VELKORN_RESOURCE_FILES ${VELKORN_ICO}
  ${CMAKE_BINARY_DIR}/generated/velkorn_version_info.rc
  ${CMAKE_BINARY_DIR}/generated/velkorn.manifest
  ${CMAKE_BINARY_DIR}/generated/velkorn-cli.manifest)
configure_file(${CMAKE_SOURCE_DIR}/cmake/version_info.rc.in ${CMAKE_BINARY_DIR}/generated/velkorn_version_info.rc
  @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/src/frontend/win32/velkorn.manifest.in
  ${CMAKE_BINARY_DIR}/generated/velkorn.manifest @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/src/frontend/console/velkorn-cli.manifest.in
  ${CMAKE_BINARY_DIR}/generated/velkorn-cli.manifest @ONLY)

# The .rc of a program finds the icon, its manifest and the version
# information among the generated files, and is compiled again when one
# of them changes.
function(velkorn_windows_resources rc_file)
  set_source_files_properties(${rc_file} PROPERTIES
    OBJECT_DEPENDS "${VELKORN_RESOURCE_FILES}"
    INCLUDE_DIRECTORIES "${CMAKE_BINARY_DIR}/generated")
endfunction()
