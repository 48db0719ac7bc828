# SPDX-License-Identifier: GPL-3.0-or-later
# `cpack -G DEB`: velkorn_VERSION-RELEASE_ARCH.deb from the install rules,
# with the library dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkorn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "patch-script tool for the files of DOS games such as Commander Keen")
set(CPACK_PACKAGE_DESCRIPTION
  "Velkorn applies patch scripts in the CKPatch language (%EXT, %PATCH,
%LEVEL.NAME and the other commands of the mods of this scene) to the
executables and data files of 16-bit DOS games: Commander Keen 1 to 6, Keen
Dreams, Bio Menace, Dangerous Dave and Monster Bash. It identifies the game
release through its built-in catalogue, unpacks LZEXE-compressed
executables, applies the patches within the space each table and text has,
warns about patches that overwrite each other, and saves each patched file
only where the user says.

The package holds the desktop program velkorn, which shows the run's
messages in a window and opens *.pat files from the file manager, and the
console program velkorn-cli for terminals and build scripts.")
set(CPACK_PACKAGE_CONTACT "${VELKORN_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELKORN_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELKORN_DEB_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A tool for games, not a game: Debian keeps games in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Runs the patched games; velkorn-cli play and the demo use it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS dosbox)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
