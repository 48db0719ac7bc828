# SPDX-License-Identifier: GPL-3.0-or-later
# The WebAssembly build: zlib from Debian's source, the link of the programs
# that node runs, and the tests that cannot apply there.

# --- zlib ----------------------------------------------------------------------
# emscripten's own zlib is a "port" that it downloads while building; Debian's
# source package (tools/fetch_zlib_source.sh) builds with emcc in seconds.
set(VELKORN_ZLIB_SOURCE ${CMAKE_BINARY_DIR}/zlib-source/zlib CACHE PATH "zlib's source, for the WebAssembly build")
if(NOT EXISTS ${VELKORN_ZLIB_SOURCE}/zlib.h)
  message(FATAL_ERROR "No zlib source in ${VELKORN_ZLIB_SOURCE}: run tools/fetch_zlib_source.sh "
                      "${CMAKE_BINARY_DIR}/zlib-source (make web does), or pass -DVELKORN_ZLIB_SOURCE=DIR")
endif()
enable_language(C)
file(GLOB VELKORN_ZLIB_FILES ${VELKORN_ZLIB_SOURCE}/*.c)
add_library(velkorn_zlib STATIC ${VELKORN_ZLIB_FILES})
target_include_directories(velkorn_zlib SYSTEM PUBLIC ${VELKORN_ZLIB_SOURCE})
# zlib's own code is not held to the project's warnings.
target_compile_options(velkorn_zlib PRIVATE -w)
add_library(ZLIB::ZLIB ALIAS velkorn_zlib)

# --- programs for node ------------------------------------------------------------
# velkorn-cli.js and the test program: node's own file system (NODERAWFS), the
# exit status handed to node, and the .wasm beside the program read by the
# program itself (node 20's fetch, which emscripten 3.1.6 would use for it,
# cannot read a file path).
function(velkorn_node_program target)
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/cmake/node_program.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/node_program.js)
endfunction()

# --- tests that cannot apply under node ------------------------------------------------
# Left out of the suite here; the Linux and Windows suites run them.
#  - velkorn-cli on a terminal (cli_terminal_tests_posix.cpp, left out of the
#    sources): forkpty, and the wasm velkorn-cli asks no questions;
#  - Ctrl-C and SIGTERM during play (cli_play_tests_posix.cpp, left out of the
#    sources): a child velkorn-cli to signal, and a DOSBox to stop;
#  - play and the demo in DOSBox: a wasm program starts no other program
#    (fork is "Function not implemented"), so neither DOSBox nor the shell
#    that runs tools/gen_demo.py can be started;
#  - a full disk and a tight memory budget: setrlimit succeeds under node and
#    limits nothing;
#  - a path that is not UTF-8: node's file system takes names as JavaScript
#    strings, so such a name reaches the program with U+FFFD already in it.
set(VELKORN_NODE_EXCLUDED_TESTS
  VelkornCliPlay.RunsTheScriptOnACopyAndStartsTheEmulatorThere
  VelkornCliPlay.DemoPrintsThePatchedMessageInDosbox
  VelkornDemo.PatchedProgramPrintsTheNewMessageInDosbox
  VelkornDemo.CommittedProgramIsWhatItsGeneratorMakes
  WriteFileAtomically.SaysWhyTheBytesWereRefused
  TFinishBinary.FailedWriteKeepsTheOldFile
  TFinishBinary.MakeFileTooLargeForMemory
  VelkornCliChanges.PathThatIsNotUtf8HasItsBytesInHexBeside)
list(JOIN VELKORN_NODE_EXCLUDED_TESTS ":" VELKORN_NODE_EXCLUDED_TESTS)
