# SPDX-License-Identifier: GPL-3.0-or-later
# Included by the Windows build when the Win32 toolkit is built. The driver
# answers velkorn.exe's boxes and requesters and reads its window, for the
# desktop test (the demo under Wine on a virtual X server) and for
# `make screenshot-windows`.

# The program icon, packed from the PNGs of the icon theme.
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
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/frontend/win32/velkorn.rc PROPERTIES
  OBJECT_DEPENDS ${VELKORN_ICO}
  INCLUDE_DIRECTORIES "${CMAKE_BINARY_DIR}/generated;${CMAKE_SOURCE_DIR}/src/frontend/win32")

add_executable(velkorn_desktop_driver ${CMAKE_SOURCE_DIR}/tests/win32/desktop_driver.cpp)
target_link_libraries(velkorn_desktop_driver PRIVATE comctl32 user32)
velkorn_warnings(velkorn_desktop_driver)
add_dependencies(velkorn_desktop_driver velkorn)

if(VELKORN_TESTS)
  find_program(VELKORN_BASH bash REQUIRED)
  add_test(NAME velkorn_desktop_demo
    COMMAND ${VELKORN_BASH} ${CMAKE_SOURCE_DIR}/tests/win32/desktop_test.sh
      "${CMAKE_CROSSCOMPILING_EMULATOR}" $<TARGET_FILE:velkorn> $<TARGET_FILE:velkorn_desktop_driver>
      ${CMAKE_SOURCE_DIR}/examples/demo)
  # The script bounds each run of the program itself; this is the backstop.
  # It has a Wine prefix and an X server of its own, so it runs beside the
  # other tests.
  set_tests_properties(velkorn_desktop_demo PROPERTIES TIMEOUT 300)
endif()
