# SPDX-License-Identifier: GPL-3.0-or-later
# Run at build time by velkorn_discover_qt_tests: asks PROGRAM for its slots
# and writes OUTPUT, a CTest file with one add_test per slot.
# Inputs: PROGRAM, EMULATOR, OUTPUT, WORKING_DIRECTORY, TIMEOUT, ENVIRONMENT
# (a list of var=value, also used for the listing itself).

foreach(pair IN LISTS ENVIRONMENT)
  string(FIND "${pair}" "=" at)
  string(SUBSTRING "${pair}" 0 ${at} name)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${pair}" ${at} -1 value)
  set(ENV{${name}} "${value}")
endforeach()

execute_process(
  COMMAND ${EMULATOR} ${PROGRAM} -functions
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -functions failed (${result}):\n${listing}${errors}")
endif()

get_filename_component(suite ${PROGRAM} NAME_WE)
set(text "# Generated from `${PROGRAM} -functions`; rewritten after each build.\n")
string(REPLACE "\n" ";" lines "${listing}")
set(count 0)
foreach(line IN LISTS lines)
  # Qt prints each slot as "Name()".
  if(line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)\\(\\)[ \t]*$")
    set(slot ${CMAKE_MATCH_1})
    string(APPEND text
      "add_test([=[${suite}.${slot}]=] ${EMULATOR} [=[${PROGRAM}]=] [=[${slot}]=])\n"
      "set_tests_properties([=[${suite}.${slot}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=]"
      " TIMEOUT ${TIMEOUT} ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -functions listed no test slot:\n${listing}${errors}")
endif()
file(WRITE ${OUTPUT} "${text}")
