# SPDX-License-Identifier: GPL-3.0-or-later
# One CTest entry per Qt Test slot, found the way gtest_discover_tests finds
# GoogleTest cases: after each build the test program lists its slots
# (-functions) and a generated file adds one test per slot, run as
# `program Slot`. A new slot needs no CMake edit.

set(VELKORN_QT_DISCOVERY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/qt_test_discovery_run.cmake)

# velkorn_discover_qt_tests(target [WORKING_DIRECTORY dir] [TIMEOUT seconds]
#                           [ENVIRONMENT var=value ...])
function(velkorn_discover_qt_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "WORKING_DIRECTORY;TIMEOUT" "ENVIRONMENT")
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 60)
  endif()
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=$<TARGET_FILE:${target}>
      "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
      -DOUTPUT=${ctest_file}
      -DWORKING_DIRECTORY=${arg_WORKING_DIRECTORY}
      -DTIMEOUT=${arg_TIMEOUT}
      "-DENVIRONMENT=${arg_ENVIRONMENT}"
      -P ${VELKORN_QT_DISCOVERY_SCRIPT}
    BYPRODUCTS ${ctest_file}
    COMMENT "Listing the Qt Test slots of ${target}"
    VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${ctest_file})
endfunction()
