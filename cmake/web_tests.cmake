# SPDX-License-Identifier: GPL-3.0-or-later
# Tests of the WebAssembly build beside the GoogleTest suite: the demo patched
# by velkorn-cli.js against the Linux velkorn-cli, and the web module's
# JavaScript tests (tests/web/*.test.mjs, node's own test runner).

set(VELKORN_LINUX_CLI "" CACHE FILEPATH "The Linux velkorn-cli to compare the WebAssembly programs with")
find_program(VELKORN_BASH bash REQUIRED)

add_test(NAME web_demo_matches_linux
  COMMAND ${VELKORN_BASH} ${CMAKE_SOURCE_DIR}/tools/demo_check.sh web "${VELKORN_LINUX_CLI}" ${VELKORN_NODE}
    $<TARGET_FILE:velkorn-cli> ${CMAKE_SOURCE_DIR}/examples/demo)
set_tests_properties(web_demo_matches_linux PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

file(GLOB VELKORN_WEB_TEST_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/web/*.test.mjs)
foreach(test_file ${VELKORN_WEB_TEST_FILES})
  get_filename_component(test_name ${test_file} NAME_WE)
  add_test(NAME web_module.${test_name} COMMAND ${VELKORN_NODE} --test ${test_file})
  set_tests_properties(web_module.${test_name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "VELKORN_WEB_BUILD=${CMAKE_BINARY_DIR};VELKORN_LINUX_CLI=${VELKORN_LINUX_CLI};VELKORN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endforeach()
