# SPDX-License-Identifier: GPL-3.0-or-later
# Turns the files under resources/ into byte arrays compiled into the core
# library, so that "incbin::NAME" streams need no file next to the program.
set(VELKORN_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_resources_run.cmake)

function(velkorn_embed_resources output)
  set(inputs ${ARGN})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} "-DINPUTS=${inputs}" -P ${VELKORN_EMBED_SCRIPT}
    DEPENDS ${inputs} ${VELKORN_EMBED_SCRIPT}
    COMMENT "Embedding resources"
    VERBATIM)
endfunction()
