# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts under the prefix: the programs, their manual
# pages, the desktop entry with its icon and the MIME type of patch scripts,
# the shell completion and the documentation.
include(GNUInstallDirs)

option(VELKORN_PACKAGE_DEB "Install the files a Debian package needs in place of LICENSE" OFF)
find_program(VELKORN_GZIP gzip REQUIRED)

# Gzipped without name or time stamp, so the same sources give the same bytes.
function(velkorn_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${VELKORN_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

set(VELKORN_DATA_DIR ${CMAKE_SOURCE_DIR}/data)
set(VELKORN_INSTALL_DIR ${CMAKE_BINARY_DIR}/install-data)

install(TARGETS velkorn-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(VELKORN_MAN_PAGES velkorn-cli)
install(FILES ${VELKORN_DATA_DIR}/velkorn-cli.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME velkorn-cli)

if(TARGET velkorn)
  install(TARGETS velkorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND VELKORN_MAN_PAGES velkorn)
  install(FILES ${VELKORN_DATA_DIR}/velkorn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${VELKORN_DATA_DIR}/velkorn.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  install(DIRECTORY ${VELKORN_DATA_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

set(VELKORN_COMPRESSED)
foreach(page ${VELKORN_MAN_PAGES})
  configure_file(${VELKORN_DATA_DIR}/man/${page}.1.in ${VELKORN_INSTALL_DIR}/${page}.1 @ONLY)
  velkorn_gzip(${VELKORN_INSTALL_DIR}/${page}.1 ${VELKORN_INSTALL_DIR}/${page}.1.gz)
  list(APPEND VELKORN_COMPRESSED ${VELKORN_INSTALL_DIR}/${page}.1.gz)
  install(FILES ${VELKORN_INSTALL_DIR}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${VELKORN_DATA_DIR}/deb/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
if(VELKORN_PACKAGE_DEB)
  # Debian keeps one copy of the licence text (the copyright file points to
  # it) and wants the package's own changelog.
  set(VELKORN_DEB_RELEASE 1)
  set(VELKORN_DEB_MAINTAINER "Velkorn developers <velkorn@velkorn.invalid>"
    CACHE STRING "Maintainer field and changelog signature of the Debian package")
  configure_file(${VELKORN_DATA_DIR}/deb/changelog.in ${VELKORN_INSTALL_DIR}/changelog.Debian @ONLY)
  velkorn_gzip(${VELKORN_INSTALL_DIR}/changelog.Debian ${VELKORN_INSTALL_DIR}/changelog.Debian.gz)
  list(APPEND VELKORN_COMPRESSED ${VELKORN_INSTALL_DIR}/changelog.Debian.gz)
  install(FILES ${VELKORN_INSTALL_DIR}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # What Debian's own packaging strips beside the symbols: the compiler's
  # version notes, of no use in an installed program.
  set(VELKORN_PROGRAMS velkorn-cli)
  if(TARGET velkorn)
    list(APPEND VELKORN_PROGRAMS velkorn)
  endif()
  foreach(program ${VELKORN_PROGRAMS})
    install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment --remove-section=.note
      \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program} COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
  include(${CMAKE_CURRENT_LIST_DIR}/package_deb.cmake)
else()
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
add_custom_target(velkorn_install_data ALL DEPENDS ${VELKORN_COMPRESSED})
