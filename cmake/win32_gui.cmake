# SPDX-License-Identifier: GPL-3.0-or-later
# Included by the Windows build when the Win32 toolkit is built. The driver
# answers velkorn.exe's boxes and requesters and reads its window, for the
# desktop test (the demo under Wine on a virtual X server) and for
# `make screenshot-windows`.

velkorn_windows_resources(${CMAKE_SOURCE_DIR}/src/frontend/win32/velkorn.rc)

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
