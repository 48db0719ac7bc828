# SPDX-License-Identifier: GPL-3.0-or-later
# The one warning set of the project. Every target calls velkorn_warnings;
# CONVERSION adds the integer conversion warnings the core is kept clean of
# (the byte and offset arithmetic of the file images is where a silent
# truncation would hurt).

function(velkorn_warnings target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "CONVERSION" "" "")
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
    if(VELKORN_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports overlapping copies inside std::string when it inlines
    # `"[" + std::to_string(n) + "]"` at -O3: a known false positive of that
    # release, which would stop the release build under -Werror.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(arg_CONVERSION)
    target_compile_options(${target} PRIVATE -Wconversion -Wsign-conversion)
  endif()
  if(VELKORN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
