# SPDX-License-Identifier: GPL-3.0-or-later
# Tests of velkorn.exe (included by the Windows build when the Win32 toolkit
# is built): the desktop test runs the program on the demo under Wine on a
# virtual X server, with a driver program that answers its boxes and
# requesters and reads its window.

if(VELKORN_TESTS)
  add_executable(velkorn_desktop_driver ${CMAKE_SOURCE_DIR}/tests/win32/desktop_driver.cpp)
  target_link_libraries(velkorn_desktop_driver PRIVATE comctl32 user32)
  velkorn_warnings(velkorn_desktop_driver)
  add_dependencies(velkorn_desktop_driver velkorn)

  find_program(VELKORN_BASH bash REQUIRED)
  add_test(NAME velkorn_desktop_demo
    COMMAND ${VELKORN_BASH} ${CMAKE_SOURCE_DIR}/tests/win32/desktop_test.sh
      "${CMAKE_CROSSCOMPILING_EMULATOR}" $<TARGET_FILE:velkorn> $<TARGET_FILE:velkorn_desktop_driver>
      ${CMAKE_SOURCE_DIR}/examples/demo)
  # The script bounds each run of the program itself; this is the backstop.
  set_tests_properties(velkorn_desktop_demo PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()
