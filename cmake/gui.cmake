# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop program and its tests (included when Qt 6 is found). The Qt
# toolkit goes into a static library that the program, the GUI tests and the
# log-list benchmark share.

file(GLOB VELKORN_QT_LIBRARY_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/frontend/qt/*.cpp ${CMAKE_SOURCE_DIR}/src/frontend/qt/*.h)
list(FILTER VELKORN_QT_LIBRARY_SOURCES EXCLUDE REGEX "/main\\.cpp$")

add_library(velkorn_qt STATIC ${VELKORN_QT_LIBRARY_SOURCES})
target_link_libraries(velkorn_qt PUBLIC velkorn_core Qt6::Widgets)
velkorn_warnings(velkorn_qt)

add_executable(velkorn ${CMAKE_SOURCE_DIR}/src/frontend/qt/main.cpp)
target_link_libraries(velkorn PRIVATE velkorn_qt)
# The window icon, from the same pictures as the installed icon theme.
set(VELKORN_ICON_DIR ${CMAKE_SOURCE_DIR}/data/icons/hicolor)
qt_add_resources(velkorn velkorn_icons PREFIX /icons BASE ${VELKORN_ICON_DIR} FILES
  ${VELKORN_ICON_DIR}/16x16/apps/velkorn.png ${VELKORN_ICON_DIR}/32x32/apps/velkorn.png
  ${VELKORN_ICON_DIR}/48x48/apps/velkorn.png ${VELKORN_ICON_DIR}/256x256/apps/velkorn.png)
velkorn_warnings(velkorn)

if(VELKORN_TESTS AND TARGET Qt6::Test)
  file(GLOB VELKORN_GUI_TEST_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/tests/gui/*.cpp ${CMAKE_SOURCE_DIR}/tests/gui/*.h)
  if(VELKORN_GUI_TEST_SOURCES)
    add_executable(velkorn_gui_tests ${VELKORN_GUI_TEST_SOURCES})
    target_include_directories(velkorn_gui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(velkorn_gui_tests PRIVATE velkorn_qt Qt6::Test)
    target_compile_definitions(velkorn_gui_tests PRIVATE VELKORN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    velkorn_warnings(velkorn_gui_tests)
    include(${CMAKE_CURRENT_LIST_DIR}/qt_test_discovery.cmake)
    velkorn_discover_qt_tests(velkorn_gui_tests WORKING_DIRECTORY ${CMAKE_BINARY_DIR} TIMEOUT 120
      ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
endif()

if(VELKORN_BENCH)
  find_package(benchmark QUIET)
  file(GLOB VELKORN_GUI_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/gui/*.cpp)
  if(benchmark_FOUND AND VELKORN_GUI_BENCH_SOURCES)
    add_executable(velkorn_gui_bench ${VELKORN_GUI_BENCH_SOURCES})
    target_link_libraries(velkorn_gui_bench PRIVATE velkorn_qt benchmark::benchmark)
    velkorn_warnings(velkorn_gui_bench)
  endif()
endif()
