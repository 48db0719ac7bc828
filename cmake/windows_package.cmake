# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the Windows zip once the programs are checked to need no DLL but
# the system's own, and the documents to link only to what the zip holds.
#   cmake -DOBJDUMP=... -DSTRIP=... -DZIP=... -DSTAGE=... -DFILES="a;b" -DDOCS=folder \
#     -P windows_package.cmake

cmake_minimum_required(VERSION 3.22)

# The DLLs every Windows has; anything else would have to ship beside the
# programs, and the zip is meant to need nothing.
set(system_dlls
  kernel32 user32 gdi32 comctl32 comdlg32 shell32 shlwapi advapi32 ole32 oleaut32
  uxtheme msvcrt ws2_32 bcrypt version winmm imm32)

file(REMOVE_RECURSE ${STAGE})
get_filename_component(folder ${STAGE} NAME)
file(MAKE_DIRECTORY ${STAGE})
foreach(file ${FILES})
  if(NOT EXISTS ${file})
    continue()
  endif()
  get_filename_component(name ${file} NAME)
  if(name STREQUAL "LICENSE")
    set(name LICENSE.txt)
  endif()
  configure_file(${file} ${STAGE}/${name} COPYONLY)
  if(name MATCHES "\\.exe$")
    # The download carries no debugging information.
    execute_process(COMMAND ${STRIP} ${STAGE}/${name} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cannot strip ${name}")
    endif()
    execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cannot read the imports of ${name}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
    foreach(import ${imports})
      string(REGEX REPLACE "DLL Name: (.+)\\.[dD][lL][lL]" "\\1" dll "${import}")
      string(TOLOWER "${dll}" dll)
      string(STRIP "${dll}" dll)
      if(NOT dll IN_LIST system_dlls AND NOT dll MATCHES "^api-ms-win-")
        message(FATAL_ERROR "${name} needs ${dll}.dll, which Windows does not ship")
      endif()
    endforeach()
  endif()
endforeach()

# The documentation, under docs/ as the README links to it. The licence is
# LICENSE.txt in the zip, so that Windows opens it as text.
if(DOCS)
  file(COPY ${DOCS} DESTINATION ${STAGE})
endif()
if(EXISTS ${STAGE}/README.md)
  file(READ ${STAGE}/README.md readme)
  string(REPLACE "](LICENSE)" "](LICENSE.txt)" readme "${readme}")
  file(WRITE ${STAGE}/README.md "${readme}")
endif()
# Every relative link of a document leads to a file in the zip.
file(GLOB_RECURSE documents ${STAGE}/*.md)
foreach(document ${documents})
  file(READ ${document} text)
  get_filename_component(base ${document} DIRECTORY)
  # Without the "]": a bracket in a CMake list would hold the matches together.
  string(REPLACE "](" " @link(" text "${text}")
  string(REGEX MATCHALL "@link\\([^)#]+" links "${text}")
  foreach(link ${links})
    string(SUBSTRING "${link}" 6 -1 target)
    if(target MATCHES "^[a-z]+:" OR EXISTS ${base}/${target})
      continue()
    endif()
    file(RELATIVE_PATH shown ${STAGE} ${document})
    message(FATAL_ERROR "${shown} links to ${target}, which the zip does not hold")
  endforeach()
endforeach()

file(REMOVE ${ZIP})
get_filename_component(parent ${STAGE} DIRECTORY)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${folder}
  WORKING_DIRECTORY ${parent} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot write ${ZIP}")
endif()
message(STATUS "Wrote ${ZIP}")
